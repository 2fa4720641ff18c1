// A listing sent to a real CUPS queue: a print service of the test's own
// (started and stopped by its process id) with one queue whose backend keeps
// each job as a file. Skipped where CUPS is not installed.
#include "lang/messaggi.h"
#include "events/listini.h"
#include "print/stampa.h"
#include "print/stampanti.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace ztr;

namespace {

const QString Coda = QStringLiteral("ZtrProva");

// One print service is shared by the whole suite through the static members. When a prerequisite
// is missing both pointers stay null, which the test takes as its cue to skip.
class Cups : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd")) || QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()
            || geteuid() != 0)
            return;
        dir = new QTemporaryDir();
        const QString d = dir->path();
        QDir radice(d);
        for (const char *c : {"spool", "tmp", "cache", "state", "out", "bin/backend"})
            radice.mkpath(QString::fromLatin1(c));
        // Qt keeps one hex digit each for owner, user, group and other, so 0x7777 opens these
        // directories to all accounts. CUPS normally runs a backend under an unprivileged account,
        // which must still be able to write the job into out.
        for (const char *c : {"out", "tmp"})
            QFile::setPermissions(d + QLatin1Char('/') + QString::fromLatin1(c), QFileDevice::Permissions(0x7777));
        // ServerBin points at this private bin directory, so the installed helpers have to be
        // linked into it. The backend directory is not linked, which leaves salva as the only
        // backend.
        for (const char *c : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(c), d + QStringLiteral("/bin/") + QString::fromLatin1(c));
        // CUPS runs a backend without arguments to list its devices; for a job $1 is the job id
        // and $6 the file, absent when the data comes on standard input. Renaming only after cat
        // succeeds means a lavoro-*.pdf name never shows a half-written job.
        Scrivi(d + QStringLiteral("/bin/backend/salva"),
               QStringLiteral("#!/bin/sh\n"
                              "if [ $# -eq 0 ]; then echo 'direct salva \"Unknown\" \"Salva\"'; exit 0; fi\n"
                              "cat \"${6:-/dev/stdin}\" > %1/out/lavoro.tmp && mv %1/out/lavoro.tmp %1/out/lavoro-$1.pdf\n").arg(d));
        QFile::setPermissions(d + QStringLiteral("/bin/backend/salva"), QFileDevice::Permissions(0x7555));
        // The service listens only on a socket inside the temporary directory, so it takes no
        // network port from a CUPS already running. The policy asks for no authentication, so
        // lpadmin is not stopped by a password prompt.
        Scrivi(d + QStringLiteral("/cupsd.conf"),
               QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(d));
        Scrivi(d + QStringLiteral("/cups-files.conf"),
               QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                              "PageLog %1/page_log\nServerBin %1/bin\nDataDir /usr/share/cups\n").arg(d));
        // Must be set before lpadmin runs and before the test opens its QPrinter: both find the
        // server through this variable, lpadmin by inheriting the environment.
        qputenv("CUPS_SERVER", (d + QStringLiteral("/cups.sock")).toLocal8Bit());
        cupsd = new QProcess();
        // With -f the service stays in the foreground, so the process held here is the service
        // itself and terminate reaches it.
        cupsd->start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                      QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        cupsd->waitForStarted(10000);
        // A started process is not yet listening; wait for its socket for at most 200 x 50 ms = 10
        // s.
        for (int i = 0; i < 200 && !QFile::exists(d + QStringLiteral("/cups.sock")); ++i)
            QThread::msleep(50);
        // Placed after -p, -E enables the queue and makes it accept jobs. The raw model applies no
        // filters, so the backend receives the data as it was sent.
        QProcess::execute(QStringLiteral("lpadmin"),
                          {QStringLiteral("-p"), Coda, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("salva:/"), QStringLiteral("-m"), QStringLiteral("raw")});
    }
    static void TearDownTestSuite()
    {
        // Teardown also runs after an early return from setup, when there is no service to stop.
        // The queue is removed first because lpadmin needs the service alive.
        if (cupsd) {
            QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Coda});
            cupsd->terminate();   // this test's own print service, by its process id
            if (!cupsd->waitForFinished(10000))
                cupsd->kill();
            cupsd->waitForFinished(5000);
            delete cupsd;
            cupsd = nullptr;
        }
        // Deleting the object removes the directory tree, so it waits until the service that
        // writes there has ended.
        delete dir;
        dir = nullptr;
    }
    static void Scrivi(const QString &file, const QString &testo)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(testo.toUtf8());
    }
    static inline QTemporaryDir *dir = nullptr;
    static inline QProcess *cupsd = nullptr;
};

TEST_F(Cups, IlListinoArrivaAllaCoda)
{
    // The state check also catches a service that failed to start or has already exited.
    if (!cupsd || cupsd->state() != QProcess::Running)
        GTEST_SKIP() << "CUPS not installed, or not started (needs root)";
    ASSERT_TRUE(ElencoStampanti().contains(Coda));
    EXPECT_GE(IndiceStampanteCorrente(Coda), 0);
    CaricaMessaggi(LinguaInglese);
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(Coda);
    ASSERT_TRUE(p.isValid());
    QString errore;
    ASSERT_TRUE(StampaListino(&p, ListinoEventiOdierni,
                              {{QStringLiteral("1"), QStringLiteral("TX"), QStringLiteral("Rossi")}}, &errore))
        << errore.toStdString();
    const QString out = dir->path() + QStringLiteral("/out");
    QStringList lavori;
    // Delivery is asynchronous: poll for up to 600 x 50 ms = 30 s.
    for (int i = 0; i < 600 && lavori.isEmpty(); ++i) {
        QThread::msleep(50);
        lavori = QDir(out).entryList({QStringLiteral("lavoro-*.pdf")});
    }
    ASSERT_EQ(lavori.size(), 1);
    // Without pdftotext the test ends here, having checked delivery but not content.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {out + QLatin1Char('/') + lavori[0], QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(60000));
    const QString testo = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(testo.contains(QStringLiteral("LAST EVENTS")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Rossi")));
}

} // namespace
