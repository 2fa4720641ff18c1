/*
 * Holds the program clock at a chosen time, builds the main window under it and opens the schedule
 * editors through their menu entries.
 */
#include "supporto.h"

#include "util/orologio.h"

namespace ztr::test {

OrologioFisso::OrologioFisso(const QDateTime &ora)
{
    ImpostaOrologio([ora] { return ora; });
}

OrologioFisso::~OrologioFisso()
{
    ImpostaOrologio({});
}

// The clock base is built before the window and destroyed after it, so loading and closing both
// see the fixed time.
Programma::Programma(const QDateTime &ora, const QString &dispositivo)
    : OrologioFisso(ora)
    , Principale(dispositivo.isEmpty() ? QStringList{QStringLiteral("CHECK=0")}
                                       : QStringList{QStringLiteral("CHECK=0"),
                                                     QStringLiteral("COM1=") + dispositivo})
{
    Timer(*w, "tmrRefresh")->stop();   // the tests call the refresh themselves
    // Messages from start-up are dropped, so a test compares only those it causes.
    Messaggi();
}

frmSettimana *Programma::Settimana()
{
    Azione(*w, "mnuFascieOr")->trigger();
    return w->findChild<frmSettimana *>();
}

frmFerie *Programma::Ferie()
{
    Azione(*w, "mnuProgFerie")->trigger();
    return w->findChild<frmFerie *>();
}

} // namespace ztr::test
