/*
 * Converts between twips and screen pixels, shows message boxes, wires the Return and Escape keys,
 * and gives child windows a common life inside the main window's MDI area. A FinestraFiglia starts
 * as a plain widget; the first Mostra wraps it in a subwindow, and from then on Sotto finds that
 * wrapper through the parent widget. Attiva, ChiudiFinestra and Esterno act on the wrapper when
 * there is one and on the widget itself otherwise. Wrapper and content both delete themselves on
 * close, so a plain pointer to either must not be used after that.
 */
#include "app/ui/finestra.h"
#include "app/ui/mdiform1.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace ztr {

namespace {
double Scala()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInch() / 96.0 : 1.0;
}
} // namespace

int Px(int twips)
{
    // An inch is 1440 twips, so 15 twips make a pixel at 96 dpi: 1500 twips give 100 pixels there
    // and 125 at 120 dpi.
    return qRound(twips / 15.0 * Scala());
}

int Twips(int px)
{
    // The inverse of Px up to rounding: a value converted there and back may differ by a few
    // twips.
    return qRound(px * 15.0 / Scala());
}

QMessageBox::StandardButton Messaggio(const QString &testo, QMessageBox::Icon icona,
                                      QMessageBox::StandardButtons pulsanti, QWidget *genitore)
{
    if (!genitore)
        genitore = MDIForm1::Istanza();
    QMessageBox box(icona, QStringLiteral("Ztr"), testo, pulsanti, genitore);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox *MessaggioNonBloccante(const QString &testo, QMessageBox::Icon icona, QWidget *genitore)
{
    if (!genitore)
        genitore = MDIForm1::Istanza();
    // Returns while the box is still on screen. The box deletes itself when closed, so the
    // returned pointer is good only until then.
    auto *box = new QMessageBox(icona, QStringLiteral("Ztr"), testo, QMessageBox::Ok, genitore);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

void InvioPremeOk(QWidget *finestra, QPushButton *ok)
{
    for (int tasto : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *s = new QShortcut(QKeySequence(tasto), finestra);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, finestra, [finestra, ok] {
            // A focused push button takes the key instead of ok, so Return on Cancel cancels.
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

FinestraFiglia::FinestraFiglia(QWidget *genitore)
    : QWidget(genitore)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QMdiSubWindow *FinestraFiglia::Mostra(int sinistra, int alto, Stile stile)
{
    MDIForm1 *m = MDIForm1::Istanza();
    QMdiSubWindow *sub = Sotto();
    if (!sub) {
        Qt::WindowFlags f = Qt::SubWindow;
        if (stile == Fissa || stile == FissaImmobile)
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        else if (stile == SenzaBordo)
            f |= Qt::FramelessWindowHint;
        else
            f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                | Qt::WindowCloseButtonHint;
        // The area makes the new subwindow the parent of this widget, which is what lets Sotto
        // find it on the next call and skip this block.
        sub = m->Area()->addSubWindow(this, f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(m->windowIcon());
        if (stile == FissaImmobile) {
            sub->installEventFilter(this);
            sub->setSystemMenu(nullptr);   // no Move from the keyboard either
        }
        if (stile != Ridimensionabile) {
            adjustSize();
            sub->adjustSize();
            // Fixed after both adjustSize calls, so the frame is sized around the final content.
            sub->setFixedSize(sub->sizeHint());
        }
    }
    // Negative positions are pulled to the edge: -20, 35 becomes 0, 35, keeping the title bar
    // within reach.
    sub->move(std::max(0, sinistra), std::max(0, alto));
    sub->show();
    sub->raise();
    m->Area()->setActiveSubWindow(sub);
    return sub;
}

bool FinestraFiglia::eventFilter(QObject *o, QEvent *e)
{
    // Not movable: a drag on the title bar is not passed on; presses and
    // releases still reach the close button.
    if (o == Sotto() && e->type() == QEvent::MouseMove
        && (static_cast<QMouseEvent *>(e)->buttons() & Qt::LeftButton))
        return true;
    return QWidget::eventFilter(o, e);
}

QMdiSubWindow *FinestraFiglia::Sotto() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void FinestraFiglia::Attiva()
{
    if (QMdiSubWindow *s = Sotto()) {
        s->showNormal();
        s->raise();
        MDIForm1::Istanza()->Area()->setActiveSubWindow(s);
    }
    activateWindow();
    setFocus();
}

bool FinestraFiglia::ChiudiFinestra()
{
    // Raised for the duration of close(), so close handling can tell a close by code from one by
    // the user. Deletion on close is deferred to the event loop, so the member can still be reset
    // afterwards.
    chiusuraDaCodice_ = true;
    const bool ok = Sotto() ? Sotto()->close() : close();
    chiusuraDaCodice_ = false;
    return ok;
}

QSize FinestraFiglia::Esterno() const
{
    return Sotto() ? Sotto()->frameGeometry().size() : frameGeometry().size();
}

} // namespace ztr
