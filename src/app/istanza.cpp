/*
 * Decides whether this process owns a program folder: a lock file settles the question, and a
 * local socket reaches the owner. When the lock is taken, Acquisisci sends a one-line request and
 * waits for a short answer. On the owner's side Connessione replies from the event loop and then
 * emits the signal. This object holds the lock and the server, so it must live for the whole run.
 */
#include "app/istanza.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace ztr {

namespace {
constexpr char Richiesta[] = "ztr mostra\n";
constexpr char Risposta[] = "ok\n";
} // namespace

IstanzaUnica::IstanzaUnica(QObject *genitore)
    : QObject(genitore)
{
    connect(&server_, &QLocalServer::newConnection, this, &IstanzaUnica::Connessione);
}

IstanzaUnica::~IstanzaUnica() = default;

QString IstanzaUnica::FileBlocco(const QString &cartella)
{
    return QDir(cartella).absoluteFilePath(QStringLiteral(".ztr.lock"));
}

QString IstanzaUnica::NomeSocket(const QString &cartella)
{
    // One name per user and folder; in the user's private runtime folder
    // when there is one.
    QString percorso = QFileInfo(cartella).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist. Otherwise it resolves links,
    // so two routes to one folder give one name.
    if (percorso.isEmpty())
        percorso = QDir(cartella).absolutePath();
    // The hash keeps the name at a fixed length however deep the folder is, as socket paths have a
    // small system limit.
    const QByteArray impronta = QCryptographicHash::hash(percorso.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString nome = QStringLiteral("ztr-%1-%2").arg(getuid()).arg(QString::fromLatin1(impronta));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + QLatin1Char('/') + nome;
    return nome;
}

IstanzaUnica::Esito IstanzaUnica::Acquisisci(const QString &cartella, int attesaMs)
{
    errore_.clear();
    blocco_ = std::make_unique<QLockFile>(FileBlocco(cartella));
    // Held for the whole run: only a lock whose process is gone is stale.
    blocco_->setStaleLockTime(0);
    const QDeadlineTimer scadenza(attesaMs);
    for (;;) {
        if (blocco_->tryLock(0)) {
            // A crashed owner can leave its socket file behind, and listening would then fail. It
            // is removed only once the lock is held; earlier, this could cut off a running owner.
            QLocalServer::removeServer(NomeSocket(cartella));
            server_.setSocketOptions(QLocalServer::UserAccessOption);
            if (!server_.listen(NomeSocket(cartella)))
                errore_ = server_.errorString();   // runs on; a later start is not told
            return Prima;
        }
        if (blocco_->error() != QLockFile::LockFailedError) {
            errore_ = FileBlocco(cartella) + QStringLiteral(": ")
                + (blocco_->error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                                  : QStringLiteral("cannot be created"));
            blocco_.reset();
            return SenzaBlocco;
        }
        // The owner may still be starting: its socket comes right after the lock.
        QLocalSocket s;
        s.connectToServer(NomeSocket(cartella));
        if (s.waitForConnected(500)) {
            s.write(Richiesta);
            s.waitForBytesWritten(1000);
            // The answer is 3 bytes, without the terminating zero, and may arrive in pieces. Each
            // wait may last at least 100 ms even when the deadline has passed.
            while (s.bytesAvailable() < qint64(sizeof Risposta - 1) && s.waitForReadyRead(qMax<qint64>(100, scadenza.remainingTime())))
                ;
            if (s.readAll().startsWith(Risposta)) {
                blocco_.reset();
                return GiaAttiva;
            }
        }
        if (scadenza.hasExpired()) {
            errore_ = FileBlocco(cartella) + QStringLiteral(": held by a process that does not answer");
            blocco_.reset();
            return Irraggiungibile;
        }
        QThread::msleep(100);
    }
}

void IstanzaUnica::Connessione()
{
    while (QLocalSocket *s = server_.nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // Waits for the whole 11-byte request line; 64 bytes without a line end are enough to
            // stop waiting.
            if (!s->canReadLine() && s->bytesAvailable() < 64)
                return;
            const bool valida = s->readLine(64) == Richiesta;
            if (valida)
                s->write(Risposta);
            // Bytes still queued are sent before the connection closes, so the answer is not cut
            // off.
            s->disconnectFromServer();
            if (valida)
                emit MostraRichiesta();
        });
    }
}

} // namespace ztr
