#pragma once
// Drags a child window by its title bar, as the operator's mouse would.
#include <QPoint>

class QMdiSubWindow;

namespace ztr::test {

void TrascinaTitolo(QMdiSubWindow *sub, QPoint spostamento);

} // namespace ztr::test

namespace ztr::test {

// Where the close button of a child window's title bar is, in its coordinates.
QPoint PuntoChiusura(QMdiSubWindow *sub);
// A click on that button, through the window system as the mouse would.
void CliccaChiusura(QMdiSubWindow *sub);

} // namespace ztr::test
