// The event search over a year (and over the whole calendar with the same
// archives) and the export of large results, each beside
// a reference measured in the same run: the plain sqlite3 shell on
// unencrypted copies of the same archives (and the sqlcipher shell with the
// raw key), the CSV writer for the spreadsheet writers.
#include <benchmark/benchmark.h>

#include "anno_prova.h"

#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "events/esporta.h"
#include "events/ricerca.h"
#include "lang/messaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace ztr;

namespace {

constexpr int Giorni = 365;
constexpr int EventiAlGiorno = 1000;
constexpr int Codici = 480;   // one code matches about 760 events in a year

using banco::GiornoDi;

QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &sale, int iterazioni)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, password);
    QByteArray risultato;
    for (quint32 blocco = 1; risultato.size() < 32; ++blocco) {
        QByteArray indice(4, '\0');
        indice[3] = char(blocco);
        mac.reset();
        mac.addData(sale + indice);
        QByteArray u = mac.result(), t = u;
        for (int i = 1; i < iterazioni; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        risultato += t;
    }
    return risultato.left(32);
}

struct Anno {
    QTemporaryDir dir;
    Contesto ctx;
    QString chiaro;          // unencrypted copies
    QByteArray chiaveGrezza; // x'...' of the template's salt
    Nominativi nomi;

    Anno()
    {
        ctx.cartella = dir.path();
        chiaro = dir.filePath(QStringLiteral("chiaro"));
        QDir().mkpath(chiaro);
        banco::CreaAnno(ctx, Giorni, EventiAlGiorno, Codici, [&](Archivio &db, const QString &giorno) {
            Esporta(db, chiaro + (giorno.isEmpty() ? QStringLiteral("/Anagrafico.db")
                                                   : QStringLiteral("/Eventi_") + giorno + QStringLiteral(".db")));
        });
        nomi.Carica(ctx.Percorso(QStringLiteral("Archivi/Anagrafico.orv")), ctx.passwordArchivi, nullptr);
        QFile f(PercorsoGiorno(ctx, GiornoDi(0)));
        f.open(QIODevice::ReadOnly);
        const QByteArray sale = f.read(16);
        chiaveGrezza = "x'" + Pbkdf2Sha1(ctx.passwordArchivi.toUtf8(), sale, 64000).toHex() + sale.toHex() + "'";
    }
    static void Esporta(Archivio &db, const QString &chiaro)
    {
        // The archive connection does not create files: an empty file is an empty database.
        QFile vuoto(chiaro);
        vuoto.open(QIODevice::WriteOnly | QIODevice::Truncate);
        vuoto.close();
        if (!db.Esegui(QStringLiteral("ATTACH DATABASE '%1' AS chiaro KEY ''; SELECT sqlcipher_export('chiaro'); DETACH DATABASE chiaro;")
                           .arg(chiaro)))
            std::fprintf(stderr, "export %s: %s\n", qPrintable(chiaro), qPrintable(db.UltimoErrore()));
    }
};

Anno &A()
{
    static Anno a;
    return a;
}

