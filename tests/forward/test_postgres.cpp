// The forwarder into the test command's PostgreSQL server: outages of the
// server and of the forwarder's process mid-batch, a day change meanwhile,
// a refused login and a wrong certificate told in plain words and recovered.
#include <gtest/gtest.h>
#include "server_pg.h"
#include "supporto.h"

#include "archive/file.h"
#include "archive/giorno.h"
#include "forward/inoltro.h"
#include "forward/postgres.h"
#include "lang/messaggi.h"
#include "link/ricezione.h"
#include "util/orologio.h"
#include "support/archivi_prova.h"
#include "support/attesa.h"
#include "support/cartella_temp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <tuple>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace ztr;
using namespace ztr::test;

namespace {

// The settings are captured by copy, so the factory stays usable after the temporary that
// pg.Impostazioni() returns is gone; each call builds a new destination from them.
CreaDestinazione Pg(const ImpostazioniPostgres &imp)
{
    return [imp] { return CreaDestinazionePostgres(imp); };
}

// Every row arrived once, and in order: sorted by day and ProgEv, the
// transactions that stored them never go back.
void ControllaArrivo(const ServerPg &pg, const QStringList &attesi)
{
    // xmin is the id of the transaction that wrote the row; it goes through text because
    // PostgreSQL has no direct cast from xid to bigint. psql puts a | between the two columns,
    // which is where each row is split below. The sort leaves the site out, so this check is for a
    // table holding one site.
    const QStringList righe = pg.Psql("SELECT sito || '/' || to_char(giorno, 'YYYYMMDD') || '/' || prog_ev, "
                                      "xmin::text::bigint FROM ztr_eventi ORDER BY giorno, prog_ev");
    QStringList ids;
    qint64 ultima = 0;
    int indietro = 0;
    for (const QString &r : righe) {
        ids << r.section('|', 0, 0);
        const qint64 x = r.section('|', 1).toLongLong();
        // Adds 1 only on a strict step back, so rows of one transaction, which share an id, pass:
        // 812, 812, 815 counts 0, while 812, 815, 812 counts 1.
        indietro += x < ultima;
        ultima = x;
    }
    // Comparing the whole list catches a missing row, a double and a stray one alike.
    EXPECT_EQ(ids, attesi);
    EXPECT_EQ(indietro, 0) << "events stored out of order";
}

} // namespace

// The kill has to land while events are still unsent, and new ones are stored while the server is
// down, so that the restart finds both an interrupted batch and a later day to go on to.
TEST(Postgres, ServerUccisoAMetaLottoEUnCambioDiGiornoNienteDoppioNientePerso)
{
    ZTR_SERVER_PG();
    ServerPg pg("ztr_uccisione");
    CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    Registra(ctx, "01-02-2025", 6000, 1000, true);
    // Without a cursor the forwarder would start from today and skip this past day; number 0 means
    // that nothing of it has been sent yet.
    ASSERT_TRUE(ScriviCursore(FileCursore(ctx, "postgresql"), {"20250201", 0}, nullptr));
    Inoltratore inoltro;
    // Batches of 50 make 120 of the 6000 events, so a kill just after the first rows appear leaves
    // plenty to send.
    inoltro.Avvia(ctx, "nord", {{"postgresql", Pg(pg.Impostazioni(dir.percorso()))}}, 50);
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() > 0; }, 30000));
    ASSERT_TRUE(pg.Comando("uccidi"));
    // Waiting for an error with events still pending shows that the forwarder noticed the outage
    // before it was through; a kill after the last batch would test nothing.
    ASSERT_TRUE(AttendiFinche([&] {
        const StatoDestinazione st = inoltro.Stati().value(0);
        return !st.connessa && !st.ultimoErrore.isEmpty() && st.inAttesa > 0;
    }, 30000));
    // Reception goes on, into the next day too.
    Registra(ctx, "01-02-2025", 10, 9000);
    Registra(ctx, "02-02-2025", 5);
    inoltro.Notifica();
    // 15 is the 10 and 5 events just stored; whatever is left of the 6000 comes on top, hence "at
    // least".
    ASSERT_TRUE(AttendiFinche([&] { return inoltro.Stati().value(0).inAttesa >= 15; }, 30000));
    ASSERT_TRUE(pg.Comando("riavvia"));
    ASSERT_TRUE(AttendiFinche([&] { return inoltro.Stati().value(0).inAttesa == 0; }, 90000))
        << inoltro.Stati().value(0).ultimoErrore.toStdString();
    // 6000 + 10 events make numbers 1 to 6010 of the first day. A batch may have been committed
    // just before the server died, with its acknowledgement lost; the cursor has then not moved
    // and the batch is sent again, which must leave no second copy.
    ControllaArrivo(pg, Ids("nord", "20250201", 1, 6010) + Ids("nord", "20250202", 1, 5));
    EXPECT_TRUE(inoltro.Stati().value(0).ultimoErrore.isEmpty());
}

