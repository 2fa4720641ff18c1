// ztr-report end to end on a small program folder.
#include <gtest/gtest.h>

#include "archive/archivio.h"
#include "archive/contesto.h"
#include "lang/messaggi.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

using namespace ztr;

namespace {

// A codice of -1 means the run gave no exit status because it timed out, did not start or crashed;
// real statuses lie between 0 and 255, so the two cannot be confused.
struct Esito {
    int codice = -1;
    QString errori;
};

// Each test gets a fresh program folder with three events over two days, two on 31-12-2004 and one
// on 01-01-2005. An unfiltered CSV of both days therefore has four lines, header included, and the
// counts expected below rest on that.
class Report : public ::testing::Test {
protected:
    test::CartellaTemp dir;

    void SetUp() override
    {
        // LINGUA=3 is French: runs without --lang take their headings and titles from it.
        dir.impostazioni({"COM=1", "LINGUA=3"});
        // User 5 has accents in both names, to exercise the encoding of the outputs; user 6 has no
        // first name, which must come out as an empty field, as in "Bianchi;;DKS".
        test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"), dir.percorso("Archivi/Anagrafico.orv"),
                             dir.password(), {{"5", "TX", "Lefèvre", "Zoë"}, {"6", "DKS", "Bianchi", ""}});
        // The first row gives just code and time and is listed as TX on channel A, not disabled;
        // the second also sets type, channel and the X that marks it disabled.
        test::CreaGiorno(dir.percorso(), dir.password(), "31-12-2004",
                         {{"5", "08:00:00"}, {"6", "09:00:00", "DKS", "B", "X"}});
        test::CreaGiorno(dir.percorso(), dir.password(), "01-01-2005", {{"5", "07:00:00", "TX", "C"}});
    }
    // Pass conCartella as false when the arguments already hold their own --home, otherwise the
    // option would be given twice.
    Esito Esegui(QStringList argomenti, bool conCartella = true,
                 const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
    {
        if (conCartella)
            argomenti << "--home" << dir.percorso();
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(ZTR_REPORT_PATH, argomenti);
        Esito e;
        // After two minutes the run counts as failed and codice stays -1; the destructor of
        // QProcess kills a process that is still running.
        if (!p.waitForFinished(120000))
            return e;
        // exitCode() means something only after a normal exit, so a crash is turned into -1.
        e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        e.errori = QString::fromLocal8Bit(p.readAllStandardError());
        return e;
    }
    // Returns standard output alone. A script that fails yields empty or cut text, which fromJson
    // turns into an empty object, and the row count then fails the test.
    static QString Python(const QStringList &argomenti)
    {
        QProcess p;
        p.start("/usr/bin/python3", argomenti);
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(Report, OgniFormatoRiletto)
{
    const QStringList periodo{"--from", "31/12/2004", "--to", "01/01/2005"};
    // The workbooks are read back and compared by content, since exit status 0 alone does not show
    // that the right rows were written.
    for (const char *estensione : {"xls", "xlsx"}) {
        const QString file = dir.percorso(QString("eventi.") + estensione);
        const Esito e = Esegui(periodo + QStringList{"--output", file});
        ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
        const QJsonObject f =
            QJsonDocument::fromJson(Python({ZTR_SOURCE_DIR "/tests/events/leggi_foglio.py", file}).toUtf8()).object();
        // The settings file's language (French) names the sheet.
        EXPECT_EQ(f["fogli"].toArray()[0].toString(), "Evènements") << estensione;
        const QJsonArray righe = f["righe"].toArray();
        // The header and three events. This is an ASSERT because the lines below index rows 1 to
        // 3.
        ASSERT_EQ(righe.size(), 4) << estensione;
        // Rows follow date, then time: 31-12 at 08:00, 31-12 at 09:00, then 01-01 at 07:00. Column
        // 4 is CH DIS and column 5 the date, as in the CSV header further down.
        EXPECT_EQ(righe[1].toArray()[0].toString(), "Lefèvre");
        EXPECT_EQ(righe[2].toArray()[4].toString(), "X");
        EXPECT_EQ(righe[3].toArray()[5].toString(), "01-01-2005");
    }

    // Filters and language from the command line.
    const QString csv = dir.percorso("eventi.csv");
    // One event passes: "005" must match code 5, and lowercase "ac" channels A and C. User 6 fails
    // on both code and channel; the event of 01-01-2005 has the right code and channel C but falls
    // to the start time, 07:00 being before 07:30. --lang 2 overrides the French of the settings.
    ASSERT_EQ(Esegui(periodo + QStringList{"--code", "005", "--channels", "ac", "--start", "07:30:00", "--lang", "2",
                                           "--output", csv}).codice, 0);
    // The whole file is compared: the UTF-8 byte order mark, semicolons, CRLF line ends and empty
    // fields for the unset marks.
    EXPECT_EQ(test::Contenuto(csv), "\xEF\xBB\xBFUser Surname;User First name;Type;CH;CH DIS;Date;Time;ZTR DIS\r\n"
                                    "Lef\xC3\xA8vre;Zo\xC3\xAB;TX;A;;31-12-2004;08:00:00;\r\n");
    // Both filters select the same event, the one of user 6. Without --lang the header is French
    // again, so just the end of the file is compared.
    ASSERT_EQ(Esegui(periodo + QStringList{"--types", "DKS", "--event-type", "disabled", "--output", csv}).codice, 0);
    EXPECT_TRUE(test::Contenuto(csv).endsWith("Bianchi;;DKS;B;X;31-12-2004;09:00:00;\r\n"));
    // Two of the three events carry no X; with the header that makes three line ends.
    ASSERT_EQ(Esegui(periodo + QStringList{"--event-type", "enabled", "--output", csv}).codice, 0);
    EXPECT_EQ(test::Contenuto(csv).count("\r\n"), 3);

    // The listing as PDF.
    const QString pdf = dir.percorso("eventi.pdf");
    ASSERT_EQ(Esegui(periodo + QStringList{"--output", pdf}).codice, 0);
    QProcess t;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF.
    t.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(t.waitForFinished(60000));
    const QString testo = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(testo.contains("Lefèvre")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("01-01-2005"));
    // Titled like the program's own PDF of the listing.
    QProcess i;
    i.start("pdfinfo", {pdf});
    ASSERT_TRUE(i.waitForFinished(60000));
    const QString info = QString::fromUtf8(i.readAllStandardOutput());
    // The msg texts belong to the test's own process, so the language the child used has to be
    // loaded here before comparing.
    CaricaMessaggi(LinguaFrancese);
    // The title is escaped because it may hold characters special to a pattern; the closing line
    // end makes sure nothing follows it.
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +" + QRegularExpression::escape(msgEventSearch.toUpper()) + "\n")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator: +Ztr\n"))) << info.toStdString();
}

