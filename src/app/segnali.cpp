/*
 * Carries a signal out of its handler through a socket pair: the handler writes the signal number
 * at one end, and a notifier on the other end calls Leggi, which emits it from the event loop.
 */
#include "app/segnali.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ztr {

namespace {

int tubo[2] = {-1, -1};
constexpr int Segnali[] = {SIGTERM, SIGINT, SIGHUP};

void Gestore(int segnale)
{
    // The write may change errno, which the interrupted code could be about to read.
    const int salvato = errno;
    const unsigned char b = static_cast<unsigned char>(segnale);
    (void)!::write(tubo[1], &b, 1);
    errno = salvato;
}

} // namespace

FineDaSegnale::FineDaSegnale(QObject *genitore) : QObject(genitore)
{
    // On failure no handler is installed and the signals keep their previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, tubo) != 0)
        return;
    notifica_ = new QSocketNotifier(tubo[0], QSocketNotifier::Read, this);
    connect(notifica_, &QSocketNotifier::activated, this, &FineDaSegnale::Leggi);
    struct sigaction sa = {};
    sa.sa_handler = Gestore;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : Segnali)
        ::sigaction(s, &sa, nullptr);
}

FineDaSegnale::~FineDaSegnale()
{
    // The default actions come back first, so that no later signal makes the handler write to a
    // closed descriptor.
    for (int s : Segnali)
        ::signal(s, SIG_DFL);
    delete notifica_;
    for (int &fd : tubo) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void FineDaSegnale::Leggi()
{
    unsigned char b = 0;
    while (::read(tubo[0], &b, 1) == 1)
        emit Richiesta(b);
}

} // namespace ztr
