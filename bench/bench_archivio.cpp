// Archive costs that matter to the operator: a search over a year opens 365
// day archives, and reception commits every event on its own.
#include <benchmark/benchmark.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sqlcipher/sqlite3.h>

using namespace ztr;

namespace {
// Measures what it costs to open day archives and to store events in them. The benchmarks share
// one temporary folder, built on first use: templates made with a new password, then 365 copies of
// the event template as Eventi_0.orv to Eventi_364.orv. Two benchmarks read these copies, one
// through Archivio and one through the bare SQLCipher calls; the other two copy the template once
// more and append 10,000 rows to that copy, by dynaset or by prepared insert. Setup stays out of
// the measured time, either before the loop or while timing is paused.
struct Cartella {
    QTemporaryDir dir;
    QString password;
    Cartella()
    {
        password = CreaPasswordArchivi(dir.path());
        CreaModelli(dir.path(), password);
        for (int g = 0; g < 365; ++g)
            CopiaFile(dir.path() + "/Eventiorg.orv", giorno(g));
    }
    QString giorno(int g) const { return dir.path() + QString("/Eventi_%1.orv").arg(g); }
};

Cartella &C()
{
    // Built at the first call, which each benchmark makes before its loop, so making the 365
    // copies is not timed. It lives until the process ends, and the temporary folder goes with it.
    static Cartella c;
    return c;
}

// 365 day archives opened and read, as the event search does.
void ApriAnno(benchmark::State &s)
{
    Cartella &c = C();
    {   // the key of the template salt is derived once per process
        Archivio primo;
        primo.Apri(c.giorno(0), c.password);
    }
    for (auto _ : s) {
        for (int g = 0; g < 365; ++g) {
            Archivio db;
            if (!db.Apri(c.giorno(g), c.password))
                s.SkipWithError("open failed");
            Recordset rs;
            rs.Apri(db, sql::EventiPerDataOra, Recordset::Snapshot);
            // The count is handed to DoNotOptimize so that the compiler must keep the read.
            benchmark::DoNotOptimize(rs.NumeroRecord());
        }
    }
    // Inverting the rate turns opens per second into seconds per open: 3 iterations in 2.19 s of
    // CPU time give 2.19 / (3 * 365) = 0.002 s.
    s.counters["per_open"] = benchmark::Counter(365.0, benchmark::Counter::kIsIterationInvariantRate
                                                   | benchmark::Counter::kInvert);
}
BENCHMARK(ApriAnno)->Unit(benchmark::kMillisecond)->Iterations(3);

// One open with the passphrase, paying the key derivation.
void ApriConPassphrase(benchmark::State &s)
{
    Cartella &c = C();
    const QByteArray pw = c.password.toUtf8();
    const QByteArray f = QFile::encodeName(c.giorno(1));
    for (auto _ : s) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, pw.constData(), int(pw.size()));
        // sqlite3_key only hands over the passphrase; SQLCipher derives the key when a page is
        // first read, so without this query the loop would miss the cost it is there to measure.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(ApriConPassphrase)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 events stored one commit each through a dynaset.
void Memorizza10000(benchmark::State &s)
{
    Cartella &c = C();
    int giro = 0;
    for (auto _ : s) {
        s.PauseTiming();
        // A new file name for every pass, so that each one starts from the empty copy and not from
        // the rows of the pass before.
        const QString p = c.dir.path() + QString("/Bench_%1.orv").arg(giro++);
        CopiaFile(c.dir.path() + "/Eventiorg.orv", p);
        Archivio db;
        db.Apri(p, c.password);
        Recordset rs;
        rs.Apri(db, sql::EventiPerDataOra, Recordset::Dynaset);
        s.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            rs.Aggiungi();
            rs.Imposta("Codice", QString::number(10000 + i));
            rs.Imposta("Data", "05-03-2004");
            rs.Imposta("Ora", "08:05:09");
            rs.Imposta("Tipo", "TX");
            rs.Imposta("Canale", "A");
            rs.Imposta("AbCh", "");
            rs.Imposta("ZtrDis", "");
            rs.Imposta("DataOrd", "20040305");
            if (!rs.Aggiorna())
                s.SkipWithError("store failed");
        }
    }
    s.counters["per_event"] = benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate
                                                    | benchmark::Counter::kInvert);
}
BENCHMARK(Memorizza10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 10,000 events through the prepared insert reception uses.
void Memorizza10000Preparato(benchmark::State &s)
{
    Cartella &c = C();
    int giro = 0;
    for (auto _ : s) {
        s.PauseTiming();
        const QString p = c.dir.path() + QString("/BenchPreparato_%1.orv").arg(giro++);
        CopiaFile(c.dir.path() + "/Eventiorg.orv", p);
        Archivio db;
        db.Apri(p, c.password);
        // Declared after db and so destroyed before it. The statement is prepared once, while
        // timing is paused, and the loop pays only for running it.
        Inserimento ins;
        ins.Prepara(db, sql::AggiungiEvento);
        s.ResumeTiming();
        // The same eight values, in the same order, as the dynaset benchmark sets by field name,
        // so the two per_event figures compare like with like.
        for (int i = 0; i < 10000; ++i)
            if (!ins.Esegui({QString::number(10000 + i), "05-03-2004", "08:05:09", "TX", "A", "", "", "20040305"}))
                s.SkipWithError("store failed");
    }
    s.counters["per_event"] = benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate
                                                    | benchmark::Counter::kInvert);
}
BENCHMARK(Memorizza10000Preparato)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
