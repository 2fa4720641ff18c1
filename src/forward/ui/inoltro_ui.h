#pragma once
// The forwarder of the running program: started from the settings once the
// program has loaded, told of every line reception handles, its state on
// the interface state's feed, its backlog in the status bar; and the Tools
// menu entry of its set-up window.
#include "archive/contesto.h"
#include "forward/inoltro.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QMenu;

namespace ztr {

class Ambiente;
class frmInoltro;

class ServizioInoltro : public QObject {
    Q_OBJECT
public:
    // Hears the context's link; ctx: the archives it reads.
    ServizioInoltro(QMainWindow &principale, Ambiente &ambiente, const Contesto &ctx);
    ~ServizioInoltro() override;
    // Starts again with the settings as they are now.
    void Riavvia();
    Inoltratore &Motore() { return inoltratore_; }
    const Contesto &Ctx() const { return ctx_; }
    // Opens the set-up window, or brings it forward.
    void MostraFinestra();
    // The status bar's text: the events waiting, empty when none.
    QString TestoBarra() const;

private:
    void StatoLink(int16_t stato);
    void AggiornaBarra();
    Ambiente &ambiente_;
    Contesto ctx_;
    Inoltratore inoltratore_;
    QPointer<QLabel> barra_;
    QPointer<frmInoltro> finestra_;
    int16_t statoLink_ = 0;
    bool sospesi_ = false;
};

// Makes the service (a child of the main window) and its Tools menu entry.
ServizioInoltro *InstallaInoltro(QMainWindow &principale, Ambiente &ambiente, const Contesto &ctx, QMenu *strumenti);
// The entry's text in the current language.
void ImpostaTestiInoltro(QMainWindow &principale);

} // namespace ztr
