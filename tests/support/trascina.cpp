#include "trascina.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace ztr::test {

void TrascinaTitolo(QMdiSubWindow *sub, QPoint spostamento)
{
    const QPoint titolo(sub->width() / 2, 6);
    auto manda = [sub](QEvent::Type t, QPoint pos, Qt::MouseButtons tasti) {
        QMouseEvent e(t, pos, sub->mapToGlobal(pos), Qt::LeftButton, tasti, Qt::NoModifier);
        QApplication::sendEvent(sub, &e);
    };
    manda(QEvent::MouseMove, titolo, Qt::NoButton);
    manda(QEvent::MouseButtonPress, titolo, Qt::LeftButton);
    manda(QEvent::MouseMove, titolo + spostamento, Qt::LeftButton);
    manda(QEvent::MouseButtonRelease, titolo + spostamento, Qt::NoButton);
    QApplication::processEvents();
}

} // namespace ztr::test
