/*
 * Keeps a tray icon in step with the interface state and passes notices to the desktop. Each link
 * event goes first to the Avvisi object, which holds the state and supplies texts and picture; the
 * icon is then redrawn or its tooltip renewed, and some events also raise a notice. The icon is
 * optional, so code that touches it tests the pointer first, while the menu and the state work
 * without it. Two free functions bring a window forward and settle at start whether this process
 * may use the program folder.
 */
#include "app/ui/vassoio.h"
#include "app/istanza.h"
#include "lang/messaggi.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>

namespace ztr {

void PortaInPrimoPiano(QWidget *finestra)
{
    if (!finestra)
        return;
    // show() alone would leave a minimised window minimised.
    if (finestra->isMinimized())
        finestra->showNormal();
    else
        finestra->show();
    finestra->raise();
    finestra->activateWindow();
    // Activation may be refused by the window manager; the alert then marks the window, and a
    // duration of 0 keeps it until the window becomes active.
    QApplication::alert(finestra, 0);
}

int PrendiCartella(IstanzaUnica &istanza, const QString &cartella)
{
    // Failing to get a lock is reported but does not stop the start. Only the unreachable case
    // leaves the switch and gets to the message box, which needs the application object to exist.
    switch (istanza.Acquisisci(cartella)) {
    case IstanzaUnica::Prima:
        return -1;
    case IstanzaUnica::SenzaBlocco:
        std::fprintf(stderr, "ztr: %s\n", qPrintable(istanza.UltimoErrore()));
        return -1;
    case IstanzaUnica::GiaAttiva:
        return 0;
    case IstanzaUnica::Irraggiungibile:
        break;
    }
    std::fprintf(stderr, "ztr: %s\n", qPrintable(istanza.UltimoErrore()));
    // Before the settings are read: the system's language.
    CaricaMessaggi(LinguaDiSistema());
    QMessageBox::critical(nullptr, QStringLiteral("Ztr"), msgProgramAlreadyRunning.arg(cartella));
    return 1;
}

Vassoio::Vassoio(QWidget *finestra, const QString &cartella, QObject *genitore)
    : QObject(genitore)
    , finestra_(finestra)
    , cartella_(cartella)
    , menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("mnuVassoio"));
    mostra_ = menu_->addAction(QString());
    mostra_->setObjectName(QStringLiteral("mnuVassoioMostra"));
    menu_->addSeparator();
    fine_ = menu_->addAction(QString());
    fine_->setObjectName(QStringLiteral("mnuVassoioEsci"));
    connect(mostra_, &QAction::triggered, this, [this] { PortaInPrimoPiano(finestra_); });
    connect(fine_, &QAction::triggered, this, &Vassoio::FineRichiesta);
    // Tested once, here: a tray that appears later gets no icon from this object.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icona_ = new QSystemTrayIcon(this);
        // The icon does not take ownership of the menu, which stays with menu_.
        icona_->setContextMenu(menu_.get());
        connect(icona_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                PortaInPrimoPiano(finestra_);
        });
    }
    // Texts and picture are set before the icon is shown, so it never appears blank.
    ImpostaTesti();
    if (icona_)
        icona_->show();
}

// Defined here because destroying menu_ needs the full QMenu type, which the header only declares.
Vassoio::~Vassoio() = default;

bool Vassoio::Presente() const
{
    return icona_ && icona_->isVisible();
}

void Vassoio::ImpostaTesti()
{
    mostra_->setText(msgShowWindow);
    fine_->setText(msgQuit);
    Aggiorna();
}

QString Vassoio::Suggerimento() const
{
    return avvisi_.Suggerimento();
}

void Vassoio::Aggiorna()
{
    if (!icona_)
        return;
    // The program's picture with the state's light in its lower corner.
    QPixmap base(cartella_ + QStringLiteral("/Immagini/Ztr.bmp"));
    // Pictures are read from disk at each update. One that cannot be loaded is left out, and its
    // area stays transparent or shows the base picture.
    QPixmap luce(cartella_ + QLatin1Char('/') + avvisi_.Immagine());
    QPixmap figura(64, 64);
    figura.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is turned into an icon. The light
        // starts at 30 and is 34 wide and high, so it reaches exactly the 64 pixel edge.
        QPainter p(&figura);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!base.isNull())
            p.drawPixmap(figura.rect(), base);
        if (!luce.isNull())
            p.drawPixmap(QRect(30, 30, 34, 34), luce);
    }
    icona_->setIcon(QIcon(figura));
    icona_->setToolTip(avvisi_.Suggerimento());
}

void Vassoio::Stato(int16_t stato)
{
    avvisi_.Stato(stato);
    Aggiorna();
}

void Vassoio::NonRisponde()
{
    // The argument is evaluated before Notifica looks at the setting, so avvisi_ hears of the
    // event even with notices off.
    Notifica(avvisi_.NonRisponde());
    Aggiorna();
}

void Vassoio::PortaPerduta()
{
    Notifica(avvisi_.PortaPerduta());
    Aggiorna();
}

void Vassoio::RegistrazioneGuasta()
{
    Notifica(avvisi_.RegistrazioneGuasta());
    Aggiorna();
}

void Vassoio::EventiSospesi(int numero)
{
    avvisi_.EventiSospesi(numero);
    Aggiorna();
}

void Vassoio::Inoltro(const QStringList &nonRaggiunte, qint64 inAttesa)
{
    // Every acknowledged batch changes the count: the tooltip alone, not the picture.
    avvisi_.Inoltro(nonRaggiunte, inAttesa);
    if (icona_)
        icona_->setToolTip(avvisi_.Suggerimento());
}

void Vassoio::Notifica(const QString &testo)
{
    if (testo.isEmpty() || !notifiche_)
        return;
    // Emitted before delivery is tried, so it tells that a notice was allowed and not that the
    // desktop showed it.
    emit Notificato(testo);
    const QString titolo = msgMultiprotocolInterface;
    // The desktop's notification service, asked without waiting; without
    // one the tray's balloon, without a tray nothing.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Captures copies and a guarded pointer, because it may run when the reply arrives, after this
    // call has returned.
    auto balloon = [icona = QPointer<QSystemTrayIcon>(icona_), titolo, testo] {
        if (icona && icona->isVisible())
            icona->showMessage(titolo, testo, QSystemTrayIcon::Critical);
    };
    if (!bus.isConnected()) {
        balloon();
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Order and types must match the Notify call, hence the casts. 0 replaces no earlier notice,
    // urgency 2 is critical and must be a byte, and -1 leaves the duration to the service.
    m << QStringLiteral("ztr") << uint(0) << QStringLiteral("ztr") << titolo << testo << QStringList()
      << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                     {QStringLiteral("desktop-entry"), QStringLiteral("ztr")}}
      << int(-1);
    auto *attesa = new QDBusPendingCallWatcher(bus.asyncCall(m), this);
    connect(attesa, &QDBusPendingCallWatcher::finished, this, [balloon](QDBusPendingCallWatcher *w) {
        // A connected bus may still have no notification service; the error reply then leads to
        // the balloon.
        if (w->isError())
            balloon();
        w->deleteLater();
    });
}

} // namespace ztr
