#pragma once
// Drags a child window by its title bar, as the operator's mouse would.
#include <QPoint>

class QMdiSubWindow;

namespace ztr::test {

void TrascinaTitolo(QMdiSubWindow *sub, QPoint spostamento);

} // namespace ztr::test