// Late events into a day the stream has left, then today's archive found
// damaged by reception started again and made anew: every event reaches the
// database once, none is taken for a replay of another (same id) and dropped.
TEST(Postgres, EventiTardiviEUnArchivioRifattoArrivanoTutti)
{
    ZTR_SERVER_PG();
    ServerPg pg("ztr_tardivi");
    CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    // The registry has to exist before reception starts, as avvia() asserts that it opens.
    CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"), dir.percorso("Archivi/Anagrafico.orv"), dir.password(),
                   {{"7", "", "", ""}});
    QDateTime ora(QDate(2025, 4, 1), QTime(23, 59, 50));
    // The clock reads ora by reference, so each later change to ora moves the program's time
    // without setting the clock again.
    ImpostaOrologio([&] { return ora; });
    // The clock advances before each event, so every event has a second of its own and can be told
    // apart at the end: from 23:59:50 the first is stored at 23:59:51. A failed ASSERT in here
    // leaves only the lambda, not the test.
    const auto riceve = [&](Ricezione &r, int n) {
        for (int i = 0; i < n; ++i) {
            ora = ora.addSecs(1);
            ASSERT_TRUE(r.RegistraEvento(QStringLiteral("R/A-000000007X..") + QChar(13))) << r.UltimoErrore().toStdString();
        }
    };
    const auto avvia = [&](Ricezione &r) {
        r.ImpostaContesto(ctx);
        // Lets reception ask for the last number forwarded for a day. The archive made anew below
        // depends on it: with 2 forwarded for 2 April, its first event must be number 3.
        r.SuNumeriInoltrati([ctx](const QString &giorno) { return UltimoInoltrato(ctx, giorno); });
        ASSERT_TRUE(r.ApriAnagrafica());
        ASSERT_TRUE(r.ApriArchivioGiorno());
    };
    ASSERT_TRUE(ScriviCursore(FileCursore(ctx, "postgresql"), {"20250401", 0}, nullptr));
    Inoltratore inoltro;
    inoltro.Avvia(ctx, "nord", {{"postgresql", Pg(pg.Impostazioni(dir.percorso()))}}, 50);
    {
        // The block ends this reception before the second one starts, as a restart of the program
        // would.
        Ricezione r;
        avvia(r);
        riceve(r, 3);
        // The clock must pass midnight before CambioGiorno() is called, so that the new day is the
        // one opened. The two events that follow are stored at 00:00:06 and 00:00:07 as numbers 1
        // and 2 of 2 April.
        ora = QDateTime(QDate(2025, 4, 2), QTime(0, 0, 5));
        ASSERT_TRUE(r.CambioGiorno());
        riceve(r, 2);
        inoltro.Notifica();
        ASSERT_TRUE(AttendiFinche([&] {
            Posizione p;
            QString e;
            // Only once the cursor stands in 2 April, with 1 April noted as left at 3, are the
            // events stored next really late ones; before that the normal stream could pick them
            // up. passati is compared separately because == on Posizione doesn't take it into
            // account.
            return LeggiCursore(FileCursore(ctx, "postgresql"), &p, &e) && p == Posizione{"20250402", 2}
                && p.passati == QMap<QString, qint64>{{"20250401", 3}};
        }, 30000));
        // What waited across midnight is stored into its own day now.
        Registra(ctx, "01-04-2025", 2, 5000);
        inoltro.Notifica();
        // 3 events before midnight, 2 after it and the 2 late ones.
        ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() == 7; }, 30000));
        // The archive is closed before its file is overwritten below, so no open connection is
        // left on it.
        r.ChiudiArchivioGiorno();
    }
    // Today's archive unreadable at the next start: set aside, and the fresh
    // one numbers on above what the central database holds.
    const QString oggi = PercorsoGiorno(ctx, "02-04-2025");
    // Same length as the real archive but one byte repeated throughout, so it can't be opened as a
    // database.
    QByteArray rovinato(int(QFileInfo(oggi).size()), '\x5a');
    ASSERT_TRUE(ScriviFileAtomico(oggi, rovinato));
    Ricezione r;
    avvia(r);
    // ora still stands at 00:00:07, so these two are stored at 00:00:08 and 00:00:09. Numbered
    // from 1 again they would have the ids of the two rows already in the database.
    riceve(r, 2);
    inoltro.Notifica();
    // 7 rows were there and 2 are new. An event dropped as a replay would leave the count short
    // even with nothing waiting, so both conditions are needed.
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() >= 9 && inoltro.Stati().value(0).inAttesa == 0; }, 30000))
        << pg.Conta() << " " << inoltro.Stati().value(0).ultimoErrore.toStdString();
    // The time is read along with the id, since the number alone wouldn't show which of two events
    // had been kept under it.
    QStringList ids = pg.Psql("SELECT sito || '/' || to_char(giorno, 'YYYYMMDD') || '/' || prog_ev || '/' || ora "
                              "FROM ztr_eventi ORDER BY giorno, prog_ev");
    EXPECT_EQ(ids, (QStringList{"nord/20250401/1/23:59:51", "nord/20250401/2/23:59:52", "nord/20250401/3/23:59:53",
                                "nord/20250401/4/10:00:00", "nord/20250401/5/10:00:00", "nord/20250402/1/00:00:06",
                                "nord/20250402/2/00:00:07", "nord/20250402/3/00:00:08", "nord/20250402/4/00:00:09"}));
    // The clock function refers to the local ora, so it is removed before ora goes out of scope.
    ImpostaOrologio({});
}

