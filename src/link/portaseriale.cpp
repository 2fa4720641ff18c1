/*
 * Runs a serial port through one queue, m_coda, which Preleva fills and which is emptied either by
 * Consegna, emitting Carattere, or by the blocking LeggiCarattere. m_soglia decides whether
 * characters are emitted, while m_inLettura and m_inConsegna keep a delivery from starting inside
 * a read or another delivery. Posted deliveries and the closing of a lost port wait for the event
 * loop, so they need one running in the object's thread.
 */
#include "link/portaseriale.h"

#include <QPointer>

namespace ztr {

namespace {
constexpr int kAttesaScrittura = 1000; // ms
}

PortaSeriale::PortaSeriale(QObject *parent)
    : QObject(parent), m_porta(new QSerialPort(this))
{
    connect(m_porta, &QSerialPort::readyRead, this, &PortaSeriale::Ricevuti);
    connect(m_porta, &QSerialPort::errorOccurred, this, &PortaSeriale::Errore);
}

PortaSeriale::~PortaSeriale()
{
    Chiudi();
}

bool PortaSeriale::Apri(const QString &dispositivo)
{
    Chiudi();
    m_porta->setPortName(dispositivo);
    m_porta->setBaudRate(QSerialPort::Baud9600);
    m_porta->setParity(QSerialPort::NoParity);
    m_porta->setDataBits(QSerialPort::Data8);
    m_porta->setStopBits(QSerialPort::OneStop);
    m_porta->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_porta->open(QIODevice::ReadWrite)) {
        m_errore = m_porta->errorString();
        m_porta->clearError();
        return false;
    }
    m_errore.clear();
    ApplicaRTS();
    if (m_soglia == 1)
        ProgrammaConsegna();
    return true;
}

void PortaSeriale::Chiudi()
{
    // With the flag cleared, a ChiudiPerduta still in the event queue returns at once, and neither
    // closes a port opened since nor emits Perduta.
    m_perduta = false;
    m_coda.clear();
    if (m_porta->isOpen())
        m_porta->close();
}

bool PortaSeriale::Aperta() const
{
    return m_porta->isOpen() && !m_perduta;
}

QString PortaSeriale::Dispositivo() const
{
    return m_porta->portName();
}

QString PortaSeriale::UltimoErrore() const
{
    return m_errore;
}

void PortaSeriale::ImpostaSoglia(int soglia)
{
    m_soglia = soglia > 0 ? 1 : 0;
    // Delivery is posted, not called, so the caller finishes its own work before a handler sees
    // the characters left in the queue. SogliaSospesa relies on this in its destructor.
    if (m_soglia == 1)
        ProgrammaConsegna();
}

void PortaSeriale::Preleva()
{
    if (Aperta() && m_porta->bytesAvailable() > 0)
        m_coda += m_porta->readAll();
}

void PortaSeriale::Ricevuti()
{
    Preleva();
    // Inside a blocking read or a handler the characters stay queued; the
    // read takes them, or the running delivery loop picks them up.
    if (!m_inLettura && !m_inConsegna && m_soglia == 1)
        Consegna();
}

void PortaSeriale::ProgrammaConsegna()
{
    if (m_consegnaProgrammata)
        return;
    m_consegnaProgrammata = true;
    QMetaObject::invokeMethod(this, &PortaSeriale::Consegna, Qt::QueuedConnection);
}

void PortaSeriale::Consegna()
{
    // Cleared before the early return, so that a later ProgrammaConsegna can post again. When a
    // read is in progress, that read posts the next delivery itself if it leaves characters
    // behind.
    m_consegnaProgrammata = false;
    if (m_inConsegna || m_inLettura)
        return;
    Preleva();
    // A handler may delete this object. The guard is a local variable, so it can still be tested
    // then, and the return touches no member.
    QPointer<PortaSeriale> viva(this);
    m_inConsegna = true;
    while (m_soglia == 1 && !m_coda.isEmpty()) {
        const char c = m_coda.front();
        // Removed before the emit, so a handler that reads gets the next character: with ABC
        // queued, the handler of A reads B and the loop goes on with C. The threshold is tested at
        // each pass, so a handler that sets it to 0 stops the loop.
        m_coda.remove(0, 1);
        emit Carattere(c);
        if (!viva)
            return;
    }
    m_inConsegna = false;
}

