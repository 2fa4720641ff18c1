#pragma once
// The main window started over a simulated interface, and an operator who
// answers every message box.
#include "app/ui/mdiform1.h"
#include "link/collegamento.h"
#include "link/portaseriale.h"
#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QApplication>
#include <QMdiArea>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace ztr::test {

// Processes events until the condition holds or ms have passed.
bool AttendiFinche(const std::function<bool()> &condizione, int ms = 10000);

// Accepts every modal message box as soon as it shows and keeps its text.
class Operatore {
public:
    Operatore();
    QStringList testi;
    // Texts seen since the last call.
    QStringList prendi();
private:
    QTimer timer_;
};

// Settings lines mapping COM1 to COM8 to devices that do not exist.
QStringList PorteInesistenti();

// Program folder, settings and the main window after its load and hand-over.
struct Principale {
    // righe: settings lines added to (and overriding) the defaults.
    explicit Principale(const QStringList &righe);
    ~Principale();
    CartellaTemp dir;
    Operatore operatore;
    QString errore;   // of the start-up on disk; empty when it went well
    std::unique_ptr<MDIForm1> w;
    QString impostazione(const QString &chiave) const;
};

} // namespace ztr::test
