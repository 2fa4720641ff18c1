// Today's events view: the cost of one refresh tick must not grow with the
// number of events stored today (a count and the last NumRighe rows).
#include <benchmark/benchmark.h>

#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "events/ui/frmeventiodierni.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <QApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace ztr;

namespace {

// A program folder whose today's archive holds n events, and the view open on it.
struct Giorno {
    QTemporaryDir dir;
    Archivio scrittore;
    std::unique_ptr<MDIForm1> m;
    frmEventiOdierni *v = nullptr;
    int prossimo = 0;

    explicit Giorno(int n)
    {
        const QString archivi = dir.path() + QStringLiteral("/Archivi");
        QDir().mkpath(archivi);
        PasswordArchivi = CreaPasswordArchivi(archivi);
        CreaModelli(archivi, PasswordArchivi);
        ImpostaCartellaProgramma(dir.path());
        const Contesto ctx{dir.path(), PasswordArchivi};
        CopiaFile(archivi + QStringLiteral("/Anagraficoorg.orv"), archivi + QStringLiteral("/Anagrafico.orv"));
        const QString giorno = PercorsoGiorno(ctx, ScambiaGiornoMese(DataDiSistema()));
        CopiaFile(archivi + QStringLiteral("/Eventiorg.orv"), giorno);
        scrittore.Apri(giorno, PasswordArchivi);
        Aggiungi(n);
        m = std::make_unique<MDIForm1>();
        v = new frmEventiOdierni(m->Amb());
        v->Apri();
        v->ImpostaNumRighe(25);
        v->tmrLoad_Timer();
    }
    // n more events in one transaction, as reception would have stored them.
    void Aggiungi(int n)
    {
        scrittore.Esegui(QStringLiteral(
            "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) "
            "WITH RECURSIVE k(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM k WHERE i < %2) "
            "SELECT i, '05-03-2004', printf('%02d:%02d:%02d', i / 3600 % 24, i / 60 % 60, i % 60), "
            "'TX', 'A', ' ', ' ', '20040305' FROM k").arg(prossimo + 1).arg(prossimo + n));
        prossimo += n;
    }
};

// One folder per benchmark and size (ticks that add events make it grow).
Giorno &G(int n, int quale = 0)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Giorno>> giorni;
    auto &g = giorni[{n, quale}];
    if (!g)
        g = std::make_unique<Giorno>(n);
    return *g;
}

// A tick with no new event: the count only, the grid untouched.
void TickSenzaNuovi(benchmark::State &s)
{
    Giorno &g = G(int(s.range(0)));
    for (auto _ : s)
        g.v->tmrRefresh_Timer();
    s.counters["events"] = double(g.prossimo);
}
BENCHMARK(TickSenzaNuovi)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A tick after one new event: the count and the last 25 rows rewritten.
void TickConUnNuovo(benchmark::State &s)
{
    Giorno &g = G(int(s.range(0)), 1);
    for (auto _ : s) {
        s.PauseTiming();
        g.Aggiungi(1);
        s.ResumeTiming();
        g.v->tmrRefresh_Timer();
    }
    s.counters["events"] = double(g.prossimo);
}
BENCHMARK(TickConUnNuovo)->Arg(100)->Arg(100000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// For comparison: the whole day's query that a tick would otherwise re-run.
void QueryDelGiorno(benchmark::State &s)
{
    Giorno &g = G(int(s.range(0)), 2);
    for (auto _ : s) {
        Recordset rs;
        rs.Apri(g.scrittore, sql::EventiPerDataOraProg, Recordset::Snapshot);
        benchmark::DoNotOptimize(rs.NumeroRecord());
    }
}
BENCHMARK(QueryDelGiorno)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