// A separate process is used because SIGKILL gives it no chance to close or save anything: what
// the second run knows comes from the cursor file and the database alone.
TEST(Postgres, ProcessoUccisoConKill9ARiavviatoRiprendeSenzaDoppioni)
{
    ZTR_SERVER_PG();
    ServerPg pg("ztr_processo");
    CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    Registra(ctx, "03-02-2025", 20000, 1000, true);
    ASSERT_TRUE(ScriviCursore(FileCursore(ctx, "postgresql"), {"20250203", 0}, nullptr));
    const ImpostazioniPostgres imp = pg.Impostazioni(dir.percorso());
    const QStringList argomenti{dir.percorso(), dir.password(), imp.connessione, imp.filePassword};
    QProcess p;
    p.start(INOLTRO_PROCESSO, argomenti);
    ASSERT_TRUE(p.waitForStarted());
    // With 2000 of 20000 rows in, the stream is well under way and far from its end when the kill
    // comes.
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() >= 2000; }, 60000));
    p.kill();   // SIGKILL, mid-batch
    p.waitForFinished();
    const qint64 primaDelRiavvio = pg.Conta();
    // Shows that the kill did interrupt the work; otherwise the second run would have nothing to
    // resume.
    EXPECT_LT(primaDelRiavvio, 20000);
    // Same arguments and same folder, so the new process finds the cursor the killed one left.
    p.start(INOLTRO_PROCESSO, argomenti);
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() == 20000; }, 90000));
    p.kill();
    p.waitForFinished();
    ControllaArrivo(pg, Ids("nord", "20250203", 1, 20000));
}

