/*
 * Base of the windows shown as subwindows of one MDI work area, with what they share: unit
 * conversion, message boxes, busy cursor, OK and Cancel buttons. RegistraPrincipale names the main
 * window and its area; without them AreaFinestre supplies an area of its own. A FinestraFiglia
 * enters the area at its first Mostra, which builds the frame and makes the window its event
 * filter; later calls only move and raise it. ChiudiFinestra marks a close as coming from code
 * while it lasts, for closeEvent to test.
 */
#include "ui/finestra.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>

namespace ztr {

namespace {
double Scala()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // 1.0 at 96 dpi, 1.5 at 144. Without a screen, 1.0 keeps Px and Twips usable.
    return s ? s->logicalDotsPerInch() / 96.0 : 1.0;
}
} // namespace

namespace {
// QPointers, so a window or area already destroyed reads as null instead of dangling.
struct Principale {
    QPointer<QMainWindow> finestra;
    QPointer<QMdiArea> area;
    QPointer<QMdiArea> propria;   // the kit's own work area, without a main window
};

Principale &principale()
{
    static Principale p;
    return p;
}
} // namespace

void RegistraPrincipale(QMainWindow *finestra, QMdiArea *area)
{
    principale().finestra = finestra;
    principale().area = area;
}

QMdiArea *AreaFinestre()
{
    Principale &p = principale();
    if (p.area)
        return p.area;
    // The own area deletes itself when closed, which nulls propria; the next call then makes a new
    // one.
    if (!p.propria) {
        p.propria = new QMdiArea;
        p.propria->setAttribute(Qt::WA_DeleteOnClose);
        p.propria->resize(Px(12000), Px(9000));
        p.propria->show();
    }
    return p.propria;
}

QMainWindow *FinestraPrincipale()
{
    return principale().finestra;
}

QRect GeometriaPrincipale()
{
    if (QMainWindow *m = FinestraPrincipale())
        return m->geometry();
    // May create the work area as a side effect.
    return AreaFinestre()->geometry();
}

