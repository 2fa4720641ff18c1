#pragma once
// The program in a test: a temporary program folder made the program's
// own, and the main window over it.
#include "app/ui/mdiform1.h"
#include "link/collegamento.h"
#include "link/portaseriale.h"
#include "support/archivi_prova.h"
#include "support/attesa.h"
#include "support/cartella_temp.h"
#include "support/messaggi.h"
#include "support/simulatore.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <memory>

namespace ztr::test {

// A temporary folder that is the program folder (and its archive password
// the program's) for the life of the object.
class CartellaProgramma : public CartellaTemp {
public:
    explicit CartellaProgramma(bool conModelli = true);
};

// Settings lines mapping COM1 to COM8 to devices that do not exist.
QStringList PorteInesistenti();

// The main window. Completo: a program folder of its own with the settings,
// start-up on disk, the load and the hand-over after the splash.
// SoloFinestra: the window only, shown, without its load, over the program
// folder the test has made. Cartella: the program folder only; the test
// goes on with Prepara, Carica, Consegna or Finestra.
struct Principale {
    enum Avvio { Completo, SoloFinestra, Cartella };
    // righe: settings lines added to (and overriding) the defaults.
    explicit Principale(const QStringList &righe = {}, Avvio avvio = Completo);
    ~Principale();
    std::unique_ptr<CartellaProgramma> dir;   // Completo and Cartella only
    RispostaMessaggi operatore;
    QString errore;   // of the start-up on disk; empty when it went well
    std::unique_ptr<MDIForm1> w;
    QString impostazione(const QString &chiave) const;

    // The settings (defaults and righe) written again, and the start-up on disk.
    bool Prepara(const QStringList &righe = {});
    // A new main window, loaded: what its load answered.
    bool Carica();
    // The hand-over after the splash, unless its timer already ran.
    void Consegna();
    // A new main window without its load, shown.
    void Finestra();
};

// The program connected to the simulator: the simulator on a pseudo-terminal,
// a program folder with it as COM1 and a registry of the given users, started
// on disk. Avvia loads the main window, hands it over and waits for the
// interface to be identified.
struct ProgrammaConSimulatore {
    explicit ProgrammaConSimulatore(const QVector<UtenteProva> &utenti);
    Simulatore sim;
    Principale p{{}, Principale::Cartella};
    CartellaProgramma &dir = *p.dir;
    RispostaMessaggi &operatore = p.operatore;
    // Fails the test (ASSERT_NO_FATAL_FAILURE) when a step fails.
    void Avvia();
    MDIForm1 &w() { return *p.w; }
};

// The main window's menus (mnuFile, ...), their entries (mnuExit, ...) and
// its timers (tmrShow, ...), found by their object names; a missing one
// fails the test.
QMenu *Menu(MDIForm1 &m, const char *nome);
QAction *Azione(MDIForm1 &m, const char *nome);
QTimer *Timer(MDIForm1 &m, const char *nome);

// The visible child window of a kind inside the main window, or null.
template <class W> W *Aperta(MDIForm1 &m)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (W *w : m.findChildren<W *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace ztr::test
