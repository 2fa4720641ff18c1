#pragma once
// The interface played on the master side of a pseudo-terminal, from a
// thread of its own so that it answers while the test thread is blocked in
// an exchange. The port under test opens Dispositivo(), the slave side.
#include "support/attesa.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace ztr::test {

class InterfacciaFinta
{
public:
    InterfacciaFinta();
    ~InterfacciaFinta();

    QString Dispositivo() const { return m_dispositivo; }

    // Answer to the n-th "&IC" (from 0); queries beyond the list get the
    // last answer. An empty list means no answer at all. Restarts the count.
    void ImpostaRisposte(QVector<QByteArray> risposte);
    int Interrogazioni() const { return m_interrogazioni; }

    void Invia(const QByteArray &dati);
    // Hangs up the master side, as a pulled adapter.
    void Stacca();

private:
    void Ciclo();

    int m_master = -1;
    int m_slave = -1; // kept open so that the master never sees a hang-up
    QString m_dispositivo;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<int> m_interrogazioni{0};
    std::mutex m_mutex;
    QVector<QByteArray> m_risposte;
};


} // namespace ztr::test