TEST(Postgres, AccessoRifiutatoECertificatoSbagliatoDettiERecuperati)
{
    ZTR_SERVER_PG();
    CaricaMessaggi(LinguaInglese);
    ServerPg pg("ztr_accesso");
    // The second argument leaves out the events table, for the missing table case below.
    ServerPg senzaTabella("ztr_senza_tabella", false);
    CartellaTemp dir;
    QString errore;
    // Plain words for each fault, then the system's text.
    struct { ImpostazioniPostgres imp; QString parole; } casi[] = {
        {pg.Impostazioni(dir.percorso(), false, "sbagliata.pgpass"), msgFwdLoginRefused},
        {senzaTabella.Impostazioni(dir.percorso()), msgFwdMissingTable},
        {{true, "host=nessuno.invalid user=ztr_sito dbname=x", ""}, msgFwdUnknownHost},
        {{true, "host=127.0.0.1 port=1 user=ztr_sito dbname=x", ""}, msgFwdNotAnswering},
        {{true, pg.Connessione() + " password=x", ""}, msgFwdPasswordInSettings},
    };
    // The .invalid domain is reserved and never resolves, so that case needs no network. The last
    // case adds a password to a connection string that is otherwise in order, so the password
    // itself is what gets it turned down.
    for (auto &c : casi) {
        DestinazionePostgres d(c.imp);
        EXPECT_FALSE(d.Prova(&errore));
        EXPECT_TRUE(errore.startsWith(c.parole)) << errore.toStdString();
    }

    // A refused login keeps the events waiting; the right password lets them go.
    const Contesto ctx = dir.contesto();
    Registra(ctx, "04-02-2025", 3);
    ASSERT_TRUE(ScriviCursore(FileCursore(ctx, "postgresql"), {"20250204", 0}, nullptr));
    Inoltratore inoltro;
    inoltro.Avvia(ctx, "sud", {{"postgresql", Pg(pg.Impostazioni(dir.percorso(), false))}});
    // The wait is on the error text, not just on a missing connection, so that the count of
    // waiting events is read after the refusal.
    ASSERT_TRUE(AttendiFinche([&] { return inoltro.Stati().value(0).ultimoErrore.startsWith(msgFwdLoginRefused); }));
    EXPECT_EQ(inoltro.Stati().value(0).inAttesa, 3);
    // Called for its effect on the password file; the settings it returns are dropped. The running
    // forwarder isn't restarted, so it gets in only by using the corrected file at a later
    // attempt.
    pg.Impostazioni(dir.percorso(), true);
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() == 3; }, 60000));

    // TLS with verify-full: a throwaway CA and a server certificate for localhost.
    QTemporaryDir certificati;
    const QString c = certificati.path();
    // QTemporaryDir makes a folder only its owner can enter, while the server may run as another
    // user and has to reach its certificate and key here.
    QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const auto openssl = [&](const QStringList &a) {
        QProcess p;
        p.start("openssl", a);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // Two unrelated authorities: "ca" signs the server's certificate, while "altra" signs nothing
    // and serves as the wrong root.
    for (const QString &ca : {QString("ca"), QString("altra")})
        ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=prova " + ca,
                             "-keyout", c + "/" + ca + ".key", "-out", c + "/" + ca + ".crt"}));
    ASSERT_TRUE(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                         c + "/server.key", "-out", c + "/server.csr"}));
    QFile ext(c + "/ext");
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    // verify-full also compares the host name of the connection with the certificate, so this must
    // be the name that tls() puts into the connection string.
    ext.write("subjectAltName=DNS:localhost\n");
    ext.close();
    ASSERT_TRUE(openssl({"x509", "-req", "-in", c + "/server.csr", "-CA", c + "/ca.crt", "-CAkey", c + "/ca.key",
                         "-CAcreateserial", "-days", "2", "-extfile", c + "/ext", "-out", c + "/server.crt"}));
    // openssl leaves the key readable by its owner only, so under root it must be handed to the
    // user the server runs as.
    if (getuid() == 0)
        QProcess::execute("chown", {pg.UtenteServer(), c + "/server.key", c + "/server.crt"});
    // One command per call, because ALTER SYSTEM can't run inside a transaction block. The
    // settings are only written down here and take effect together at the reload.
    pg.Psql("ALTER SYSTEM SET ssl_cert_file = '" + c + "/server.crt'");
    pg.Psql("ALTER SYSTEM SET ssl_key_file = '" + c + "/server.key'");
    pg.Psql("ALTER SYSTEM SET ssl = on");
    pg.Psql("SELECT pg_reload_conf()");
    const auto tls = [&](const QString &ca) {
        ImpostazioniPostgres imp = pg.Impostazioni(dir.percorso());
        // The plain settings connect by address, which the certificate doesn't name, so
        // verify-full would fail even with the right authority.
        imp.connessione.replace("host=127.0.0.1", "host=localhost");
        imp.connessione += " sslmode=verify-full sslrootcert=" + c + "/" + ca + ".crt";
        return imp;
    };
    bool pronto = false;
    // pg_reload_conf() only signals the server, so the first attempts may still meet it without
    // TLS; up to 50 tries with 100 ms after each give it about 5 seconds.
    for (int i = 0; i < 50 && !pronto; ++i, QTest::qWait(100))
        pronto = DestinazionePostgres(tls("ca")).Prova(&errore);
    EXPECT_TRUE(pronto) << errore.toStdString();
    EXPECT_FALSE(DestinazionePostgres(tls("altra")).Prova(&errore));
    EXPECT_TRUE(errore.startsWith(msgFwdBadCertificate)) << errore.toStdString();
    // The forwarder with the wrong CA waits, with the right one it sends.
    inoltro.Ferma();
    Registra(ctx, "04-02-2025", 2, 5000);
    // Same folder and destination name as before, so the cursor still stands after the first 3
    // events and only the 2 new ones wait.
    inoltro.Avvia(ctx, "sud", {{"postgresql", Pg(tls("altra"))}});
    ASSERT_TRUE(AttendiFinche([&] { return inoltro.Stati().value(0).ultimoErrore.startsWith(msgFwdBadCertificate); }));
    // Started again without Ferma(): Avvia on a running forwarder is enough to put the new
    // settings in place.
    inoltro.Avvia(ctx, "sud", {{"postgresql", Pg(tls("ca"))}});
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() == 5; }, 60000));
    // ALTER SYSTEM acts on the whole server, not on this test's database, and the certificate
    // files vanish with the temporary folder.
    pg.Psql("ALTER SYSTEM RESET ssl");
    pg.Psql("SELECT pg_reload_conf()");
}

