#pragma once
// Placing of the registry's child windows over the user list.
class QMdiSubWindow;
class QWidget;

namespace ztr {

// Places a child window centred over another one, a third of the way down.
void CentraSopra(QMdiSubWindow *sub, QWidget *sopra);

} // namespace ztr