// Runs a shell on a script; seconds of wall time.
double Shell(const QString &programma, const QString &script, const QString &database = QStringLiteral(":memory:"))
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(programma, {QStringLiteral("-batch"), database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double secondi = t.nsecsElapsed() / 1e9;
    const QByteArray errori = p.readAllStandardError();
    if (!errori.isEmpty() || p.exitCode() != 0)
        std::fprintf(stderr, "%s: %s\n", qPrintable(programma), errori.left(300).constData());
    return secondi;
}

// One search into a fresh result archive; seconds of wall time.
double Cerca(RicercaEventi &r, const FiltriRicerca &f)
{
    QElapsedTimer t;
    t.start();
    r.Azzera(A().dir.filePath(QStringLiteral("risultati.$$$")));
    r.Cerca(f, A().nomi);
    return t.nsecsElapsed() / 1e9;
}

// Every day of the year in WAL mode (wal) or back in rollback-journal mode.
void ModoGiorni(bool wal)
{
    Anno &a = A();
    for (int g = 0; g < Giorni; ++g) {
        Archivio db;
        db.Apri(PercorsoGiorno(a.ctx, GiornoDi(g)), a.ctx.passwordArchivi);
        db.Esegui(QString::fromLatin1(wal ? sql::RegistroWal : sql::RegistroDelete));
    }
}

// P3a: one code over the year with range(0) readers (0: as many as the
// engine chooses); range(1) = 1 with every day still in WAL
// mode (days left by a crash) instead of as reception leaves them.
void P3a_RicercaCodice(benchmark::State &s)
{
    Anno &a = A();
    const bool wal = s.range(1) != 0;
    if (wal)
        ModoGiorni(true);
    RicercaEventi r(a.ctx);
    if (s.range(0) > 0)
        r.ImpostaLettoriParalleli(int(s.range(0)));
    FiltriRicerca f;
    f.dataOrig = GiornoDi(0).replace('-', '/');
    f.dataFine = GiornoDi(Giorni - 1).replace('-', '/');
    f.perCodice = true;
    f.codice = QStringLiteral("123");
    // The plain scan: the same condition on the unencrypted copies.
    QString script;
    for (int g = 0; g < Giorni; ++g)
        script += QStringLiteral("ATTACH DATABASE '%1/Eventi_%2.db' AS d;\n"
                                 "SELECT * FROM d.Eventi WHERE Codice='123' AND Ora>='00:00:00' AND Ora<='23:59:59' "
                                 "AND (Canale='A' OR Canale='B' OR Canale='C' OR Canale='D') AND (Tipo='TX' OR Tipo='DKS');\n"
                                 "DETACH DATABASE d;\n").arg(a.chiaro, GiornoDi(g));
    QString scriptCifrato;
    for (int g = 0; g < Giorni; ++g)
        scriptCifrato += QStringLiteral("ATTACH DATABASE '%1' AS d KEY \"%2\";\n"
                                        "SELECT * FROM d.Eventi WHERE Codice='123' AND Ora>='00:00:00' AND Ora<='23:59:59' "
                                        "AND (Canale='A' OR Canale='B' OR Canale='C' OR Canale='D') AND (Tipo='TX' OR Tipo='DKS');\n"
                                        "DETACH DATABASE d;\n")
                             .arg(PercorsoGiorno(a.ctx, GiornoDi(g)), QString::fromLatin1(a.chiaveGrezza));
    double motore = 0, sqlite = 0, sqlcipher = 0;
    qint64 trovati = 0;
    for (auto _ : s) {
        const double e = Cerca(r, f);
        s.SetIterationTime(e);
        motore += e;
        trovati = r.Trovati();
        sqlite += Shell(QStringLiteral("sqlite3"), script);
        sqlcipher += Shell(QStringLiteral("sqlcipher"), scriptCifrato);
    }
    s.counters["matches"] = double(trovati);
    s.counters["sqlite3_s"] = sqlite / double(s.iterations());
    s.counters["sqlcipher_s"] = sqlcipher / double(s.iterations());
    s.counters["ratio_to_sqlite3"] = motore / sqlite;
    s.SetLabel(wal ? "days in WAL mode" : "past days");
    if (wal)
        ModoGiorni(false);
}
BENCHMARK(P3a_RicercaCodice)
    ->ArgNames({"readers", "wal"})
    ->Args({0, 0})   // the engine's own number of readers
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// P3c: one code over every day of the calendar, 01/01/0001 to 31/12/9999,
// with the same year of archives; the reference is the search of that year.
void P3c_RicercaSecoli(benchmark::State &s)
{
    Anno &a = A();
    RicercaEventi r(a.ctx);
    FiltriRicerca anno;
    anno.dataOrig = GiornoDi(0).replace('-', '/');
    anno.dataFine = GiornoDi(Giorni - 1).replace('-', '/');
    anno.perCodice = true;
    anno.codice = QStringLiteral("123");
    FiltriRicerca secoli = anno;
    secoli.dataOrig = QStringLiteral("01/01/0001");
    secoli.dataFine = QStringLiteral("31/12/9999");
    double motore = 0, riferimento = 0;
    qint64 trovati = 0, nellAnno = 0;
    for (auto _ : s) {
        const double e = Cerca(r, secoli);
        s.SetIterationTime(e);
        motore += e;
        trovati = r.Trovati();
        riferimento += Cerca(r, anno);
        nellAnno = r.Trovati();
    }
    s.counters["matches"] = double(trovati);
    s.counters["matches_year"] = double(nellAnno);
    s.counters["year_s"] = riferimento / double(s.iterations());
    s.counters["ratio_to_year"] = motore / riferimento;
}
BENCHMARK(P3c_RicercaSecoli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// P3b: everything in the year, with names, into the result archive.
void P3b_RicercaTutto(benchmark::State &s)
{
    Anno &a = A();
    RicercaEventi r(a.ctx);
    FiltriRicerca f;
    f.dataOrig = GiornoDi(0).replace('-', '/');
    f.dataFine = GiornoDi(Giorni - 1).replace('-', '/');
    const QString risultatiChiari = a.dir.filePath(QStringLiteral("risultati.db"));
    // ATTACH and DETACH cannot run inside a transaction: the scratch file
    // runs without syncs instead, as the engine's does.
    QString script = QStringLiteral(
        "PRAGMA synchronous=OFF;\n"
        "CREATE TABLE Eventi (Codice TEXT NOT NULL DEFAULT '', Cognome TEXT NOT NULL DEFAULT '', "
        "Nome TEXT NOT NULL DEFAULT '', Tipo TEXT NOT NULL DEFAULT '', Data TEXT NOT NULL DEFAULT '', "
        "Ora TEXT NOT NULL DEFAULT '', Canale TEXT NOT NULL DEFAULT '', AbCh TEXT NOT NULL DEFAULT '', "
        "ZtrDis TEXT NOT NULL DEFAULT '', DataOrd TEXT NOT NULL DEFAULT '');\n"
        "CREATE INDEX Eventi_DataOrdOra ON Eventi (DataOrd, Ora);\n"
        "ATTACH DATABASE '%1/Anagrafico.db' AS a;\n").arg(a.chiaro);
    for (int g = 0; g < Giorni; ++g)
        script += QStringLiteral("ATTACH DATABASE '%1/Eventi_%2.db' AS d;\n"
                                 "INSERT INTO Eventi (Codice, Cognome, Nome, Tipo, Data, Ora, Canale, AbCh, ZtrDis, DataOrd) "
                                 "SELECT e.Codice, ifnull(u.Cognome, ''), ifnull(u.Nome, ''), e.Tipo, e.Data, e.Ora, e.Canale, "
                                 "e.AbCh, e.ZtrDis, e.DataOrd FROM d.Eventi e LEFT JOIN a.Utenti u "
                                 "ON u.Codice = e.Codice AND u.Tipo = e.Tipo WHERE e.Ora>='00:00:00' AND e.Ora<='23:59:59' "
                                 "AND (e.Canale='A' OR e.Canale='B' OR e.Canale='C' OR e.Canale='D') "
                                 "AND (e.Tipo='TX' OR e.Tipo='DKS');\nDETACH DATABASE d;\n").arg(a.chiaro, GiornoDi(g));
    double motore = 0, sqlite = 0;
    qint64 trovati = 0;
    for (auto _ : s) {
        const double e = Cerca(r, f);
        s.SetIterationTime(e);
        motore += e;
        trovati = r.Trovati();
        QFile::remove(risultatiChiari);
        sqlite += Shell(QStringLiteral("sqlite3"), script, risultatiChiari);
    }
    s.counters["matches"] = double(trovati);
    s.counters["sqlite3_s"] = sqlite / double(s.iterations());
    s.counters["ratio_to_sqlite3"] = motore / sqlite;
}
BENCHMARK(P3b_RicercaTutto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A result archive of n rows with names, for the export.
QString Risultato(int n)
{
    Anno &a = A();
    const QString percorso = a.dir.filePath(QStringLiteral("esporta_%1.$$$").arg(n));
    if (!QFile::exists(percorso)) {
        CopiaFile(a.ctx.Percorso(QStringLiteral("Archivi/Eventitmp.orv")), percorso);
        Archivio db;
        db.Apri(percorso, a.ctx.passwordArchivi);
        db.Esegui(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO Eventi (Codice, Cognome, Nome, Tipo, Data, Ora, Canale, AbCh, ZtrDis, DataOrd) "
                                 "SELECT i % 480, 'Cognomè ' || (i % 480), 'Nome ' || (i % 480), 'TX', '05-03-2023', "
                                 "substr('0' || (i / 3600 % 24), -2) || ':' || substr('0' || (i / 60 % 60), -2) || ':' || substr('0' || (i % 60), -2), 'A', '', 'X', '20230305' FROM n")
                      .arg(n));
    }
    return percorso;
}

double Esporta(FormatoFoglio formato, const QString &risultati, const QString &file)
{
    QFile::remove(file);
    auto w = CreaScrittore(formato);
    QElapsedTimer t;
    t.start();
    EsportaRisultati(risultati, A().ctx.passwordArchivi, *w, file, QStringLiteral("Eventi"), IntestazioniEsportazione(), {}, nullptr);
    return t.nsecsElapsed() / 1e9;
}

// P5: 65,535 rows to .xls and 100,000 rows to .xlsx, against the same rows as CSV.
void P5_Esportazione(benchmark::State &s)
{
    const bool xls = s.range(0) == 0;
    const int righe = xls ? 65535 : 100000;
    const QString risultati = Risultato(righe);
    const QString dir = A().dir.path();
    double foglio = 0, csv = 0;
    for (auto _ : s) {
        const double e = Esporta(xls ? FormatoFoglio::Xls : FormatoFoglio::Xlsx, risultati,
                                 dir + (xls ? QStringLiteral("/p5.xls") : QStringLiteral("/p5.xlsx")));
        s.SetIterationTime(e);
        foglio += e;
        csv += Esporta(FormatoFoglio::Csv, risultati, dir + QStringLiteral("/p5.csv"));
    }
    s.SetLabel(xls ? "xls 65535 rows" : "xlsx 100000 rows");
    s.counters["csv_s"] = csv / double(s.iterations());
    s.counters["ratio_to_csv"] = foglio / csv;
}
BENCHMARK(P5_Esportazione)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &r : f.readAll().split('\n'))
        if (r.startsWith("VmRSS:"))
            return r.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Memory of the .xlsx writer while rows are added: flat in the row count.
void P5_MemoriaXlsx(benchmark::State &s)
{
    const int righe = int(s.range(0));
    const QStringList riga{QStringLiteral("Cognomè"), QStringLiteral("Nome"), QStringLiteral("TX"), QStringLiteral("A"),
                           QString(), QStringLiteral("05-03-2023"), QStringLiteral("08:00:00"), QStringLiteral("X")};
    long crescita = 0;
    for (auto _ : s) {
        auto w = CreaScrittore(FormatoFoglio::Xlsx);
        w->Inizia(A().dir.filePath(QStringLiteral("mem.xlsx")), QStringLiteral("Eventi"), IntestazioniEsportazione());
        for (int i = 0; i < 1000; ++i)
            w->AggiungiRiga(riga);
        const long prima = RssKb();
        for (int i = 1000; i < righe; ++i)
            w->AggiungiRiga(riga);
        crescita = RssKb() - prima;
        w->Termina();
    }
    s.counters["rss_growth_kb"] = double(crescita);
}
BENCHMARK(P5_MemoriaXlsx)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reception while a year-long search runs in the same process: 5,000 events
// stored one commit each in today's archive as reception stores them (WAL,
// synchronous FULL), with range(0) = 1 while searches of everything in the
// year fill the result archive on another thread, without one otherwise;
// range(1) = 1 with today's archive on /dev/shm, where a sync costs nothing
// and only the program's own work shows. The reference is the stock
// sqlcipher shell storing the same rows the same way in the same folder, its
// own start and key derivation taken off.
void P1_RicezioneDuranteRicerca(benchmark::State &s)
{
    Anno &a = A();
    constexpr int Righe = 5000;
    const QString giorno = QStringLiteral("18-12-2026");
    const bool conRicerca = s.range(0) != 0;
    const bool memoria = s.range(1) != 0;
    if (memoria && !QFileInfo(QStringLiteral("/dev/shm")).isDir()) {
        s.SkipWithError("no /dev/shm");
        return;
    }
    // Today's folder: the year's own, or one on /dev/shm with the template.
    QTemporaryDir altrove(QStringLiteral("/dev/shm/ztr-bench-XXXXXX"));
    Contesto oggi = a.ctx;
    if (memoria) {
        oggi.cartella = altrove.path();
        QDir().mkpath(oggi.Percorso(QStringLiteral("Archivi")));
        CopiaFile(a.ctx.Percorso(QStringLiteral("Archivi/Eventiorg.orv")), oggi.Percorso(QStringLiteral("Archivi/Eventiorg.orv")));
    }
    auto shell = [&](int righe) {
        const QString file = oggi.Percorso(QStringLiteral("Shell_%1.orv").arg(righe));
        EliminaFile(file);
        CopiaFile(a.ctx.Percorso(QStringLiteral("Archivi/Eventiorg.orv")), file);
        QString script = QStringLiteral("PRAGMA key='%1';\nPRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n")
                             .arg(a.ctx.passwordArchivi);
        for (int i = 0; i < righe; ++i)
            script += QStringLiteral("INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) "
                                     "VALUES ('%1', '%2', '16:00:00', 'TX', 'A', '', '', '20261218');\n")
                          .arg(i % Codici + 1)
                          .arg(giorno);
        return Shell(QStringLiteral("sqlcipher"), script, file);
    };
    double ricezione = 0, riferimento = 0;
    qint64 ricerche = 0, trovati = 0;
    for (auto _ : s) {
        EliminaFile(PercorsoGiorno(oggi, giorno));
        Archivio db;
        Inserimento ins;
        if (!ApriOCreaGiorno(oggi, giorno, db) || !ins.Prepara(db, sql::AggiungiEvento)) {
            s.SkipWithError("today's archive cannot be written");
            return;
        }
        std::atomic<bool> fine{false}, avviata{false};
        std::thread cercatore;
        if (conRicerca)
            cercatore = std::thread([&] {
                RicercaEventi r(a.ctx);
                FiltriRicerca f;
                f.dataOrig = GiornoDi(0).replace('-', '/');
                f.dataFine = GiornoDi(Giorni - 1).replace('-', '/');
                while (!fine) {
                    r.Azzera(a.dir.filePath(QStringLiteral("risultati_ricezione.$$$")));
                    r.Cerca(f, a.nomi, [&](const Avanzamento &) {
                        avviata = true;
                        return !fine.load();
                    });
                    trovati += r.Trovati();
                    ++ricerche;
                }
            });
        while (conRicerca && !avviata)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Righe; ++i)
            if (!ins.Esegui({QString::number(i % Codici + 1), giorno, QStringLiteral("16:00:00"), QStringLiteral("TX"),
                             QStringLiteral("A"), QString(), QString(), QStringLiteral("20261218")})) {
                s.SkipWithError(ins.UltimoErrore().toUtf8().constData());
                break;
            }
        const double e = t.nsecsElapsed() / 1e9;
        fine = true;
        if (cercatore.joinable())
            cercatore.join();
        LasciaGiorno(db);
        s.SetIterationTime(e);
        ricezione += e;
        riferimento += shell(Righe) - shell(0);
    }
    const double n = double(s.iterations());
    s.counters["lines_per_s"] = Righe * n / ricezione;
    s.counters["shell_lines_per_s"] = Righe * n / riferimento;
    s.counters["ratio_to_shell"] = ricezione / riferimento;
    if (conRicerca)
        s.counters["matches_meanwhile"] = double(trovati);
    s.SetLabel(std::string(conRicerca ? "while searching the year" : "alone") + (memoria ? ", /dev/shm" : ""));
}
BENCHMARK(P1_RicezioneDuranteRicerca)
    ->ArgNames({"search", "shm"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CaricaMessaggi(LinguaInglese);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
