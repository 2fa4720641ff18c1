// The program killed (SIGKILL) while events arrive back to back: the day
// archive it leaves passes its integrity check, opens in the stock shell and
// holds, in order and without gaps, every event seen committed before the kill.
// The same after an outside program has read today's archive while the
// program and its view of today's events hold it.
#include <gtest/gtest.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sqlcipher/sqlite3.h>

using namespace ztr;

#if defined(ZTR_SIM_PATH) && defined(ZTR_PATH)
namespace {

// Both the users in the registry and the lines sent. It must stay well above the 200 events
// awaited before the kill, or the last line could arrive first and the test would no longer
// interrupt anything.
constexpr int Utenti = 3000;

// Seven digits for every index used here, from 1000000 to 1002999, so the code of an event tells
// which line of the script produced it.
QString Codice(int i)
{
    return QString::number(1000000 + i);
}

// Opens a connection of its own on each call, so it sees only what the program has committed. An
// archive that cannot be opened yet counts as 0, which lets callers poll before the file exists.
qint64 Conta(const QString &archivio, const QString &password)
{
    Archivio db;
    if (!db.Apri(archivio, password))
        return 0;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.Connessione(), "SELECT count(*) FROM Eventi", -1, &st, nullptr);
    // If the statement could not be prepared, st is still null: the step then does not return a
    // row, the count is 0 and finalizing null does nothing.
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
}

QString Oggi(const test::CartellaTemp &dir)
{
    return dir.percorso("Archivi/Eventi_" + QDate::currentDate().toString("dd-MM-yyyy") + ".orv");
}

// Waits until the archive holds n events; the number last seen.
qint64 AttendiEventi(const QString &archivio, const QString &password, qint64 n, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    qint64 visti = 0;
    // Counts before looking at the time, so at least one reading is made. On timeout the result is
    // below n and the caller's comparison fails with the number reached.
    while ((visti = Conta(archivio, password)) < n && t.elapsed() < ms)
        QThread::msleep(50);
    return visti;
}

// The files below cartella that the process holds open although they are gone.
QStringList Cancellati(qint64 pid, const QString &cartella)
{
    QStringList r;
    const QDir fd(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed because a link whose target has been removed is otherwise left out of
    // the list, and those are the ones sought.
    for (const QString &n : fd.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString destinazione = QFile::symLinkTarget(fd.filePath(n));
        // Linux appends " (deleted)" to the link target once the file has no name left in its
        // folder.
        if (destinazione.startsWith(cartella) && destinazione.endsWith(" (deleted)"))
            r << destinazione;
    }
    return r;
}

} // namespace

// Three events are stored, the shell reads and closes the archive, then three more arrive. If the
// shell's closing had removed a file the program still writes to, the later events would go where
// no new connection finds them.
TEST(Arresto, UnLettoreEsternoNonFaPerdereEventiAlProgrammaCheTieneLArchivio)
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    test::CartellaTemp dir;
    dir.impostazioni({"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1", "COM1=" + sim.dispositivo()});
    ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"),
                                                 dir.percorso("Archivi/Anagrafico.orv"), dir.password(),
                                                 {{"11", "TX", "", ""}, {"12", "TX", "", ""}}));
    QProcess ztr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program run its windows without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ztr.setProcessEnvironment(env);
    ztr.setProcessChannelMode(QProcess::ForwardedChannels);
    // Today's events view holds a second connection to today's archive.
    ztr.start(ZTR_PATH, {"--home", dir.percorso(), "--eventi-odierni"});
    ASSERT_TRUE(ztr.waitForStarted(10000));
    ASSERT_TRUE(sim.attendi("IC", 30000));
    QElapsedTimer t;
    t.start();
    // The appearance of this file is taken as the sign that the view is opening; the short sleep
    // after it leaves time for the opening to end.
    while (!QFile::exists(dir.percorso("Archivi/AnaCon2.orv")) && t.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(dir.percorso("Archivi/AnaCon2.orv"))) << "the view did not open";
    QThread::msleep(300);

    const QString giorno = Oggi(dir);
    for (const char *c : {"11", "12", "11"})
        sim.comando(QStringLiteral("R A %1 X .").arg(c));
    ASSERT_EQ(AttendiEventi(giorno, dir.password(), 3), 3);
    // The stock shell opens the archive, reads it and closes it.
    QProcess p;
    p.start(shell, {giorno});
    // The key must be given before the first read of an encrypted archive.
    p.write(QString("PRAGMA key='%1';\nSELECT count(*) FROM Eventi;\n").arg(dir.password()).toUtf8());
    // End of input makes the shell leave; without it the wait below would run into its timeout.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "3");

    for (const char *c : {"12", "11", "12"})
        sim.comando(QStringLiteral("R A %1 X .").arg(c));
    EXPECT_EQ(AttendiEventi(giorno, dir.password(), 6), 6);
    // Must run before the kill, since the entries under /proc vanish with the process. Joining the
    // names into one text makes a failure print them.
    EXPECT_EQ(Cancellati(ztr.processId(), dir.percorso()).join(" ").toStdString(), "");
    ztr.kill();
    ASSERT_TRUE(ztr.waitForFinished(10000));
    // Counted again with the program gone, so the six events must be in files that can still be
    // reached by name.
    EXPECT_EQ(Conta(giorno, dir.password()), 6);
}

