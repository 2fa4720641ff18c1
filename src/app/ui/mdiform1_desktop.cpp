// The main window's part in the desktop: the tray icon and its notices, the
// File menu's start at login and notifications entries.
#include "app/avvioautomatico.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "ui/finestra.h"
#include "app/ui/mdiform1.h"
#include "app/ui/vassoio.h"
#include "lang/messaggi.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace ztr {

namespace {
const QString ChiaveNotifiche = QStringLiteral("NOTIFICHE");
} // namespace

void MDIForm1::CreaDesktop()
{
    vassoio_ = new Vassoio(this, CartellaProgramma(), this);
    connect(vassoio_, &Vassoio::FineRichiesta, this, [this] {
        PortaInPrimoPiano(this);
        close();
    });
    mnuAvvioAccesso = mnuFile->addAction(QString());
    mnuAvvioAccesso->setObjectName(QStringLiteral("mnuAvvioAccesso"));
    mnuAvvioAccesso->setCheckable(true);
    connect(mnuAvvioAccesso, &QAction::triggered, this, &MDIForm1::mnuAvvioAccesso_Click);
    mnuNotifiche = mnuFile->addAction(QString());
    mnuNotifiche->setObjectName(QStringLiteral("mnuNotifiche"));
    mnuNotifiche->setCheckable(true);
    connect(mnuNotifiche, &QAction::triggered, this, &MDIForm1::mnuNotifiche_Click);
    // The autostart file may change outside the program.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
    });
}

void MDIForm1::CaricaDesktop()
{
    // "NOTIFICHE=0" turns the notices off; they are on otherwise.
    const bool attive = LeggiImpostazione(ChiaveNotifiche) != QLatin1String("0");
    vassoio_->NotificheAttive(attive);
    mnuNotifiche->setChecked(attive);
    mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
}

void MDIForm1::mnuAvvioAccesso_Click(bool attivo)
{
    QString errore;
    if (!ImpostaAvvioAutomatico(attivo, CartellaAvvioAutomatico(), QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--home"), CartellaProgramma(), QStringLiteral("--vassoio")},
                                &errore))
        MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
    mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
}

void MDIForm1::mnuNotifiche_Click(bool attive)
{
    QString errore;
    if (!ScriviImpostazione(ChiaveNotifiche, ChiaveNotifiche + (attive ? QStringLiteral("=1") : QStringLiteral("=0")),
                            &errore)) {
        MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        mnuNotifiche->setChecked(vassoio_->Notifiche());
        return;
    }
    vassoio_->NotificheAttive(attive);
}

void MDIForm1::NascondiNelVassoio()
{
    // Only a start with nothing waiting for the operator goes to the tray.
    if (!std::exchange(avvioNelVassoio_, false) || !vassoio_->Presente() || !MenuPrincipaliAbilitati())
        return;
    for (QMdiSubWindow *s : area_->subWindowList())
        if (s->isVisible())
            return;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible())
            return;
    hide();
}

} // namespace ztr
