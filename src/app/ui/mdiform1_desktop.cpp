// The main window's part in the desktop: the tray icon and its notices, the
// File menu's start at login and notifications entries.
#include "app/avvioautomatico.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "ui/finestra.h"
#include "app/ui/mdiform1.h"
#include "app/ui/mdiform1_dati.h"
#include "app/ui/vassoio.h"
#include "lang/messaggi.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace ztr {

namespace {
// Doubles as the key that is read and as the start of the line that is written, so switching off
// stores "NOTIFICHE=0".
const QString ChiaveNotifiche = QStringLiteral("NOTIFICHE");
} // namespace

// Needs mnuFile to exist already, and has to run before CaricaDesktop and the click handlers,
// which use the tray object and both entries unchecked. The entries are created without text.
void MDIForm1::CreaDesktop()
{
    d_->vassoio = new Vassoio(this, CartellaProgramma(), this);
    // The window may be hidden in the tray, so it is brought forward before close() sends it
    // through closeEvent.
    connect(d_->vassoio, &Vassoio::FineRichiesta, this, [this] {
        PortaInPrimoPiano(this);
        close();
    });
    d_->mnuAvvioAccesso = d_->mnuFile->addAction(QString());
    d_->mnuAvvioAccesso->setObjectName(QStringLiteral("mnuAvvioAccesso"));
    d_->mnuAvvioAccesso->setCheckable(true);
    // triggered comes from the operator's choice and not from setChecked, so setting the tick from
    // code does not run the handler again.
    connect(d_->mnuAvvioAccesso, &QAction::triggered, this, &MDIForm1::mnuAvvioAccesso_Click);
    d_->mnuNotifiche = d_->mnuFile->addAction(QString());
    d_->mnuNotifiche->setObjectName(QStringLiteral("mnuNotifiche"));
    d_->mnuNotifiche->setCheckable(true);
    connect(d_->mnuNotifiche, &QAction::triggered, this, &MDIForm1::mnuNotifiche_Click);
    // The autostart file may change outside the program.
    connect(d_->mnuFile, &QMenu::aboutToShow, this, [this] {
        d_->mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
    });
}

void MDIForm1::CaricaDesktop()
{
    // "NOTIFICHE=0" turns the notices off; they are on otherwise.
    const bool attive = LeggiImpostazione(ChiaveNotifiche) != QLatin1String("0");
    d_->vassoio->NotificheAttive(attive);
    d_->mnuNotifiche->setChecked(attive);
    d_->mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
}

// Qt has already flipped the tick when this runs. It is therefore set again from the autostart
// state read back, which also undoes it when the change failed.
void MDIForm1::mnuAvvioAccesso_Click(bool attivo)
{
    QString errore;
    if (!ImpostaAvvioAutomatico(attivo, CartellaAvvioAutomatico(), QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--home"), CartellaProgramma(), QStringLiteral("--vassoio")},
                                &errore))
        MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
    d_->mnuAvvioAccesso->setChecked(AvvioAutomaticoAttivo(CartellaAvvioAutomatico()));
}

// The setting is stored first and applied to the tray only on success. If switching off fails,
// Notifiche() is still true and the tick returns, so menu, tray and stored value agree.
void MDIForm1::mnuNotifiche_Click(bool attive)
{
    QString errore;
    if (!ScriviImpostazione(ChiaveNotifiche, ChiaveNotifiche + (attive ? QStringLiteral("=1") : QStringLiteral("=0")),
                            &errore)) {
        MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        d_->mnuNotifiche->setChecked(d_->vassoio->Notifiche());
        return;
    }
    d_->vassoio->NotificheAttive(attive);
}

void MDIForm1::AvviaNelVassoio(bool si)
{
    d_->avvioNelVassoio = si;
}

// The request is cleared by the first call even when a later condition refuses, so the window
// cannot vanish at some later moment. Without a tray icon it stays, as nothing would be there to
// bring it back.
void MDIForm1::NascondiNelVassoio()
{
    // Only a start with nothing waiting for the operator goes to the tray.
    if (!std::exchange(d_->avvioNelVassoio, false) || !d_->vassoio->Presente() || !MenuPrincipaliAbilitati())
        return;
    for (QMdiSubWindow *s : d_->area->subWindowList())
        if (s->isVisible())
            return;
    // Direct children include plain parts such as the menu bar; isWindow() picks out the dialogs
    // and separate windows, and a visible one keeps the main window on screen.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible())
            return;
    hide();
}

} // namespace ztr
