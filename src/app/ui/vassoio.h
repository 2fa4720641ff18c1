#pragma once
// The program in the desktop's tray and notifications: a tray icon (when the
// desktop offers a tray) whose picture and tooltip follow the interface
// state, with a menu to show the window and to end; notices through the
// desktop's notification service, else the tray's balloon, else none.
#include "app/avvisi.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace ztr {

class Vassoio : public QObject
{
    Q_OBJECT
public:
    // finestra: the window the menu shows. cartella: the program folder,
    // for the pictures.
    Vassoio(QWidget *finestra, const QString &cartella, QObject *genitore = nullptr);
    ~Vassoio() override;

    // False on a desktop without a tray: nothing is shown.
    bool Presente() const;
    void NotificheAttive(bool attive) { notifiche_ = attive; }
    bool Notifiche() const { return notifiche_; }
    // Menu texts, tooltip and picture in the current language.
    void ImpostaTesti();

    // The link's events.
    void Stato(int16_t stato);
    void NonRisponde();
    void PortaPerduta();
    void RegistrazioneGuasta();
    void EventiSospesi(int numero);
    // The forwarder's state (see Avvisi::Inoltro).
    void Inoltro(const QStringList &nonRaggiunte, qint64 inAttesa);

    const Avvisi &Situazione() const { return avvisi_; }
    QString Suggerimento() const;
    QMenu *Menu() const { return menu_.get(); }

signals:
    // A notice was given (after the setting allowed it), with its text.
    void Notificato(const QString &testo);
    // The menu's end entry.
    void FineRichiesta();

private:
    void Aggiorna();
    void Notifica(const QString &testo);

    QPointer<QWidget> finestra_;
    QString cartella_;
    Avvisi avvisi_;
    std::unique_ptr<QMenu> menu_;
    QAction *mostra_ = nullptr, *fine_ = nullptr;
    QSystemTrayIcon *icona_ = nullptr;
    bool notifiche_ = true;
};

// Shows a window (also one hidden or minimised) and brings it to the front.
void PortaInPrimoPiano(QWidget *finestra);

class IstanzaUnica;
// Takes the program folder for this process. -1: go on with the start;
// otherwise the exit status (0: the running program was asked to come
// forward; 1: it does not answer, which the operator is told).
int PrendiCartella(IstanzaUnica &istanza, const QString &cartella);

} // namespace ztr
