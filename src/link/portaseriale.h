#pragma once
// One serial port of the interface link: the main port ConOrv or the test
// port ProvaCom. Line settings are fixed at 9600,N,8,1 without handshake.
//
// Received characters go to an internal queue. With the receive threshold at
// 1 they are handed out one at a time, in order, by Carattere; with 0 they
// wait in the queue for the blocking reads of the exchanges or for the
// threshold to return to 1. Carattere is never emitted from inside a
// Carattere handler: a handler that opens an exchange or a nested event loop
// finds the remaining characters still queued when it returns.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace ztr {

class PortaSeriale : public QObject
{
    Q_OBJECT
public:
    explicit PortaSeriale(QObject *parent = nullptr);
    ~PortaSeriale() override;

    // Opens the device ("/dev/ttyUSB0", "COM3", ...). Applies the RTS state.
    bool Apri(const QString &dispositivo);
    void Chiudi();
    bool Aperta() const;
    QString Dispositivo() const;
    QString UltimoErrore() const;

    int Soglia() const { return m_soglia; }
    void ImpostaSoglia(int soglia);

    // One received byte (0..255), or -1 when none arrives before the deadline
    // or the port is closed (a negative limit waits without end). Characters
    // already queued are returned even when the deadline has passed; the
    // port is then polled once.
    int LeggiCarattere(const QDeadlineTimer &scadenza);
    int LeggiCarattere(int msLimite);
    // Discards everything received and not yet taken.
    void Svuota();
    // Writes and waits (bounded) until the bytes have left.
    bool Scrivi(const QByteArray &dati);

    // Logical RTS state; applied to the line whenever the port is open.
    void ImpostaRTS(bool alto);
    bool RTS() const { return m_rts; }

signals:
    void Carattere(char c);
    // The open port has vanished (adapter pulled, read failure); it is closed.
    void Perduta();

private:
    void Ricevuti();
    void Consegna();
    void ProgrammaConsegna();
    void Errore(QSerialPort::SerialPortError e);
    void ChiudiPerduta();
    void ApplicaRTS();
    void Preleva();

    QSerialPort *m_porta;
    QByteArray m_coda;
    QString m_errore;
    int m_soglia = 0;
    bool m_rts = false;
    bool m_inConsegna = false;
    bool m_inLettura = false;
    bool m_consegnaProgrammata = false;
    bool m_perduta = false;
    bool m_impostandoRTS = false;
};

// Threshold 0 for the life of the object, 1 afterwards whatever happened.
class SogliaSospesa
{
public:
    explicit SogliaSospesa(PortaSeriale &p) : m_porta(p) { m_porta.ImpostaSoglia(0); }
    ~SogliaSospesa() { m_porta.ImpostaSoglia(1); }
    SogliaSospesa(const SogliaSospesa &) = delete;
    SogliaSospesa &operator=(const SogliaSospesa &) = delete;

private:
    PortaSeriale &m_porta;
};

} // namespace ztr
