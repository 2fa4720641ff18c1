/*
 * Starts the simulator process and turns its output into lines that a test can wait for. The
 * constructor waits for the first line, the device path; leggi collects the later ones, and
 * attendi moves a cursor through them.
 */
#include "simulatore.h"
#ifdef ZTR_SIM_PATH

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ztr::test {

Simulatore::Simulatore(const QStringList &argomenti)
{
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral(ZTR_SIM_PATH), argomenti);
    if (!proc_.waitForStarted(5000))
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        leggi();
        if (!righe_.isEmpty()) {
            // Taken out of righe_, so the cursor starts at the first line after it. If no line
            // comes, dispositivo_ stays empty and avviato() is false.
            dispositivo_ = righe_.takeFirst();
            return;
        }
        if (proc_.state() != QProcess::Running)
            return;
        proc_.waitForReadyRead(50);
    }
}

Simulatore::~Simulatore()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    proc_.terminate();
    if (!proc_.waitForFinished(3000)) {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
}

void Simulatore::leggi()
{
    parziale_ += proc_.readAllStandardOutput();
    qsizetype nl;
    // An unfinished line waits for its end: "IC\n< 0" adds "IC" and keeps "< 0".
    while ((nl = parziale_.indexOf('\n')) >= 0) {
        righe_ << QString::fromLatin1(parziale_.left(nl));
        parziale_.remove(0, nl + 1);
    }
}

void Simulatore::comando(const QString &riga)
{
    proc_.write(riga.toLatin1() + '\n');
    proc_.waitForBytesWritten(1000);
}

bool Simulatore::attendi(const QString &prefisso, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        leggi();
        // Lines passed over are consumed too: after "> a", "IC", a wait for "IC" leaves "> a"
        // behind for good.
        for (; cursore_ < righe_.size(); ++cursore_) {
            if (righe_[cursore_].startsWith(prefisso)) {
                ultima_ = righe_[cursore_++];
                return true;
            }
        }
        if (t.elapsed() >= ms || proc_.state() != QProcess::Running)
            return false;
        // Lets the program under test, which runs in this process, answer the simulator.
        QCoreApplication::processEvents();
        proc_.waitForReadyRead(20);
    }
}

QStringList Simulatore::righe()
{
    leggi();
    return righe_;
}

bool Simulatore::termina(int ms)
{
    proc_.terminate();
    if (!proc_.waitForFinished(ms))
        return false;
    leggi();
    // A process killed by the signal itself counts as a crash, so the simulator has to handle
    // SIGTERM and exit with 0.
    return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
}

} // namespace ztr::test

#endif
