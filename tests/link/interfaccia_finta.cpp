/*
 * Opens a pseudo-terminal pair and runs a thread that polls the master side, gathers the bytes
 * received and writes back a prepared answer when it finds "&IC". The test thread sets the answers
 * and sends lines of its own, and one mutex guards the answers and the writes. Stacca ends the
 * thread before it closes the descriptors, and the destructor relies on it.
 */
#include "interfaccia_finta.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ztr::test {

InterfacciaFinta::InterfacciaFinta()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("posix_openpt");
    m_dispositivo = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        throw std::runtime_error("open slave");
    // Raw mode keeps the terminal from echoing bytes and changing CR and LF, so both sides see
    // what was sent.
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    m_thread = std::thread([this] { Ciclo(); });
}

InterfacciaFinta::~InterfacciaFinta()
{
    Stacca();
}

void InterfacciaFinta::ImpostaRisposte(QVector<QByteArray> risposte)
{
    std::lock_guard lock(m_mutex);
    m_risposte = std::move(risposte);
    m_interrogazioni = 0;
}

void InterfacciaFinta::Invia(const QByteArray &dati)
{
    std::lock_guard lock(m_mutex);
    if (m_master >= 0)
        (void)::write(m_master, dati.constData(), size_t(dati.size()));
}

void InterfacciaFinta::Stacca()
{
    // The join comes before the lock, since Ciclo takes the same mutex and could not end while it
    // is held here. A second call finds nothing to join and both descriptors at -1.
    m_fine = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void InterfacciaFinta::Ciclo()
{
    QByteArray ricevuti;
    while (!m_fine) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms limit lets the loop see m_fine even when nothing arrives.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        ricevuti.append(buf, n);
        qsizetype i;
        while ((i = ricevuti.indexOf("&IC")) >= 0) {
            ricevuti.remove(0, i + 3);
            const int k = m_interrogazioni++;
            std::lock_guard lock(m_mutex);
            if (!m_risposte.isEmpty()) {
                const QByteArray &r = m_risposte[qMin(k, int(m_risposte.size()) - 1)];
                (void)::write(m_master, r.constData(), size_t(r.size()));
            }
        }
    }
}


} // namespace ztr::test
