/*
 * Processes events in short turns until the condition holds, testing it before the deadline, and
 * returns false if the time runs out first.
 */
#include "support/attesa.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ztr::test {

bool AttendiFinche(const std::function<bool()> &condizione, int ms)
{
    const QDeadlineTimer limite(ms);
    while (!condizione()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace ztr::test
