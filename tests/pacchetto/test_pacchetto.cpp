// The Debian package as a user meets it: unpacked into a scratch root, the
// launcher lays out a program folder per user and starts the program on it.
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

// Unpacks the newest built package once for the whole suite and runs its launcher as separate
// users, whose homes are temporary folders. Esegui runs a command to its end and returns exit code
// and output together; the fixture supplies the unpacked tree and a user's environment. The tests
// go from the package's contents and metadata to the folder laid out at a first start, a scheduled
// export, and finally the running program storing an event. A launcher run with --impostazioni
// comes before anything that needs the user's folder.
struct Esito {
    int codice = -1;
    QString uscita;
};

// Blocks until the command ends or ms milliseconds pass. A command that crashes, or is killed
// after the timeout, gives -1, because its exit status is then not NormalExit.
Esito Esegui(const QString &programma, const QStringList &argomenti,
             const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment(),
             int ms = 120000)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    // Error output is merged in, so that uscita can serve as the message of a failed check.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    if (!p.waitForFinished(ms)) {
        p.kill();
        // A second wait after the kill, so that the exit status and the remaining output are
        // settled before they are read.
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll())};
}

// The package the build made, unpacked into a scratch root.
class Pacchetto : public ::testing::Test {
protected:
    // Runs once, as unpacking for every test would be slow work for the same tree. A problem is
    // kept in errore_ and reported by SetUp, so each test fails with the cause instead of running
    // on a tree that is not there.
    static void SetUpTestSuite()
    {
        cartella_ = new QTemporaryDir;
        // QDir::Time sorts the newest first, so first() below takes the latest build when several
        // packages lie in the folder.
        const QFileInfoList pacchetti = QDir(QStringLiteral(ZTR_PACCHETTO_DIR))
            .entryInfoList({QStringLiteral("ztr_*.deb")}, QDir::Files, QDir::Time);
        if (pacchetti.isEmpty()) {
            errore_ = QStringLiteral("no package in " ZTR_PACCHETTO_DIR);
            return;
        }
        deb_ = pacchetti.first().absoluteFilePath();
        const Esito x = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, radice()});
        if (x.codice != 0)
            errore_ = x.uscita;
        // The installed tree is not the users' to write.
        Esegui(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), radice() + "/opt"});
    }
    static void TearDownTestSuite()
    {
        // Entries cannot be removed from a directory without write permission, so it is given back
        // before the temporary folder deletes itself.
        Esegui(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), radice()});
        delete cartella_;
    }
    void SetUp() override { ASSERT_TRUE(errore_.isEmpty()) << errore_.toStdString(); }

    static QString radice() { return cartella_->filePath(QStringLiteral("radice")); }
    static QString lanciatore() { return radice() + "/usr/bin/ztr"; }

    // The environment of a user whose home is casa.
    static QProcessEnvironment Utente(const QString &casa)
    {
        // Starts from the caller's environment but removes the two variables that could send the
        // launcher to another folder. The data then belongs under casa/.local/share, the default
        // when XDG_DATA_HOME is unset. The offscreen platform lets the program run without a
        // display.
        QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
        a.insert(QStringLiteral("HOME"), casa);
        a.remove(QStringLiteral("XDG_DATA_HOME"));
        a.remove(QStringLiteral("ZTR_CARTELLA"));
        a.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return a;
    }

    // Shared by the tests of the suite. The folder is a pointer so that TearDownTestSuite can
    // delete it after restoring the permissions, not at program exit.
    static inline QTemporaryDir *cartella_ = nullptr;
    static inline QString deb_, errore_;
};