namespace {
QStatusBar *BarraStato()
{
    QMainWindow *m = FinestraPrincipale();
    // statusBar() would make one.
    return m ? m->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

int AltezzaBarraStato()
{
    const QStatusBar *b = BarraStato();
    return b ? b->height() : 0;
}

int AltoBarraStato()
{
    QMdiArea *area = AreaFinestre();
    const QStatusBar *b = BarraStato();
    // Without a bar, the lower edge of the area stands in for the bar's top.
    if (!b)
        return area->height();
    // The bar is a direct child of the main window, so its geometry is in that window's
    // coordinates. mapFrom needs the main window to be an ancestor of the area.
    return area->mapFrom(FinestraPrincipale(), b->geometry().topLeft()).y();
}

// Leaves 1/fx of the spare width on the left and 1/fy of the spare height above. With 1000 by 700
// around 400 by 100, fx 2 and fy 3 give 300, 200. Without spare room the result is 0, not
// negative; fx and fy must not be 0.
QPoint InFrazione(const QSize &spazio, const QSize &esterno, int fx, int fy)
{
    return {std::max(0, (spazio.width() - esterno.width()) / fx),
            std::max(0, (spazio.height() - esterno.height()) / fy)};
}

// 15 twips make a pixel at 96 dpi: 1800 give 120 pixels there and 180 at 144 dpi.
int Px(int twips)
{
    return qRound(twips / 15.0 * Scala());
}

// Inverse of Px except for rounding: at 96 dpi Px(20) is 1, and Twips(1) is 15.
int Twips(int px)
{
    return qRound(px * 15.0 / Scala());
}

namespace {
// A message box placed over a given widget once its own size is known.
class Riquadro : public QMessageBox {
public:
    Riquadro(QMessageBox::Icon icona, const QString &testo, QMessageBox::StandardButtons pulsanti,
             QWidget *sopra)
        : QMessageBox(icona, QStringLiteral("Ztr"), testo, pulsanti, sopra), sopra_(sopra)
    {
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        // The base class goes first, since the centring below relies on the size it settles.
        QMessageBox::showEvent(e);
        // With no widget, or a top-level one, the placement Qt has given the box stays.
        if (!sopra_ || sopra_->isWindow())
            return;
        // A child window: its frame, not the whole main window.
        QWidget *cornice = sopra_;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(sopra_->parentWidget()))
            cornice = sub;
        const QPoint centro = cornice->mapToGlobal(cornice->rect().center());
        QRect r(QPoint(), frameGeometry().size());
        r.moveCenter(centro);
        if (const QScreen *s = cornice->screen()) {
            const QRect schermo = s->availableGeometry();
            // Keeps the box on the usable screen. The inner max stops the upper bound from falling
            // below the lower, which std::clamp does not allow; a box wider than the screen is
            // aligned at its left.
            r.moveLeft(std::clamp(r.left(), schermo.left(), std::max(schermo.left(), schermo.right() - r.width())));
            r.moveTop(std::clamp(r.top(), schermo.top(), std::max(schermo.top(), schermo.bottom() - r.height())));
        }
        move(r.topLeft());
    }

private:
    QWidget *sopra_;
};
} // namespace

namespace {
// While true, Messaggio shows nothing and answers by itself.
bool nessunaDomanda = false;
}

void NessunaDomanda(bool nessuna)
{
    nessunaDomanda = nessuna;
}

QMessageBox::StandardButton Messaggio(const QString &testo, QMessageBox::Icon icona,
                                      QMessageBox::StandardButtons pulsanti, QWidget *genitore)
{
    if (nessunaDomanda) {
        // The order matters, refusals first: Yes with No gives No, Ok with Cancel gives Cancel. A
        // set with none of the three gives NoButton, so Yes is not answered unasked.
        for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
            if (pulsanti & b)
                return b;
        return QMessageBox::NoButton;
    }
    // A hidden window is no use to centre on. The main window that replaces it may be null too,
    // and the box then has no parent.
    if (!genitore || !genitore->isVisible())
        genitore = FinestraPrincipale();
    Riquadro box(icona, testo, pulsanti, genitore);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Returns at once. The box deletes itself when closed, so the pointer is good only until then.
QMessageBox *MessaggioNonBloccante(const QString &testo, QMessageBox::Icon icona, QWidget *genitore)
{
    if (!genitore)
        genitore = FinestraPrincipale();
    auto *box = new QMessageBox(icona, QStringLiteral("Ztr"), testo, QMessageBox::Ok, genitore);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

QMessageBox::StandardButton FinestraFiglia::Messaggio(const QString &testo, QMessageBox::Icon icona,
                                                      QMessageBox::StandardButtons pulsanti,
                                                      QWidget *genitore)
{
    // Qualified because the member hides the free function; unqualified, it would call itself.
    return ztr::Messaggio(testo, icona, pulsanti, genitore ? genitore : this);
}

// Widens buttons to fit their text with 180 twips spare on each side, 24 pixels in all at 96 dpi,
// and does not narrow them. Mostra calls it only at the first showing, so button texts should be
// set before that.
void AdattaPulsanti(QWidget *finestra)
{
    for (QPushButton *b : finestra->findChildren<QPushButton *>()) {
        const int serve = std::max(b->sizeHint().width(),
                                   b->fontMetrics().horizontalAdvance(TogliAmpersand(b->text()))
                                       + Px(2 * 180));
        if (b->maximumWidth() < serve)
            b->setMaximumWidth(serve);
        if (b->minimumWidth() < serve)
            b->setMinimumWidth(serve);
    }
}

CursoreOccupato::CursoreOccupato()
{
    // Qt stacks override cursors, so these objects can nest: each destructor takes off one level.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreOccupato::~CursoreOccupato()
{
    QApplication::restoreOverrideCursor();
}

void InvioPremeOk(QWidget *finestra, QPushButton *ok)
{
    // Return and the keypad's Enter are separate keys. Shortcuts are needed because Qt honours a
    // default button only in dialogs.
    for (int tasto : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *s = new QShortcut(QKeySequence(tasto), finestra);
        // Limited to this window and its children, so windows sharing the main window do not
        // compete for the key.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, finestra, [finestra, ok] {
            // With the focus on a button, Enter presses that one: on Cancel it cancels.
            auto *b = qobject_cast<QPushButton *>(finestra->focusWidget());
            (b ? b : ok)->click();
        });
    }
}

void EscPremeAnnulla(QWidget *finestra, QPushButton *annulla)
{
    auto *s = new QShortcut(QKeySequence(Qt::Key_Escape), finestra);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(s, &QShortcut::activated, annulla, &QPushButton::click);
}

// The buttons are children of finestra, which deletes them; riga only arranges them, between two
// stretches when centred. The width option is a minimum, so AdattaPulsanti can still widen them.
OkAnnulla PulsantiOkAnnulla(QWidget *finestra, QBoxLayout *riga, const OpzioniOkAnnulla &opzioni)
{
    auto *ok = new QPushButton(msgOk, finestra);
    ok->setObjectName(opzioni.nomeOk);
    ok->setDefault(true);
    auto *annulla = new QPushButton(msgCancel, finestra);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    if (opzioni.centrati)
        riga->addStretch();
    for (QPushButton *b : {ok, annulla}) {
        if (opzioni.larghezza > 0)
            b->setMinimumWidth(Px(opzioni.larghezza));
        riga->addWidget(b);
    }
    if (opzioni.centrati)
        riga->addStretch();
    InvioPremeOk(finestra, ok);
    if (opzioni.escAnnulla)
        EscPremeAnnulla(finestra, annulla);
    return {ok, annulla};
}

OkAnnulla PulsantiOkAnnulla(QWidget *finestra, QBoxLayout *riga, const QString &nomeOk)
{
    OpzioniOkAnnulla opzioni;
    opzioni.nomeOk = nomeOk;
    return PulsantiOkAnnulla(finestra, riga, opzioni);
}

struct FinestraFiglia::Comune {
    // Null in a window built without one; Amb() must not be called there.
    Ambiente *ambiente = nullptr;
    // Set at the first Mostra, read by eventFilter.
    bool immobile = false;
    bool chiusuraDaCodice = false;
};

FinestraFiglia::FinestraFiglia(QWidget *genitore)
    : QWidget(genitore), comune_(std::make_unique<Comune>())
{
    // Qt defers this deletion to the event loop, so members can still be used after close()
    // returns.
    setAttribute(Qt::WA_DeleteOnClose);
}

FinestraFiglia::FinestraFiglia(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(genitore)
{
    comune_->ambiente = &ambiente;
}

FinestraFiglia::~FinestraFiglia() = default;

Ambiente &FinestraFiglia::Amb() const
{
    Q_ASSERT(comune_->ambiente);
    return *comune_->ambiente;
}

bool FinestraFiglia::ChiusuraDaCodice() const
{
    return comune_->chiusuraDaCodice;
}

// Puts the window into the work area at the first call, and only then does stile count. Later
// calls reuse the frame and just move, show and activate it.
QMdiSubWindow *FinestraFiglia::Mostra(int sinistra, int alto, Stile stile)
{
    QMdiArea *area = AreaFinestre();
    QMdiSubWindow *sub = Sotto();
    if (!sub) {
        Qt::WindowFlags f = Qt::SubWindow;
        if (stile == Fissa || stile == FissaImmobile)
            // The frame draws the close box only with the system menu hint;
            // the fixed-size hint keeps its borders from offering a resize.
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        else if (stile == SenzaBordo)
            f |= Qt::FramelessWindowHint;
        else
            f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                | Qt::WindowCloseButtonHint;
        // Makes the frame this window's parent, which is how Sotto() finds it from here on.
        sub = area->addSubWindow(this, f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (const QMainWindow *m = FinestraPrincipale())
            sub->setWindowIcon(m->windowIcon());
        sub->installEventFilter(this);
        comune_->immobile = stile == FissaImmobile;
        // A fixed window keeps only its close box: the frame's own menu
        // (Move, Stay on Top, Close) has no texts in the program's languages,
        // and an immovable one must not be moved from the keyboard either.
        if (stile == Fissa || stile == FissaImmobile)
            sub->setSystemMenu(nullptr);
        AdattaPulsanti(this);
        // After AdattaPulsanti, because wider buttons change the size that is fixed here.
        if (stile != Ridimensionabile) {
            adjustSize();
            sub->adjustSize();
            sub->setFixedSize(sub->sizeHint());
        }
    }
    sub->move(std::max(0, sinistra), std::max(0, alto));
    sub->show();
    sub->raise();
    area->setActiveSubWindow(sub);
    return sub;
}

bool FinestraFiglia::eventFilter(QObject *o, QEvent *e)
{
    if (o != Sotto())
        return QWidget::eventFilter(o, e);
    // Not movable: a drag on the title bar is not passed on; presses and
    // releases still reach the close button.
    if (comune_->immobile && e->type() == QEvent::MouseMove
        && (static_cast<QMouseEvent *>(e)->buttons() & Qt::LeftButton))
        return true;
    // The frame knows which title button is under the mouse only from a move;
    // a window that has just come to lie under a still mouse (the one behind
    // a window closed) would take the first click for nothing.
    if (e->type() == QEvent::MouseButtonPress) {
        const auto *p = static_cast<QMouseEvent *>(e);
        QMouseEvent sopra(QEvent::MouseMove, p->position(), p->globalPosition(), Qt::NoButton,
                          Qt::NoButton, p->modifiers());
        // Delivered at once, before the press goes on. The move passes through this filter too,
        // but with no button held it is neither stopped nor repeated.
        QApplication::sendEvent(o, &sopra);
    }
    return QWidget::eventFilter(o, e);
}

// Null until the first Mostra, unless the parent given at construction is itself a subwindow.
QMdiSubWindow *FinestraFiglia::Sotto() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void FinestraFiglia::Attiva()
{
    if (QMdiSubWindow *s = Sotto()) {
        // Brings back a minimised window; a maximised one also returns to its normal size.
        s->showNormal();
        s->raise();
        if (QMdiArea *area = s->mdiArea())
            area->setActiveSubWindow(s);
    }
    activateWindow();
    setFocus();
}

bool FinestraFiglia::ChiudiFinestra()
{
    comune_->chiusuraDaCodice = true;
    // The subwindow passes the close on to this window's closeEvent, and a refusal there makes the
    // result false.
    const bool ok = Sotto() ? Sotto()->close() : close();
    // Needed above all after a refusal: a later click on the close box must not pass for a close
    // from code.
    comune_->chiusuraDaCodice = false;
    return ok;
}

QSize FinestraFiglia::Esterno() const
{
    return Sotto() ? Sotto()->frameGeometry().size() : frameGeometry().size();
}

} // namespace ztr
