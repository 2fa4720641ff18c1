/*
 * Finds serial devices and their lasting names, explains missing access rights, and waits for a
 * lost device to return. PercorsoStabile is the base of both the device list and the settings
 * line. AttesaDispositivo works apart from these: a timer polls one path and stops itself when the
 * device can be opened.
 */
#include "link/dispositivi.h"

#include "link/rilevamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ztr {

QString PercorsoStabile(const QString &dispositivo, const QString &cartellaById)
{
    if (dispositivo.startsWith(cartellaById + QLatin1Char('/')))
        return dispositivo;
    // Empty when the path does not exist; an absent device therefore keeps the name it was given.
    const QString reale = QFileInfo(dispositivo).canonicalFilePath();
    if (reale.isEmpty())
        return dispositivo;
    const QDir by(cartellaById);
    // QDir::System lets in links whose target is a device node, not a regular file. Sorted by
    // name, so with several links to one device the first is chosen each time.
    for (const QFileInfo &f : by.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (f.isSymLink() && f.canonicalFilePath() == reale)
            return by.absoluteFilePath(f.fileName());
    return dispositivo;
}

QVector<DispositivoSeriale> DispositiviRilevati(const QString &cartellaById)
{
    QVector<DispositivoSeriale> r;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts()) {
        DispositivoSeriale d;
        d.percorso = p.systemLocation();
        d.stabile = PercorsoStabile(d.percorso, cartellaById);
        // The same path back means no link was found; DaMemorizzare relies on an empty stabile for
        // that.
        if (d.stabile == d.percorso)
            d.stabile.clear();
        d.descrizione = p.description();
        d.produttore = p.manufacturer();
        d.numeroSerie = p.serialNumber();
        if (p.hasVendorIdentifier())
            d.vid = p.vendorIdentifier();
        if (p.hasProductIdentifier())
            d.pid = p.productIdentifier();
        r << d;
    }
    return r;
}

QString RigaCom(int n, const QString &dispositivo, QString *errore, const QString &cartellaById)
{
    // Resolved first, so the checks below apply to the path that is really written. For n = 3 and
    // /dev/ttyS0 without a link the line is "COM3=/dev/ttyS0".
    const QString d = PercorsoStabile(dispositivo.trimmed(), cartellaById);
    // One line each: no line breaks, and nothing that reads as another key.
    if (n < 1 || n > 8 || d.isEmpty() || d.contains(QLatin1Char('\n')) || d.contains(QLatin1Char('\r'))
        || d.contains(QLatin1Char('='))) {
        if (errore)
            *errore = QStringLiteral("COM%1: %2").arg(n).arg(dispositivo);
        return {};
    }
    return QStringLiteral("COM") + QString::number(n) + QLatin1Char('=') + d;
}

QString GruppoMancante(const QString &dispositivo)
{
    struct stat s {};
    if (::stat(QFile::encodeName(dispositivo).constData(), &s) != 0)
        return {};
    const bool gruppoRW = (s.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    const bool altriRW = (s.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
    // Joining the group helps with mode 0660, but is pointless with 0666, where others have
    // access, and with 0640, where the group cannot write.
    if (!gruppoRW || altriRW || s.st_uid == ::geteuid() || s.st_gid == ::getegid())
        return {};
    // The first call only counts the groups; a failure gives -1, taken as an empty list. The list
    // is the process's own, so a user just added to the group is still reported until a new login.
    const int n = ::getgroups(0, nullptr);
    QVector<gid_t> gruppi(std::max(n, 0));
    if (n > 0 && ::getgroups(n, gruppi.data()) == n && gruppi.contains(s.st_gid))
        return {};
    const struct group *g = ::getgrgid(s.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(s.st_gid);
}

QString UtenteCorrente()
{
    const struct passwd *u = ::getpwuid(::geteuid());
    return u ? QString::fromLocal8Bit(u->pw_name) : qEnvironmentVariable("USER");
}

AttesaDispositivo::AttesaDispositivo(QObject *parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &AttesaDispositivo::Controlla);
}

// Calling it again replaces the device and restarts the interval; only one device is watched at a
// time.
void AttesaDispositivo::Attendi(const QString &dispositivo, int intervalloMs)
{
    dispositivo_ = dispositivo;
    timer_.start(intervalloMs);
}

void AttesaDispositivo::Ferma()
{
    timer_.stop();
}

void AttesaDispositivo::Controlla()
{
    // Cheap while it is absent; opened only once the path is there again.
    if (!QFileInfo::exists(dispositivo_) || !PortaDisponibile(dispositivo_))
        return;
    // Stopped before the signal, so a slot that calls Attendi again keeps its new watch.
    timer_.stop();
    emit Tornato(dispositivo_);
}

} // namespace ztr
