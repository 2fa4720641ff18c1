// Draining a backlog of stored events into the central PostgreSQL database
// through the forwarder (read from the day archive, names looked up, COPY
// into the batch table, INSERT ON CONFLICT DO NOTHING, cursor written after
// every commit), against psql loading the same rows with COPY into the same
// table, measured in the same run on the same server.
#include <benchmark/benchmark.h>
#include "servizi_bench.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "forward/inoltro.h"
#include "forward/postgres.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

using namespace ztr;
using namespace ztr::bench;

namespace {

// Times the forwarder emptying a day archive of 100,000 events into PostgreSQL, then psql copying
// equal rows into a second database, and reports the ratio. The archive is written first, and each
// pass empties the target table and sets the cursor back before the forwarder starts. An event
// loop then waits until the forwarder's state names the last event as sent. The rows in the table
// are counted before any figure is reported, so a run that stopped short ends as an error.
constexpr int Eventi = 100000;

// A program folder with one day archive of n events.
struct Cartella {
    QTemporaryDir dir;
    Contesto ctx;
    // Turns true only once the events are committed; every early return leaves it false, and the
    // benchmark is then skipped.
    bool ok = false;
    explicit Cartella(int n)
    {
        const QString archivi = dir.path() + QStringLiteral("/Archivi");
        CreaCartella(archivi);
        ctx = Contesto{dir.path(), CreaPasswordArchivi(archivi)};
        if (!CreaModelli(archivi, ctx.passwordArchivi)
            || !CopiaFile(archivi + QStringLiteral("/Anagraficoorg.orv"), archivi + QStringLiteral("/Anagrafico.orv")))
            return;
        Archivio db;
        if (!ApriOCreaGiorno(ctx, QStringLiteral("01-03-2025"), db))
            return;
        Inserimento ins;
        ins.Prepara(db, sql::AggiungiEvento);
        // One transaction around all the inserts; otherwise each would be a commit of its own and
        // the setup would take far longer.
        db.Esegui(QString::fromLatin1(sql::Inizia));
        // Codes repeat every 5,000 events and times every 86,400: event 86,400 is back at 00:00:00
        // with code 1001400, and the last, 99,999, falls at 03:46:39.
        for (int i = 0; i < n; ++i)
            ins.Esegui({QString::number(1000000 + i % 5000), QStringLiteral("01-03-2025"),
                        QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("HH:mm:ss")), QStringLiteral("TX"),
                        QStringLiteral("A"), QString(), QString(), QStringLiteral("20250301")});
        ok = db.Esegui(QString::fromLatin1(sql::Conferma));
        ins.Chiudi();
        LasciaGiorno(db);
    }
};

// The same rows as the forwarder sends them, in COPY's text format.
QString FileCopy(const QString &cartella, int n)
{
    const QString file = cartella + QStringLiteral("/righe.copy");
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray t;
    for (int i = 0; i < n; ++i) {
        const QByteArray ora = QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("HH:mm:ss")).toLatin1();
        // Thirteen tab-separated fields in the order of the column list given to \copy. Two tabs
        // in a row make an empty string, not NULL, which COPY's text format writes as \N. The
        // event number starts at 1, hence i + 1.
        t += "nord\t2025-03-01\t" + QByteArray::number(i + 1) + '\t' + QByteArray::number(1000000 + i % 5000)
            + "\tTX\tA\t\t\t01-03-2025\t" + ora + "\t2025-03-01 " + ora + "\t\t\n";
    }
    f.write(t);
    // f closes as the function returns, so the rows are all on file before psql opens it.
    return file;
}

void Svuotamento(benchmark::State &s)
{
    PostgresBench pg;
    Cartella c(Eventi);
    if (!pg.ok || !c.ok || !pg.Database(QStringLiteral("inoltro")) || !pg.Database(QStringLiteral("copia"))) {
        s.SkipWithError("no PostgreSQL server or archive");
        return;
    }
    ImpostazioniPostgres imp{true, pg.Connessione(QStringLiteral("inoltro")), c.ctx.Percorso(QStringLiteral("Archivi/ztr.pgpass"))};
    pg.FilePassword(imp.filePassword);
    double inoltro = 0;
    for (auto _ : s) {
        s.PauseTiming();
        pg.Psql(QStringLiteral("inoltro"), {QStringLiteral("-c"), QStringLiteral("TRUNCATE ztr_eventi")});
        // Table and cursor go back together: with the cursor left at the end there would be
        // nothing to send, and with the rows left in place the inserts would meet conflicts and
        // store nothing.
        ScriviCursore(FileCursore(c.ctx, QStringLiteral("postgresql")), {QStringLiteral("20250301"), 0}, nullptr);
        s.ResumeTiming();
        Inoltratore i;
        QElapsedTimer t;
        // Started before Avvia, so that connecting to the server counts as part of the drain.
        t.start();
        i.Avvia(c.ctx, QStringLiteral("nord"),
                {{QStringLiteral("postgresql"), [imp] { return CreaDestinazionePostgres(imp); }}}, int(s.range(0)));
        // The state text of the last event, nord/20250301/100000; reaching it ends the wait.
        const QString ultimo = QStringLiteral("nord/20250301/") + QString::number(Eventi);
        QEventLoop attesa;
        QObject::connect(&i, &Inoltratore::StatoCambiato, &attesa, [&] {
            if (i.Stati().value(0).ultimoInviato == ultimo)
                attesa.quit();
        });
        // Gives up after 600 seconds. The loop ends in the same way as on success, and the row
        // count below tells the two apart.
        QTimer::singleShot(600000, &attesa, &QEventLoop::quit);
        attesa.exec();
        inoltro = t.nsecsElapsed() / 1e9;
        s.SetIterationTime(inoltro);
    }
    QString n;
    pg.Psql(QStringLiteral("inoltro"), {QStringLiteral("-c"), QStringLiteral("SELECT count(*) FROM ztr_eventi")}, &n);
    if (n.toInt() != Eventi) {
        s.SkipWithError(("stored " + n).toUtf8().constData());
        return;
    }
    // The reference: psql's \copy of the same rows into the same table.
    const QString righe = FileCopy(c.dir.path(), Eventi);
    QElapsedTimer t;
    t.start();
    // \copy reads the file on the client side and sends it over the connection. The time includes
    // starting psql.
    const bool copiato = pg.Psql(QStringLiteral("copia"),
        {QStringLiteral("-c"), QStringLiteral("\\copy ztr_eventi (sito, giorno, prog_ev, codice, tipo, canale, ab_ch, "
                                              "ztr_dis, data, ora, istante, cognome, nome) FROM '") + righe + "'"});
    const double copia = t.nsecsElapsed() / 1e9;
    s.counters["events_per_s"] = Eventi / inoltro;
    s.counters["copy_events_per_s"] = copiato ? Eventi / copia : 0;
    // Above 1 the forwarder is slower: 4 s against 1 s for psql gives 4. A failed copy gives 0.
    s.counters["ratio_to_copy"] = copiato ? inoltro / copia : 0;
}
BENCHMARK(Svuotamento)->Arg(1000)->Arg(Inoltro::LottoPostgres)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The event loop and timer in the benchmark need an application object, so it comes before the
    // runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
