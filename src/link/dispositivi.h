#pragma once
// The serial devices of the computer, as an installer maps them to COM
// numbers: what the system knows of each, the stable name of a USB adapter
// under /dev/serial/by-id, the "COMn=" line, why a device cannot be opened,
// and a watch for a configured device that has gone and comes back.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

namespace ztr {

inline const QString kCartellaById = QStringLiteral("/dev/serial/by-id");

struct DispositivoSeriale {
    QString percorso;      // kernel name, "/dev/ttyUSB0"
    QString stabile;       // "/dev/serial/by-id/..." link to it; empty without one
    QString descrizione, produttore, numeroSerie;
    int vid = -1, pid = -1;   // USB vendor and product; -1 when not USB

    // The path to store: the stable one when there is one.
    QString DaMemorizzare() const { return stabile.isEmpty() ? percorso : stabile; }
};

// The serial devices Qt finds, each with its stable name from cartellaById.
QVector<DispositivoSeriale> DispositiviRilevati(const QString &cartellaById = kCartellaById);

// The link in cartellaById that leads to the same device as dispositivo;
// dispositivo itself when none does (or when it already is such a link).
QString PercorsoStabile(const QString &dispositivo, const QString &cartellaById = kCartellaById);

// The settings line that maps COM number n (1 to 8) to dispositivo:
// "COMn=" and its stable path. Empty, with the reason, for a number out of
// range or a path that would not stay one line of its own.
QString RigaCom(int n, const QString &dispositivo, QString *errore = nullptr,
                const QString &cartellaById = kCartellaById);

// The group a user must join to open the device: its group when the device
// exists, gives read and write to its group but not to others, and this
// process is neither its owner nor in that group. Empty otherwise.
QString GruppoMancante(const QString &dispositivo);
// The login name of this process's user.
QString UtenteCorrente();

// Polls a configured device that has gone (adapter pulled, link removed)
// and signals once when it can be opened again; then it stops.
class AttesaDispositivo : public QObject {
    Q_OBJECT
public:
    explicit AttesaDispositivo(QObject *parent = nullptr);
    void Attendi(const QString &dispositivo, int intervalloMs = 1000);
    void Ferma();
    bool Attiva() const { return timer_.isActive(); }
    QString Dispositivo() const { return dispositivo_; }

signals:
    void Tornato(const QString &dispositivo);

private:
    void Controlla();
    QTimer timer_;
    QString dispositivo_;
};

} // namespace ztr