int PortaSeriale::LeggiCarattere(const QDeadlineTimer &scadenza)
{
    if (m_coda.isEmpty()) {
        // The old value is put back at the end, so a read nested in another one does not switch
        // delivery on again for the outer read.
        const bool prima = m_inLettura;
        m_inLettura = true;
        for (;;) {
            Preleva();
            if (!m_coda.isEmpty() || !Aperta())
                break;
            const qint64 resto = scadenza.remainingTime();
            // Zero means the deadline has passed; a deadline without end gives -1, which is handed
            // on as an endless wait.
            if (resto == 0) {
                m_porta->waitForReadyRead(0);
                Preleva();
                break;
            }
            m_porta->waitForReadyRead(resto < 0 ? -1 : int(resto));
        }
        m_inLettura = prima;
    }
    if (m_coda.isEmpty())
        return -1;
    const int c = static_cast<unsigned char>(m_coda.front());
    m_coda.remove(0, 1);
    // Ricevuti delivers nothing during a read, so without this call the rest of the queue would
    // stay there until another byte came in.
    if (m_soglia == 1 && !m_coda.isEmpty())
        ProgrammaConsegna();
    return c;
}

int PortaSeriale::LeggiCarattere(int msLimite)
{
    return LeggiCarattere(QDeadlineTimer(msLimite));
}

void PortaSeriale::Svuota()
{
    m_coda.clear();
    if (!Aperta())
        return;
    // Bytes may also wait inside the port, not yet moved to m_coda. They must go too, or an old
    // answer would be read as the reply to the next question.
    m_porta->clear(QSerialPort::Input);
    m_porta->readAll();
}

bool PortaSeriale::Scrivi(const QByteArray &dati)
{
    if (!Aperta())
        return false;
    if (m_porta->write(dati) != dati.size())
        return false;
    m_porta->flush();
    const QDeadlineTimer scadenza(kAttesaScrittura);
    // One deadline covers all the waits together, so several partial writes cannot add up to more
    // than about a second of waiting.
    while (Aperta() && m_porta->bytesToWrite() > 0 && !scadenza.hasExpired())
        m_porta->waitForBytesWritten(int(scadenza.remainingTime()));
    return Aperta() && m_porta->bytesToWrite() == 0;
}

void PortaSeriale::ImpostaRTS(bool alto)
{
    m_rts = alto;
    ApplicaRTS();
}

void PortaSeriale::ApplicaRTS()
{
    if (!Aperta())
        return;
    // A pseudo-terminal has no modem lines: the failure is of no interest,
    // the logical state is what counts.
    m_impostandoRTS = true;
    // A failure here raises errorOccurred during the call. The flag makes Errore ignore it, so
    // m_errore keeps its text and the port is not taken for lost.
    if (!m_porta->setRequestToSend(m_rts))
        m_porta->clearError();
    m_impostandoRTS = false;
}

void PortaSeriale::Errore(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::NoError || m_impostandoRTS)
        return;
    // An open that fails is not a loss, since the port is not open then. The m_perduta test keeps
    // a series of errors from posting several closings.
    if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
        && m_porta->isOpen() && !m_perduta) {
        // Closed from the event loop: QSerialPort is still inside its own
        // read routine here. Until then every operation fails at once.
        m_perduta = true;
        m_errore = m_porta->errorString();
        m_coda.clear();
        QMetaObject::invokeMethod(this, &PortaSeriale::ChiudiPerduta, Qt::QueuedConnection);
        return;
    }
    // A timeout is the normal end of a wait, so it does not replace the last real error text.
    if (e != QSerialPort::TimeoutError)
        m_errore = m_porta->errorString();
}

void PortaSeriale::ChiudiPerduta()
{
    if (!m_perduta)
        return; // closed (and maybe reopened) meanwhile
    m_perduta = false;
    m_porta->close();
    emit Perduta();
}

} // namespace ztr