// SIGTERM ends the program as its own end does: status 0, every event in
// today's archive, back in its plain journal with nothing beside it.
TEST(Arresto, SigtermChiudeComeLaFineDelProgramma)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    test::CartellaTemp dir;
    dir.impostazioni({"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1", "COM1=" + sim.dispositivo()});
    ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"),
                                                 dir.percorso("Archivi/Anagrafico.orv"), dir.password(),
                                                 {{"11", "TX", "", ""}}));
    QProcess ztr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ztr.setProcessEnvironment(env);
    ztr.setProcessChannelMode(QProcess::ForwardedChannels);
    ztr.start(ZTR_PATH, {"--home", dir.percorso()});
    ASSERT_TRUE(ztr.waitForStarted(10000));
    ASSERT_TRUE(sim.attendi("IC", 30000));
    sim.comando("R A 11 X .");
    sim.comando("R B 11 X .");
    const QString giorno = Oggi(dir);
    // Both events must be committed before the signal, so that the final count tests the closing
    // and not the reception.
    ASSERT_EQ(AttendiEventi(giorno, dir.password(), 2), 2);
    ztr.terminate();
    ASSERT_TRUE(ztr.waitForFinished(10000));
    EXPECT_EQ(ztr.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ztr.exitCode(), 0);
    // Looked at before Conta opens the archive again, because a connection can create such files
    // itself.
    for (const char *accanto : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(giorno + accanto)) << accanto;
    EXPECT_EQ(Conta(giorno, dir.password()), 2);
}

TEST(Arresto, KillDuranteLaRicezioneLasciaUnArchivioIntegroConOgniEventoGestito)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    test::CartellaTemp dir;
    dir.impostazioni({"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1", "COM1=" + sim.dispositivo()});
    {
        // The block closes the recordset and the archive before the program is started on the same
        // folder.
        const QString ana = dir.percorso("Archivi/Anagrafico.orv");
        ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Anagraficoorg.orv"), ana));
        Archivio db;
        ASSERT_TRUE(db.Apri(ana, dir.password()));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
        // One transaction for all the users; otherwise each of the 3000 insertions would be
        // committed on its own, which is far slower.
        ASSERT_TRUE(db.Esegui("BEGIN"));
        for (int i = 0; i < Utenti; ++i) {
            rs.Aggiungi();
            rs.Imposta("Codice", Codice(i));
            rs.Imposta("Tipo", "TX");
            ASSERT_TRUE(rs.Aggiorna());
        }
        ASSERT_TRUE(db.Esegui("COMMIT"));
    }
    QFile script(dir.percorso("righe.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    for (int i = 0; i < Utenti; ++i)
        script.write("R A " + Codice(i).toLatin1() + " X .\n");
    // Closing flushes the lines to disk before the simulator is told to read them.
    script.close();

    QProcess ztr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ztr.setProcessEnvironment(env);
    ztr.setProcessChannelMode(QProcess::ForwardedChannels);
    ztr.start(ZTR_PATH, {"--home", dir.percorso()});
    ASSERT_TRUE(ztr.waitForStarted(10000));
    ASSERT_TRUE(sim.attendi("IC", 30000));
    sim.comando("script " + script.fileName());

    // Kill while lines are still coming, once some events are committed.
    const QString giorno = dir.percorso("Archivi/Eventi_" + QDate::currentDate().toString("dd-MM-yyyy") + ".orv");
    qint64 visti = 0;
    QElapsedTimer t;
    t.start();
    while (visti < 200 && t.elapsed() < 60000) {
        // Polls more closely than AttendiEventi, so that the kill falls soon after the 200th
        // event.
        QThread::msleep(20);
        visti = Conta(giorno, dir.password());
    }
    // SIGKILL cannot be caught: no destructor or closing code of the program runs, and the archive
    // stays as the last write left it.
    ztr.kill();
    ASSERT_TRUE(ztr.waitForFinished(10000));
    ASSERT_GE(visti, 200);

    Archivio db;
    ASSERT_TRUE(db.Apri(giorno, dir.password())) << db.UltimoErrore().toStdString();
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Connessione(), sql::ControlloIntegrita, -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);

    Recordset eventi;
    ASSERT_TRUE(eventi.Apri(db, "SELECT ProgEv, Codice FROM Eventi ORDER BY ProgEv", Recordset::Snapshot));
    const int n = eventi.NumeroRecord();
    // More events than last counted are fine, as some may be committed between that count and the
    // kill. Fewer would mean that a committed event was lost.
    EXPECT_GE(n, visti);
    EXPECT_LT(n, Utenti) << "the kill came after the last line";
    for (int i = 0; i < n; ++i, eventi.VaiAlSuccessivo()) {
        // Numbers start at 1 and codes at index 0: the third row has i = 2, ProgEv "3" and code
        // "1000002". A gap, a duplicate or a swap breaks one of the two comparisons.
        ASSERT_EQ(eventi.Campo("ProgEv"), QString::number(i + 1));
        ASSERT_EQ(eventi.Campo("Codice"), Codice(i));
    }
    // Releases this test's connection before the shell opens the same file.
    db.Chiudi();

    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    // Without the shell only this last comparison is left out; the checks above have already run.
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    QProcess p;
    p.start(shell, {giorno});
    p.write(QString("PRAGMA key='%1';\nSELECT count(*) FROM Eventi;\n").arg(dir.password()).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::number(n));
}
#endif
