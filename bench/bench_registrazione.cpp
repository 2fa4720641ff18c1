// Reception at full speed: 3000 well-formed lines of a registered code, back
// to back, through the character handler of the reception, each stored in
// today's archive on its own commit.
#include <benchmark/benchmark.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "link/ricezione.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace ztr;

namespace {

// Feeds 3,000 identical lines, one character at a time, to a Ricezione working on a fresh program
// folder. With timing paused, the folder gets its password, templates and a registry holding the
// single code 12345, and the reception opens the registry and today's archive. Only the characters
// are timed; afterwards nothing may be left pending, or the run is reported as an error.
void Registrazione3000(benchmark::State &s)
{
    for (auto _ : s) {
        s.PauseTiming();
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("Archivi");
        const QString archivi = dir.path() + "/Archivi";
        const QString password = CreaPasswordArchivi(archivi);
        CreaModelli(archivi, password);
        CopiaFile(archivi + "/Anagraficoorg.orv", archivi + "/Anagrafico.orv");
        {
            // The inner block closes this connection before the reception opens the same registry.
            Archivio db;
            db.Apri(archivi + "/Anagrafico.orv", password);
            Recordset rs;
            rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset);
            rs.Aggiungi();
            rs.Imposta("Codice", "12345");
            rs.Aggiorna();
        }
        Ricezione r;
        r.ImpostaContesto(Contesto{dir.path(), password});
        if (!r.ApriAnagrafica() || !r.ApriArchivioGiorno())
            s.SkipWithError("archives");
        // 18 characters, so 54,000 calls in all. The registered code 12345 travels as 000012345.
        const QByteArray riga = "R/A-000012345X..\r\n";
        s.ResumeTiming();
        for (int i = 0; i < 3000; ++i)
            for (char c : riga)
                r.Carattere(static_cast<unsigned char>(c));
        s.PauseTiming();
        if (r.Sospesi() != 0)
            s.SkipWithError("not every line stored");
        s.ResumeTiming();
    }
    s.counters["lines_per_s"] = benchmark::Counter(3000.0, benchmark::Counter::kIsIterationInvariantRate);
}
// UseRealTime bases lines_per_s on the wall clock, so waiting for the disk at each commit counts:
// 3,000 lines in 1.5 s give 2,000.
BENCHMARK(Registrazione3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
