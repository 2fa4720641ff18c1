#include "supporto.h"

#include "app/avvio.h"
#include "archive/file.h"
#include "util/orologio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace ztr::test {

bool AttendiFinche(const std::function<bool()> &condizione, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

Programma::Programma(const QDateTime &ora, const QString &dispositivo)
{
    ImpostaOrologio([ora] { return ora; });
    QStringList righe = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"),
                         QStringLiteral("NUMEVOD=25"), QStringLiteral("CHECK=0"),
                         QStringLiteral("PRN=-1")};
    for (int n = 1; n <= 8; ++n)
        righe << QStringLiteral("COM%1=%2").arg(n).arg(
            n == 1 && !dispositivo.isEmpty() ? dispositivo
                                             : QStringLiteral("/dev/ztr-nessuna-porta-%1").arg(n));
    dir.impostazioni(righe);
    PreparaAvvio();
    w = std::make_unique<MDIForm1>();
    w->Carica();
    w->tmrShow_Timer();
    w->tmrRefresh.stop();   // the tests call the refresh themselves
    Messaggi();
}

Programma::~Programma()
{
    w.reset();
    ImpostaOrologio({});
}

frmSettimana *Programma::Settimana()
{
    w->mnuFascieOr->trigger();
    return w->findChild<frmSettimana *>();
}

frmFerie *Programma::Ferie()
{
    w->mnuProgFerie->trigger();
    return w->findChild<frmFerie *>();
}

QStringList Programma::Messaggi()
{
    QStringList r;
    r.swap(risposte.testi);
    return r;
}

} // namespace ztr::test