TEST_F(Report, DaCronUnaRigaSoltantoConIlNumeroGiusto)
{
    // As cron starts it: no session, no display, no platform chosen.
    QProcessEnvironment cron = QProcessEnvironment::systemEnvironment();
    // These would be inherited from the desktop or build session that runs the tests and would
    // hide a dependence on them.
    for (const char *v : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        cron.remove(v);
    const QString tmp = dir.percorso("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    // Temporary files go to a folder of their own that starts empty, so that whatever the runs
    // leave behind shows in the listing at the end.
    cron.insert("TMPDIR", tmp);
    const QString out = dir.percorso("x.csv");
    // The expected counts follow from the fixture: 1 for 01/01/2005, 2 for 31/12/2004, 3 for both.
    // A day without an archive gives 0 and still succeeds, and the widest range of four-digit
    // years must find the same three within the time limit.
    struct { const char *lingua, *da, *a; int eventi; } casi[] = {
        {"3", "01/01/2005", "01/01/2005", 1}, {"3", "31/12/2004", "01/01/2005", 3}, {"3", "02/01/2005", "02/01/2005", 0},
        {"2", "01/01/2005", "01/01/2005", 1}, {"2", "02/01/2005", "02/01/2005", 0}, {"4", "31/12/2004", "31/12/2004", 2},
        {"1", "01/01/2005", "01/01/2005", 1}, {"2", "01/01/0001", "31/12/9999", 3},
    };
    for (const auto &c : casi) {
        const Esito e = Esegui({"--lang", c.lingua, "--from", c.da, "--to", c.a, "--output", out}, true, cron);
        ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
        CaricaMessaggi(QString(c.lingua).toInt());
        // French counts no event as one; the other languages say "0 events".
        const bool uno = c.eventi == 1 || (c.eventi == 0 && QString(c.lingua) == "3");
        // Standard error is compared whole, so one extra line, such as a warning from Qt, fails
        // the case. The first arg() fills in the number, the second the path.
        EXPECT_EQ(e.errori, "ztr-report: " + (uno ? msgEventWrittenTo : msgEventsWrittenTo).arg(c.eventi).arg(out) + "\n");
    }
    // The runtime folder it made for Qt is gone with it.
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(Report, ArgomentiErratiECartellaIllegibile)
{
    const QString out = dir.percorso("x.csv");
    // Each row spoils one thing in the command line and gives a piece of text that the message
    // must contain, mostly the option or the format expected.
    struct { QStringList argomenti; const char *messaggio; } casi[] = {
        {{"--output", out, "--from", "1/1/2005"}, "DD/MM/YYYY"},
        {{"--output", out, "--from", "02/01/2005", "--to", "01/01/2005"}, "--from"},
        {{"--output", out, "--start", "25:00:00"}, "HH:MM:SS"},
        {{"--output", out, "--code", "12a"}, "--code"},
        {{"--output", out, "--types", "RX"}, "type"},
        {{"--output", out, "--channels", "AE"}, "channel"},
        {{"--output", out, "--event-type", "some"}, "--event-type"},
        {{"--output", out, "--lang", "5"}, "--lang"},
        {{"--output", dir.percorso("x.txt")}, ".xls"},
        {{}, "--output"},
        {{"--output", out, "--nonsense"}, "nonsense"},
    };
    for (const auto &c : casi) {
        const Esito e = Esegui(c.argomenti);
        // Status 2 is for a wrong command line, 1 for a run that could not be carried out and 3
        // for a listing written without some of its days. EXPECT lets the remaining rows run after
        // a failure.
        EXPECT_EQ(e.codice, 2) << c.argomenti.join(' ').toStdString();
        EXPECT_TRUE(e.errori.contains(c.messaggio)) << e.errori.toStdString();
    }
    // The rows share this output path, so one check after the loop shows that none of the refused
    // runs created it.
    EXPECT_FALSE(QFile::exists(out));
    // Not a program folder.
    const Esito e = Esegui({"--home", dir.percorso("Istruzioni"), "--output", out}, false);
    // The arguments are well formed here and the folder is at fault, hence 1 and not 2.
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.errori.contains("Istruzioni"));
    // An unreadable day: written, named, exit status 3.
    QFile rotto(PercorsoGiorno(Contesto{dir.percorso(), dir.password()}, "01-01-2005"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Plain x bytes are no readable database, yet the day's file exists, so this differs from a
    // day without events.
    rotto.write(QByteArray(3000, 'x'));
    rotto.close();
    const Esito s = Esegui({"--from", "31/12/2004", "--to", "01/01/2005", "--output", out});
    EXPECT_EQ(s.codice, 3);
    EXPECT_TRUE(s.errori.contains("01/01/2005"));
    // The header and the two events of 31-12-2004: the good day is still listed when the other
    // cannot be read.
    EXPECT_EQ(test::Contenuto(out).count("\r\n"), 3);
}

// A PDF and the central database are written by the complete tool beside
// the program: without it, the spreadsheets still come, a PDF is refused
// with the missing program's path and nothing is written.
TEST_F(Report, SenzaLoStrumentoCompletoSoloIFogli)
{
    // A copy alone in its own folder has no ztr-report-completo beside it, while the build folder
    // may have one.
    const QString solo = dir.percorso("solo/ztr-report");
    ASSERT_TRUE(QDir().mkpath(dir.percorso("solo")));
    ASSERT_TRUE(QFile::copy(ZTR_REPORT_PATH, solo));
    // The list ends with --output, so the first argument of each call to esegui below must be the
    // output file.
    const QStringList periodo{"--home", dir.percorso(), "--from", "31/12/2004", "--to", "01/01/2005", "--output"};
    const auto esegui = [&](const QStringList &argomenti) {
        QProcess p;
        p.start(solo, periodo + argomenti);
        Esito e;
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
            e.codice = p.exitCode();
        e.errori = QString::fromLocal8Bit(p.readAllStandardError());
        return e;
    };
    EXPECT_EQ(esegui({dir.percorso("x.xlsx")}).codice, 0);
    EXPECT_EQ(esegui({dir.percorso("x.csv")}).codice, 0);
    EXPECT_EQ(test::Contenuto(dir.percorso("x.csv")).count("\r\n"), 4);
    // Either condition needs the other program: the first by its format, the second by its source
    // although a CSV is asked for.
    for (const QStringList &a : {QStringList{dir.percorso("x.pdf")},
                                 QStringList{dir.percorso("y.csv"), "--source", "central", "--central", "service=x"}}) {
        const Esito e = esegui(a);
        EXPECT_EQ(e.codice, 1) << a.join(' ').toStdString();
        EXPECT_TRUE(e.errori.contains(dir.percorso("solo/ztr-report-completo"))) << e.errori.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.percorso("x.pdf")));
    EXPECT_FALSE(QFile::exists(dir.percorso("y.csv")));
    // An unknown source is a wrong argument, status 2, and is not reported as the absent program,
    // status 1.
    const Esito e = esegui({dir.percorso("y.csv"), "--source", "elsewhere"});
    EXPECT_EQ(e.codice, 2);
    EXPECT_TRUE(e.errori.contains("--source")) << e.errori.toStdString();
}

TEST_F(Report, XlsTroppoGrandeRifiutato)
{
    {
        // The inner block ends the test's own connection before ztr-report opens the same archive.
        Archivio db;
        ASSERT_TRUE(db.Apri(PercorsoGiorno(Contesto{dir.percorso(), dir.password()}, "31-12-2004"), dir.password()));
        // The 65,534 rows added here and the fixture's three make 65,537 events, more than the
        // 65,536 rows a .xls sheet can hold even before the header.
        ASSERT_TRUE(db.Esegui("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65534) "
                              "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, DataOrd) "
                              "SELECT '5', '31-12-2004', '10:00:00', 'TX', 'A', '20041231' FROM n"));
    }
    const QString xls = dir.percorso("troppo.xls");
    const Esito e = Esegui({"--from", "31/12/2004", "--to", "01/01/2005", "--output", xls});
    EXPECT_EQ(e.codice, 1);
    // The refusal must point to the format that can take the listing, and no partial .xls may
    // remain.
    EXPECT_TRUE(e.errori.contains(".xlsx")) << e.errori.toStdString();
    EXPECT_FALSE(QFile::exists(xls));
}

namespace {

// 20,000 events on 31-12-2004 besides the fixture's.
void MoltiEventi(const test::CartellaTemp &dir)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(PercorsoGiorno(Contesto{dir.percorso(), dir.password()}, "31-12-2004"), dir.password()));
    // The times run through the hour from 10:00:00 and start over after 3,600 rows: i = 3725 gives
    // 62 % 60 = 2 minutes and 5 seconds, 10:02:05. A limit of --end 10:20:00 thus keeps about a
    // third of the rows, some 7,200.
    ASSERT_TRUE(db.Esegui("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                          "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, DataOrd) "
                          "SELECT '5', '31-12-2004', printf('10:%02d:%02d', i / 60 % 60, i % 60), 'TX', 'A', "
                          "'20041231' FROM n"));
}

QByteArray VecchioContenuto(const QString &file)
{
    // The file is closed when f goes out of scope, so the old text is written out before the
    // caller starts a run.
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("il vecchio contenuto");
    return "il vecchio contenuto";
}

} // namespace

