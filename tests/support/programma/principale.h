#pragma once
// The program in a test: a temporary program folder made the program's
// own, and the main window over it.
#include "app/ui/mdiform1.h"
#include "link/collegamento.h"
#include "link/portaseriale.h"
#include "support/attesa.h"
#include "support/cartella_temp.h"
#include "support/messaggi.h"
#include "support/simulatore.h"

#include <QApplication>
#include <QMdiArea>
#include <QStringList>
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
// folder the test has made.
struct Principale {
    enum Avvio { Completo, SoloFinestra };
    // righe: settings lines added to (and overriding) the defaults.
    explicit Principale(const QStringList &righe = {}, Avvio avvio = Completo);
    ~Principale();
    std::unique_ptr<CartellaProgramma> dir;   // Completo only
    RispostaMessaggi operatore;
    QString errore;   // of the start-up on disk; empty when it went well
    std::unique_ptr<MDIForm1> w;
    QString impostazione(const QString &chiave) const;
};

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