TEST(Postgres, DueSitiInUnDatabaseEUnRapportoSuEntrambi)
{
    ZTR_SERVER_PG();
    CaricaMessaggi(LinguaInglese);
    ServerPg pg("ztr_siti");
    CartellaTemp nord, sud;
    CreaAnagrafica(nord.percorso("Archivi/Anagraficoorg.orv"), nord.percorso("Archivi/Anagrafico.orv"),
                   nord.password(), {{"1000", "TX", "Rossi", "Anna"}});
    Registra(nord.contesto(), "05-02-2025", 3);
    Registra(sud.contesto(), "05-02-2025", 2, 7000);
    Inoltratore a, b;
    // Each site has its own folder and so its own cursor file, although the destination has the
    // same name in both.
    for (auto [inoltro, dir, sito] : {std::tuple{&a, &nord, "nord"}, std::tuple{&b, &sud, "sud"}}) {
        ASSERT_TRUE(ScriviCursore(FileCursore(dir->contesto(), "postgresql"), {"20250205", 0}, nullptr));
        inoltro->Avvia(dir->contesto(), sito, {{"postgresql", Pg(pg.Impostazioni(dir->percorso()))}});
    }
    // Both sites number the day from 1, so nord/20250205/1 and sud/20250205/1 must live side by
    // side; if only day and number told rows apart, the count would stay below 3 + 2.
    ASSERT_TRUE(AttendiFinche([&] { return pg.Conta() == 5; }, 60000));
    EXPECT_EQ(pg.Psql("SELECT sito, count(*) FROM ztr_eventi GROUP BY sito ORDER BY sito"),
              QStringList({"nord|3", "sud|2"}));
    // The names as the site's registry had them when the event was sent.
    EXPECT_EQ(pg.Psql("SELECT cognome, nome FROM ztr_eventi WHERE sito = 'nord' AND codice = '1000'"),
              QStringList({"Rossi|Anna"}));

    QTemporaryDir uscite;
    const auto rapporto = [&](const QString &siti, const QString &nome) {
        QProcess p;
        p.start(ZTR_REPORT_PATH, {"--home", nord.percorso(), "--source", "central", "--central", pg.Connessione(),
                                  "--sites", siti, "--from", "05/02/2025", "--to", "05/02/2025", "--lang", "2",
                                  "--output", uscite.filePath(nome)});
        p.waitForFinished(60000);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return the path.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return uscite.filePath(nome);
    };
    QFile csv(rapporto("all", "tutti.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The byte order mark would otherwise stick to the first heading, and the line end after the
    // last row would give an empty extra line.
    QStringList righe = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
    // The heading and 5 events.
    ASSERT_EQ(righe.size(), 6);
    EXPECT_TRUE(righe[0].startsWith("Site;")) << righe[0].toStdString();
    // Read back against psql, row by row: site, names, type, channel, date, time.
    const QStringList attese = pg.Psql("SELECT sito || ';' || cognome || ';' || nome || ';' || tipo || ';' || canale "
                                       "|| ';' || ab_ch || ';' || data || ';' || ora || ';' || ztr_dis FROM ztr_eventi "
                                       "ORDER BY istante, sito, giorno, prog_ev");
    // The order counts too: rows of both sites are merged by time, with the site deciding between
    // equal times.
    EXPECT_EQ(righe.mid(1), attese);
    QFile soloSud(rapporto("sud", "sud.csv"));
    ASSERT_TRUE(soloSud.open(QIODevice::ReadOnly));
    // The heading is the first line, so every data row has a line end before it and a row of sud
    // is matched only at its start.
    EXPECT_EQ(QString::fromUtf8(soloSud.readAll()).count("\r\nsud;"), 2);
    // The PDF listing carries the site column.
    QProcess testo;
    // The final "-" sends the text to standard output, and -layout keeps the columns of a row on
    // one line.
    testo.start("pdftotext", {"-layout", rapporto("nord,sud", "tutti.pdf"), "-"});
    testo.waitForFinished(60000);
    const QString t = QString::fromUtf8(testo.readAllStandardOutput());
    // The counts are exact, so a site's name may appear once per event and nowhere else in the
    // listing.
    EXPECT_EQ(t.count(QRegularExpression("\\bnord\\b")), 3) << t.toStdString();
    EXPECT_EQ(t.count(QRegularExpression("\\bsud\\b")), 2);
}
