/*
 * Plays the operator's mouse on a child window's title bar, to drag it or to close it. The drag
 * sends its events straight to the window, while the close click first asks the style where the
 * button is drawn.
 */
#include "trascina.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace ztr::test {

void TrascinaTitolo(QMdiSubWindow *sub, QPoint spostamento)
{
    const QPoint titolo(sub->width() / 2, 6);
    auto manda = [sub](QEvent::Type t, QPoint pos, Qt::MouseButtons tasti) {
        QMouseEvent e(t, pos, sub->mapToGlobal(pos), Qt::LeftButton, tasti, Qt::NoModifier);
        QApplication::sendEvent(sub, &e);
    };
    // A move with no button down comes first, because QMdiSubWindow picks the operation, move or
    // resize, from where the pointer hovers before the press.
    manda(QEvent::MouseMove, titolo, Qt::NoButton);
    manda(QEvent::MouseButtonPress, titolo, Qt::LeftButton);
    manda(QEvent::MouseMove, titolo + spostamento, Qt::LeftButton);
    manda(QEvent::MouseButtonRelease, titolo + spostamento, Qt::NoButton);
    QApplication::processEvents();
}

} // namespace ztr::test

namespace ztr::test {

QPoint PuntoChiusura(QMdiSubWindow *sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    // The window flags decide which buttons the bar has, and so where the close button falls.
    opt.titleBarFlags = sub->windowFlags();
    opt.text = sub->windowTitle();
    const int bordo = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int alto = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    // With a width of 300, a border of 4 and a height of 24, the bar is 292 by 20 at (4, 4).
    opt.rect = QRect(bordo, bordo, sub->width() - 2 * bordo, alto - bordo);
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub)
        .center();
}

void CliccaChiusura(QMdiSubWindow *sub)
{
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, PuntoChiusura(sub));
    QApplication::processEvents();
}

} // namespace ztr::test
