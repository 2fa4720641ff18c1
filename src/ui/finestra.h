#pragma once
// Common ground of the child windows: placement in twips inside the main
// window, fixed size, message boxes titled with the program's title.
#include <QMessageBox>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace ztr {

class Ambiente;

// The main window registers itself and its work area once; child windows
// are placed in that area and message boxes without a shown window open over
// the main window. Without one (tests) the kit makes a work area of its own.
void RegistraPrincipale(QMainWindow *principale, QMdiArea *area);
QMdiArea *AreaFinestre();
// The main window, or null when none is registered.
QMainWindow *FinestraPrincipale();
// Outer geometry of the main window (else of the work area): windows are
// placed at fractions of its size.
QRect GeometriaPrincipale();
// Height of the main window's status bar; 0 without one.
int AltezzaBarraStato();
// Top of the status bar in work-area coordinates (the area's height without one).
int AltoBarraStato();
// A window of outer size esterno at 1/fx of the free width and 1/fy of the
// free height of spazio, never at a negative position.
QPoint InFrazione(const QSize &spazio, const QSize &esterno, int fx, int fy);

// Twips to pixels: 15 twips a pixel at 96 dpi, scaled with the screen.
int Px(int twips);
int Twips(int px);

// Message box in the current language, titled "Ztr", centred over the shown
// window genitore (the main window when there is none).
QMessageBox::StandardButton Messaggio(const QString &testo, QMessageBox::Icon icona,
                                      QMessageBox::StandardButtons pulsanti = QMessageBox::Ok,
                                      QWidget *genitore = nullptr);

// From now on Messaggio shows nothing and answers at once with the most
// cautious of its buttons (Cancel, No, else Ok): the program is ending on a
// signal, with nobody to ask. false: boxes again (tests).
void NessunaDomanda(bool nessuna = true);

// The same without waiting for the answer: the program goes on (reception
// included) while the box is shown; it deletes itself when closed.
QMessageBox *MessaggioNonBloccante(const QString &testo, QMessageBox::Icon icona,
                                   QWidget *genitore = nullptr);

// Enter and Return press the button that has the focus, else ok.
void InvioPremeOk(QWidget *finestra, QPushButton *ok);
// Escape presses the cancel button anywhere in the window.
void EscPremeAnnulla(QWidget *finestra, QPushButton *annulla);

// The OK and Cancel buttons of a window, added to riga in that order and
// named nomeOk and "cmdAnnulla": OK is the default button, Enter presses it
// and, unless the window says otherwise, Escape presses Cancel.
struct OkAnnulla {
    QPushButton *ok;
    QPushButton *annulla;
};
struct OpzioniOkAnnulla {
    QString nomeOk = QStringLiteral("cmdOk");
    bool escAnnulla = true;   // Escape presses Cancel
    bool centrati = false;    // a stretch on each side of the pair
    int larghezza = 0;        // least width of each button in twips
};
OkAnnulla PulsantiOkAnnulla(QWidget *finestra, QBoxLayout *riga, const OpzioniOkAnnulla &opzioni);
OkAnnulla PulsantiOkAnnulla(QWidget *finestra, QBoxLayout *riga, const QString &nomeOk = QStringLiteral("cmdOk"));

// Every button of the window at least as wide as its text with a margin on
// each side, whatever the language.
void AdattaPulsanti(QWidget *finestra);

// The busy cursor for as long as it lives.
class CursoreOccupato {
public:
    CursoreOccupato();
    ~CursoreOccupato();
    CursoreOccupato(const CursoreOccupato &) = delete;
    CursoreOccupato &operator=(const CursoreOccupato &) = delete;
};

class FinestraFiglia : public QWidget {
    Q_OBJECT
public:
    // FissaImmobile: fixed size and not movable by the operator.
    enum Stile { Fissa, FissaImmobile, Ridimensionabile, SenzaBordo };
    explicit FinestraFiglia(QWidget *genitore = nullptr);
    // A window built with the application context it reads and changes.
    explicit FinestraFiglia(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~FinestraFiglia() override;

    // Shows the window as a child of the main window at left/top in pixels of
    // its work area (negative values are clamped to 0).
    QMdiSubWindow *Mostra(int sinistra, int alto, Stile stile = Fissa);
    QMdiSubWindow *Sotto() const;
    // Brings an already shown window to the front.
    void Attiva();
    // Closes the window from the program (ChiusuraDaCodice() is true meanwhile).
    bool ChiudiFinestra();
    // Outer size (frame included) once shown, in pixels.
    QSize Esterno() const;

protected:
    // The context the window was built with.
    Ambiente &Amb() const;
    // Inside a window a message box opens over the window that raised it.
    QMessageBox::StandardButton Messaggio(const QString &testo, QMessageBox::Icon icona,
                                          QMessageBox::StandardButtons pulsanti = QMessageBox::Ok,
                                          QWidget *genitore = nullptr);
    bool eventFilter(QObject *o, QEvent *e) override;
    // True while the window is being closed by the program rather than by the
    // operator's close box.
    bool ChiusuraDaCodice() const;

private:
    struct Comune;
    std::unique_ptr<Comune> comune_;
};

} // namespace ztr