TEST_F(Pacchetto, PortaProgrammaSimulatoreLanciatoreEVoceDiMenu)
{
    const Esito e = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    // Each path is searched with the newline that ends its line in the listing. Without it
    // "./opt/ztr/ztr" would also be found inside "./opt/ztr/ztr-sim". A symbolic link is listed
    // with its target after the name, so the links are checked separately below.
    for (const char *f : {"./opt/ztr/ztr", "./opt/ztr/ztr-sim", "./opt/ztr/ztr-modelli", "./opt/ztr/ztr-report",
                          "./opt/ztr/ztr-report-completo",
                          "./opt/ztr/Istruzioni/guida1.pdf", "./opt/ztr/Immagini/Ztr.bmp",
                          "./usr/bin/ztr", "./usr/share/applications/ztr.desktop",
                          "./usr/share/icons/hicolor/scalable/apps/ztr.svg",
                          "./usr/share/doc/ztr/copyright", "./usr/share/doc/ztr/changelog.gz",
                          "./usr/share/man/man1/ztr.1.gz", "./usr/share/man/man1/ztr-report.1.gz",
                          "./usr/share/man/man1/ztr-sim.1.gz",
                          "./usr/share/metainfo/org.ztr_project.ztr.metainfo.xml"})
        EXPECT_TRUE(e.uscita.contains(QLatin1String(f) + QLatin1Char('\n'))) << f;
    // Every installation draws its own archive password.
    EXPECT_FALSE(e.uscita.contains(QLatin1String("Chiave.stp")));
    // No archives are shipped either; the launcher's first run puts them in the user's own folder.
    EXPECT_FALSE(e.uscita.contains(QLatin1String(".orv")));

    const QString voce = test::Contenuto(radice() + "/usr/share/applications/ztr.desktop");
    // The newlines on both sides make this match the whole line, so a longer command would fail.
    EXPECT_TRUE(voce.contains(QLatin1String("\nExec=ztr\n")));
    EXPECT_TRUE(voce.contains(QLatin1String("\nIcon=ztr\n")));
    const Esito info = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Depends")});
    // Names are matched as parts of the field, so "libgsf-1-" accepts whatever suffix follows it.
    for (const char *p : {"libsqlcipher", "libgsf-1-", "qt6-translations-l10n", "fonts-liberation"})
        EXPECT_TRUE(info.uscita.contains(QLatin1String(p))) << p << ": " << info.uscita.toStdString();
    const Esito curatore = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Maintainer")});
    EXPECT_FALSE(curatore.uscita.contains(QLatin1String("localhost"))) << curatore.uscita.toStdString();
    // isSymLink looks at the link itself, so the check does not depend on the target being found
    // from the scratch root.
    for (const char *comando : {"/usr/bin/ztr-report", "/usr/bin/ztr-sim"})
        EXPECT_TRUE(QFileInfo(radice() + QLatin1String(comando)).isSymLink()) << comando;
}

// What Debian's own checkers say of the package, its metadata and its menu entry.
TEST_F(Pacchetto, LintianAppstreamEVoceDiMenuSenzaErrori)
{
    // Each row is a program and its arguments; all must exit with 0 and print no error line.
    const struct {
        const char *programma;
        QStringList argomenti;
    } controlli[] = {
        {"lintian", {QStringLiteral("--fail-on"), QStringLiteral("error"), deb_}},
        {"appstreamcli", {QStringLiteral("validate"), QStringLiteral("--no-net"),
                          radice() + "/usr/share/metainfo/org.ztr_project.ztr.metainfo.xml"}},
        {"desktop-file-validate", {radice() + "/usr/share/applications/ztr.desktop"}},
    };
    for (const auto &c : controlli) {
        const QString programma = QStandardPaths::findExecutable(QLatin1String(c.programma));
        // A checker that is not installed fails the test instead of skipping it.
        ASSERT_FALSE(programma.isEmpty()) << c.programma << " is not installed (install/deps.sh)";
        const Esito e = Esegui(programma, c.argomenti);
        EXPECT_EQ(e.codice, 0) << c.programma << ": " << e.uscita.toStdString();
        // MultilineOption lets ^ match at the start of each output line, not only at the start of
        // the text.
        EXPECT_FALSE(e.uscita.contains(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)))
            << e.uscita.toStdString();
    }
    // Each manual page reads as one (its name line is there).
    for (const char *pagina : {"ztr", "ztr-report", "ztr-sim"}) {
        // With sh -c the first argument after the script becomes $0, so the path reaches zcat
        // without being pasted into the script. grep -A1 also prints the line after the heading,
        // which holds the page's name.
        const Esito m = Esegui(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | grep -A1 '^.SH NAME'"),
                                                      radice() + "/usr/share/man/man1/" + pagina + ".1.gz"});
        // Manual page sources write the dash after the name as "\-", so the text looked for is,
        // for example, "ztr \- ".
        EXPECT_TRUE(m.uscita.contains(QLatin1String(pagina) + QLatin1String(" \\- "))) << pagina << m.uscita.toStdString();
    }
}