TEST_F(Report, UnaUscitaInterrottaLasciaIlVecchioFile)
{
    MoltiEventi(dir);
    const QStringList periodo{"--from", "31/12/2004", "--to", "01/01/2005", "--home", dir.percorso()};
    // The listing of fewer events: its pages take long to lay out.
    const struct { const char *estensione; QStringList filtri; } casi[] = {
        {"csv", {}}, {"xlsx", {}}, {"xls", {}}, {"pdf", {"--end", "10:20:00"}},
    };
    for (const auto &[estensione, filtri] : casi) {
        SCOPED_TRACE(estensione);
        // A whole run, timed: the kills below fall all over it.
        const QString intero = dir.percorso(QString("intero.") + estensione);
        QElapsedTimer t;
        t.start();
        // The folder is already in periodo, hence false. This run supplies both the time to spread
        // the kills over and the bytes to compare with.
        ASSERT_EQ(Esegui(periodo + filtri + QStringList{"--output", intero}, false).codice, 0);
        const qint64 durata = t.elapsed();
        const QByteArray atteso = test::Contenuto(intero);
        const QString file = dir.percorso(QString("uscita.") + estensione);
        int vecchi = 0;
        for (int i = 1; i <= 10; ++i) {
            const QByteArray vecchio = VecchioContenuto(file);
            QProcess p;
            p.start(ZTR_REPORT_PATH, periodo + filtri + QStringList{"--output", file});
            // The start must be confirmed first: processId() is 0 while there is no process, and
            // kill() with 0 would signal the test's own process group.
            ASSERT_TRUE(p.waitForStarted());
            // The ten kills fall at 1/11 to 10/11 of the measured time; for a run of 1,100 ms, at
            // 100, 200 and so on up to 1,000 ms.
            QThread::msleep(durata * i / 11);
            ::kill(pid_t(p.processId()), SIGKILL);
            // The file is read after the process is gone, when it can no longer change.
            p.waitForFinished();
            // Either the old file or a whole new one: the same bytes, or for a
            // workbook and a PDF (their own timestamps may differ) the same
            // start and their end record.
            const QByteArray c = test::Contenuto(file);
            // The looser comparison needs an end mark: %%EOF for a PDF, or the zip end record,
            // which takes the last 22 bytes when the archive has no comment. A CSV or .xls has
            // neither and must match byte for byte.
            const bool intero = c == atteso
                || (c.left(64) == atteso.left(64) && qAbs(c.size() - atteso.size()) < 64
                    && (c.endsWith("%%EOF\n") || c.mid(c.size() - 22, 4) == "PK\x05\x06"));
            if (c == vecchio)
                ++vecchi;
            else
                EXPECT_TRUE(intero) << "kill " << i << ": " << c.size() << " bytes of " << atteso.size();
        }
        // Some kills came before the end, some may not.
        EXPECT_GT(vecchi, 0);
        // A killed run cannot tidy up after itself; the wide pattern, hidden names included, also
        // removes temporary files named after the output.
        for (const QString &f : QDir(dir.percorso()).entryList({"*uscita*"}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.percorso(f));
    }
}

TEST_F(Report, DiscoPienoDettoDalSistema)
{
    // A small disk of its own for the output, in a namespace of the test; the
    // texts in English, as the C library gives them here.
    if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
        GTEST_SKIP() << "no user namespaces here";
    MoltiEventi(dir);
    const QString piccolo = dir.percorso("piccolo");
    ASSERT_TRUE(QDir().mkpath(piccolo));
    // $1 is the mount folder, $2 the file name, $3 the program and $4 the program folder. The
    // status is saved in rc before cat and ls replace it. What they find is written under $4
    // because the test cannot see inside the mount. Status 100 is kept for a failed mount.
    const char script[] =
        "mount -t tmpfs -o size=64k none \"$1\" || exit 100\n"
        "printf 'il vecchio contenuto' > \"$1/$2\"\n"
        "\"$3\" --home \"$4\" --lang 2 --from 31/12/2004 --to 01/01/2005 --output \"$1/$2\"\n"
        "rc=$?\n"
        "cat \"$1/$2\" > \"$4/resto\"; ls -A \"$1\" > \"$4/elenco\"\n"
        "exit $rc\n";
    for (const char *nome : {"x.csv", "x.xlsx", "x.xls", "x.pdf"}) {
        SCOPED_TRACE(nome);
        QProcess p;
        // The second "sh" becomes $0 of the script, so that piccolo arrives as $1.
        p.start("unshare", {"-rm", "sh", "-c", script, "sh", piccolo, nome, ZTR_REPORT_PATH, dir.percorso()});
        ASSERT_TRUE(p.waitForFinished(120000));
        if (p.exitCode() == 100)
            GTEST_SKIP() << "no tmpfs in a user namespace here";
        EXPECT_EQ(p.exitCode(), 1);
        const QString errori = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(errori.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << errori.toStdString();
        // The old text is intact, so the output was not truncated before the new content was
        // complete.
        EXPECT_EQ(dir.leggi("resto"), "il vecchio contenuto");
        // ls -A shows hidden names too: a partial temporary file left on the full disk would
        // appear here.
        EXPECT_EQ(dir.leggi("elenco"), QString(nome) + "\n");
    }
}

TEST_F(Report, NienteScrivibileDagliAltri)
{
    // Under an open umask, as a scheduled job may run.
    const auto esegui = [](const QString &programma, const QStringList &argomenti) {
        QProcess p;
        // The modifier runs in the child between fork and exec, so the test's own umask stays as
        // it was. With a mask of 0, a file created with mode 0666 would really be writable by
        // everyone.
        p.setChildProcessModifier([] { ::umask(0); });
        p.start(programma, argomenti);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const auto scrivibile = [](const QString &f) { return bool(QFile::permissions(f) & QFile::WriteOther); };
    for (const char *estensione : {"csv", "xlsx", "xls", "pdf"}) {
        const QString file = dir.percorso(QString("eventi.") + estensione);
        ASSERT_EQ(esegui(ZTR_REPORT_PATH, {"--from", "31/12/2004", "--to", "01/01/2005", "--home", dir.percorso(),
                                          "--output", file}), 0);
        EXPECT_FALSE(scrivibile(file)) << estensione;
        // Other users must still be able to read the listing, so closing it to its owner would
        // fail as well.
        EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOther) << estensione;
    }
    // The installation step: a new Archivi folder is the owner's alone.
    const QString archivi = dir.percorso("nuova/Archivi");
    ASSERT_EQ(esegui(ZTR_MODELLI_PATH, {archivi}), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(archivi).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds; the rest must be exactly 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QStringList fatti = QDir(archivi).entryList(QDir::Files);
    // A file known to be installed shows that the folder was filled; on an empty list the loop
    // below would check nothing.
    EXPECT_TRUE(fatti.contains("Chiave.stp"));
    for (const QString &f : fatti)
        EXPECT_FALSE(scrivibile(archivi + "/" + f)) << f.toStdString();
    EXPECT_FALSE(scrivibile(dir.percorso("nuova")));
}

// The libraries the loader maps before ztr-report runs: the .xls writer's
// compound-file library (and its object system) is opened only when a .xls is written.
TEST(ReportAvvio, LaLibreriaDegliXlsNonECaricataAllAvvio)
{
    QProcess p;
    // The dynamic section is read without running the program; its NEEDED entries are the
    // libraries the executable itself asks for at start.
    p.start("readelf", {"-d", "-W", ZTR_REPORT_PATH});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList necessarie;
    // From a line such as "(NEEDED) Shared library: [libQt6Core.so.6]" the group captures the name
    // between the brackets.
    const QRegularExpression necessaria(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (auto it = necessaria.globalMatch(QString::fromLocal8Bit(p.readAllStandardOutput())); it.hasNext();)
        necessarie << it.next().captured(1);
    // A library certain to be there proves that the output was parsed; otherwise an empty list
    // would pass the checks below.
    ASSERT_TRUE(necessarie.contains("libQt6Core.so.6")) << necessarie.join(' ').toStdString();
    // Comparing prefixes keeps the check independent of the version number at the end of each
    // name.
    for (const QString &l : necessarie)
        EXPECT_FALSE(l.startsWith("libgsf") || l.startsWith("libgobject") || l.startsWith("libglib")
                     || l.startsWith("libgio"))
            << l.toStdString();
}
