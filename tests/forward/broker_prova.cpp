/*
 * Runs a private mosquitto broker through a shell script and watches it with the mosquitto command
 * line clients. The broker side picks three ports, has the script prepare a folder and start the
 * server, and can then stop, freeze or restart it on the same folder and ports. The reader side
 * keeps one subscriber process running and sorts its output into lines. That output is collected
 * as the Qt event loop runs, so the waiting methods here process events instead of just sleeping.
 */
#include "broker_prova.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef ZTR_SOURCE_DIR
#error "ZTR_SOURCE_DIR is needed to find tools/servizi/mosquitto.sh"
#endif

namespace ztr::test {

namespace {

// A loopback port nobody listens on right now.
int PortaLibera()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname
    // then reads back its choice. If either call fails, the result stays 0.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

const QString ArgomentoPronto = QStringLiteral("ztr-prova/pronto");

} // namespace

BrokerProva::BrokerProva()
{
    porta = PortaLibera();
    portaTls = PortaLibera();
    portaAltroNome = PortaLibera();
    // The script takes the ports as arguments, so they are chosen first. A failed preparation
    // skips the start, and a later Avvia does not change pronto_.
    pronto_ = Script({QStringLiteral("prepara"), dir_.path(), QString::number(porta), QString::number(portaTls),
                      QString::number(portaAltroNome)})
              && Avvia();
}

BrokerProva::~BrokerProva()
{
    // SIGKILL also ends a broker frozen by Sospendi, which would not act on SIGTERM while stopped.
    Ferma(true);
}

bool BrokerProva::Script(const QStringList &argomenti) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZTR_SOURCE_DIR "/tools/servizi/mosquitto.sh")} + argomenti);
    // A timeout, a crash and a non-zero exit code all count as failure.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool BrokerProva::Avvia()
{
    return Script({QStringLiteral("avvia"), dir_.path(), QString::number(QCoreApplication::applicationPid())});
}

void BrokerProva::Ferma(bool subito)
{
    Script({QStringLiteral("ferma"), dir_.path(), subito ? QStringLiteral("-9") : QStringLiteral("-15")});
}

void BrokerProva::Sospendi()
{
    QFile f(File(QStringLiteral("mosquitto.pid")));
    if (f.open(QIODevice::ReadOnly))
        ::kill(f.readAll().trimmed().toInt(), SIGSTOP);
}

ImpostazioniMqtt BrokerProva::Impostazioni() const
{
    ImpostazioniMqtt imp;
    imp.attiva = true;
    imp.host = QStringLiteral("127.0.0.1");
    imp.porta = porta;
    imp.utente = QStringLiteral("ztr");
    imp.filePassword = File(QStringLiteral("password"));
    return imp;
}

ImpostazioniMqtt BrokerProva::ImpostazioniTls(const QString &fileCa, bool altroNome) const
{
    ImpostazioniMqtt imp = Impostazioni();
    imp.porta = altroNome ? portaAltroNome : portaTls;
    imp.fileCa = fileCa;
    return imp;
}

QStringList BrokerProva::Accesso() const
{
    return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(porta),
            QStringLiteral("-u"), QStringLiteral("ztr"), QStringLiteral("-P"), QStringLiteral("segreta")};
}

QByteArray BrokerProva::Ritenuto(const QString &argomento, int ms) const
{
    QProcess p;
    // The subscriber leaves after one message or when -W runs out. That option takes whole
    // seconds, so ms is rounded up: 3000 gives 3, 3001 gives 4.
    p.start(QStringLiteral("mosquitto_sub"), Accesso() + QStringList{QStringLiteral("-t"), argomento,
            QStringLiteral("-C"), QStringLiteral("1"), QStringLiteral("-W"), QString::number((ms + 999) / 1000)});
    p.waitForFinished(ms + 5000);
    QByteArray r = p.readAllStandardOutput();
    // Drops just the newline mosquitto_sub adds, so a payload ending in one keeps its own.
    if (r.endsWith('\n'))
        r.chop(1);
    return r;
}

// The broker is held by reference and must outlive the reader.
Lettore::Lettore(const BrokerProva &broker, const QString &argomento) : broker_(broker), argomento_(argomento)
{
    QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { Leggi(); });
}

Lettore::~Lettore()
{
    // The process is ended here because resto_ and righe_ are declared after proc_ and destroyed
    // before it; late output would make Leggi use dead members.
    proc_.kill();
    proc_.waitForFinished(5000);
}

bool Lettore::Avvia()
{
    proc_.start(QStringLiteral("mosquitto_sub"), broker_.Accesso() + QStringList{QStringLiteral("-v"),
                QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), argomento_,
                QStringLiteral("-t"), ArgomentoPronto});
    if (!proc_.waitForStarted(5000))
        return false;
    // Subscribed once a probe comes back.
    const QDeadlineTimer limite(10000);
    while (!pronto_ && !limite.hasExpired() && proc_.state() == QProcess::Running) {
        // A probe sent before the subscription is in place is lost, so one goes out about every
        // 200 ms. The loop gives up after ten seconds or when the subscriber exits.
        QProcess::execute(QStringLiteral("mosquitto_pub"), broker_.Accesso() + QStringList{QStringLiteral("-t"),
                          ArgomentoPronto, QStringLiteral("-m"), QStringLiteral("?")});
        const QDeadlineTimer passo(200);
        while (!pronto_ && !passo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return pronto_;
}

void Lettore::Leggi()
{
    resto_ += proc_.readAllStandardOutput();
    qsizetype a;
    // A read can end in the middle of a line: "t 1\nt" yields "t 1" and leaves "t" in resto_ for
    // the next call.
    while ((a = resto_.indexOf('\n')) >= 0) {
        const QByteArray riga = resto_.left(a);
        resto_.remove(0, a + 1);
        if (riga.startsWith(ArgomentoPronto.toUtf8() + ' '))
            pronto_ = true;
        else
            righe_.append(riga);
    }
}

QList<QByteArray> Lettore::Righe()
{
    QCoreApplication::processEvents();
    return righe_;
}

bool Lettore::Attendi(int quante, int ms)
{
    const QDeadlineTimer limite(ms);
    // Counts every line since the start, not just new ones: with 3 already received, Attendi(5)
    // waits for 2 more.
    while (righe_.size() < quante && !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return righe_.size() >= quante;
}

} // namespace ztr::test