// The README's crontab line, run as cron runs it (sh, a bare environment,
// no display), finds ztr-report on the PATH and the user's own archives.
TEST_F(Pacchetto, LaRigaCronDelReadmeFunzionaComeScritta)
{
    const QString readme = QString::fromUtf8(test::Contenuto(QStringLiteral(ZTR_SOURCE_DIR "/README.md")));
    // The schedule means 02:00 on the first day of each month. The four leading spaces are the
    // README's indentation, and the group captures the command alone, without the schedule.
    const QRegularExpressionMatch riga = QRegularExpression(QStringLiteral("^    0 2 1 \\* \\* (ztr-report .*)$"),
                                                            QRegularExpression::MultilineOption).match(readme);
    ASSERT_TRUE(riga.hasMatch()) << "no crontab line in the README";
    QTemporaryDir casa;
    // This run lays out the user's folder, with its settings, archive password and templates,
    // which the steps below rely on.
    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(casa.path())).codice, 0);
    const QString cartella = casa.filePath(QStringLiteral(".local/share/ztr"));
    // The user has run the program: it made the registry from its template.
    ASSERT_TRUE(QFile::copy(cartella + "/Archivi/Anagraficoorg.orv", cartella + "/Archivi/Anagrafico.orv"));
    // One event without an explicit type and one marked DKS, on the same day. The export must
    // contain 08:30:00 and leave out 08:31:00, which shows that it filters by type and does not
    // copy the whole day.
    test::CreaGiorno(cartella, LeggiPasswordArchivi(cartella + "/Archivi"), QStringLiteral("15-03-2024"),
                     {{QStringLiteral("4711"), QStringLiteral("08:30:00")},
                      {QStringLiteral("4712"), QStringLiteral("08:31:00"), QStringLiteral("DKS")}});
    // The sheet is expected in this folder, so it is made beforehand, as the user would.
    ASSERT_TRUE(QDir(casa.path()).mkdir(QStringLiteral("paghe")));

    // Built from nothing instead of from the system environment, so that no display, Qt or program
    // variable of the test run can help the command.
    QProcessEnvironment cron;
    cron.insert(QStringLiteral("HOME"), casa.path());
    cron.insert(QStringLiteral("LOGNAME"), QStringLiteral("anna"));
    cron.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    // The package's own bin folder comes first, so ztr-report is found there by name, as it would
    // be after an installation.
    cron.insert(QStringLiteral("PATH"), radice() + QStringLiteral("/usr/bin:/usr/bin:/bin"));
    const Esito e = Esegui(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), riga.captured(1)}, cron);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    const QString foglio = casa.filePath(QStringLiteral("paghe/marzo.xlsx"));
    ASSERT_TRUE(QFile::exists(foglio)) << e.uscita.toStdString();
    // Prints the value of each cell as a Python list. Text appears in quotes, so finding
    // '08:30:00' with its quotes also shows that the time was written as text.
    const Esito codici = Esegui(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
        QStringLiteral("import openpyxl,sys; print([c.value for r in openpyxl.load_workbook(sys.argv[1]).active for c in r])"),
        foglio});
    EXPECT_TRUE(codici.uscita.contains(QLatin1String("'08:30:00'"))) << codici.uscita.toStdString();
    EXPECT_FALSE(codici.uscita.contains(QLatin1String("'08:31:00'"))) << "a DKS event in a TX export";
    // The export may leave nothing else in the home, hidden entries included. The list is in name
    // order, which puts .local before paghe.
    EXPECT_EQ(QDir(casa.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral(".local"), QStringLiteral("paghe")}));
}

TEST_F(Pacchetto, OgniUtenteHaLaSuaCartellaCheNonVieneToccataDopo)
{
    QTemporaryDir anna, bruno;
    const QString cartella = anna.filePath(QStringLiteral(".local/share/ztr"));
    const Esito e = Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(anna.path()));
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    ASSERT_TRUE(QFile::exists(cartella + "/Impost.stp"));
    // The expected templates come from the program's own list, so a template added there is
    // checked here as well.
    for (const QString &m : NomiModelli())
        EXPECT_TRUE(QFile::exists(cartella + "/Archivi/" + m)) << m.toStdString();
    EXPECT_TRUE(QFile::exists(cartella + "/Istruzioni/guida2.pdf"));
    EXPECT_TRUE(QFile::exists(cartella + "/Immagini/Led_V.bmp"));
    const QFileDevice::Permissions altri = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any bit left after the mask gives access to someone other than the owner: mode 0600 passes,
    // while 0640 fails on the group's read bit.
    EXPECT_FALSE(QFileInfo(cartella + "/Archivi/Chiave.stp").permissions() & altri);
    EXPECT_FALSE(QFileInfo(cartella).permissions() & altri);
    const QString password = LeggiPasswordArchivi(cartella + "/Archivi");
    ASSERT_FALSE(password.isEmpty());
    EXPECT_EQ(QDir(anna.filePath(QStringLiteral(".local/share"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("ztr")});   // nothing left of the layout

    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(bruno.path())).codice, 0);
    // Two first starts must draw different passwords, otherwise one user's key would open the
    // other's archives.
    EXPECT_NE(LeggiPasswordArchivi(bruno.filePath(QStringLiteral(".local/share/ztr/Archivi"))), password);

    // A later start (an upgrade, say) keeps what the folder holds.
    QFile impost(cartella + "/Impost.stp");
    // Two changes tell a kept folder from one laid out again: a line added to the settings and a
    // template removed. After the next start the line must still be there and the template must
    // still be missing.
    ASSERT_TRUE(impost.open(QIODevice::WriteOnly | QIODevice::Append));
    impost.write("COM7=/dev/ttyUSB3\r\n");
    impost.close();
    QFile::remove(cartella + "/Archivi/Eventitmp.orv");
    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(anna.path())).codice, 0);
    EXPECT_EQ(LeggiPasswordArchivi(cartella + "/Archivi"), password);
    EXPECT_TRUE(test::Contenuto(cartella + "/Impost.stp").contains("COM7=/dev/ttyUSB3"));
    EXPECT_FALSE(QFile::exists(cartella + "/Archivi/Eventitmp.orv"));
}

TEST_F(Pacchetto, IlProgrammaAvviatoDalLanciatoreRegistraUnEvento)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    QTemporaryDir casa;
    const QString cartella = casa.filePath(QStringLiteral(".local/share/ztr"));
    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(casa.path())).codice, 0);
    QFile impost(cartella + "/Impost.stp");
    // Truncate replaces the settings from the layout, so the program starts with these lines
    // alone. COM=1 selects the port, and the COM1 line leads it to the simulator.
    ASSERT_TRUE(impost.open(QIODevice::WriteOnly | QIODevice::Truncate));
    impost.write("COM=1\r\nLINGUA=2\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\nCOM1=" + sim.dispositivo().toLocal8Bit() + "\r\n");
    impost.close();

    const QString password = LeggiPasswordArchivi(cartella + "/Archivi");
    {
        ASSERT_TRUE(QFile::copy(cartella + "/Archivi/Anagraficoorg.orv", cartella + "/Archivi/Anagrafico.orv"));
        // The archive and its recordset live in this block, so both are closed before the program
        // starts and opens the same file. The recordset is declared second and therefore goes
        // first.
        Archivio db;
        ASSERT_TRUE(db.Apri(cartella + "/Archivi/Anagrafico.orv", password));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
        rs.Aggiungi();
        // The same code is sent through the simulator further down and looked for among the stored
        // events.
        rs.Imposta("Codice", QStringLiteral("4711"));
        rs.Imposta("Tipo", QStringLiteral("TX"));
        rs.Imposta("Cognome", QStringLiteral("Rossi"));
        ASSERT_TRUE(rs.Aggiorna());
    }

    QProcess ztr;
    ztr.setProcessEnvironment(Utente(casa.path()));
    // Output goes straight to the test's own, so nobody has to read it while the program runs.
    ztr.setProcessChannelMode(QProcess::ForwardedChannels);
    ztr.start(lanciatore(), {});
    ASSERT_TRUE(ztr.waitForStarted());
    // The event can be sent only once the program has spoken to the interface; 30 seconds leave
    // room for a slow start.
    ASSERT_TRUE(sim.attendi(QStringLiteral("IC"), 30000)) << "the program did not identify the interface";

    // Collects the codes stored so far, opening the files afresh at each call because the program
    // is writing them meanwhile. Tomorrow's file is read too, in case midnight passes during the
    // test.
    auto eventi = [&] {
        QStringList codici;
        for (const QDate &d : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
            const QString file = cartella + "/Archivi/Eventi_" + d.toString(QStringLiteral("dd-MM-yyyy")) + ".orv";
            Archivio db;
            Recordset rs;
            // A day without a file, or one that cannot be opened at this moment, adds nothing; the
            // caller asks again until its time is up.
            if (!QFile::exists(file) || !db.Apri(file, password)
                || !rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot))
                continue;
            for (; !rs.FineSet(); rs.VaiAlSuccessivo())
                codici << rs.Campo("Codice");
        }
        return codici;
    };
    // Lines sent until one is stored: the first may come while the program
    // still finishes its start.
    bool registrato = false;
    // At most 20 lines with 1.5 seconds for each, about 30 seconds in all. The loop ends early
    // once an event is stored or the program is no longer running.
    for (int i = 0; i < 20 && !registrato && ztr.state() == QProcess::Running; ++i) {
        sim.comando(QStringLiteral("R A 4711 X ."));
        registrato = QTest::qWaitFor([&] { return eventi().contains(QStringLiteral("4711")); }, 1500);
    }
    // The program is stopped before the result is checked, so a failure does not leave it running.
    // It gets 10 seconds to close by itself and is killed after that.
    ztr.terminate();
    if (!ztr.waitForFinished(10000))
        ztr.kill();
    EXPECT_TRUE(registrato);
}

} // namespace
