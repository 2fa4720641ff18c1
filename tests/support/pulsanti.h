#pragma once
// Buttons whose text would touch their edges.
#include <QStringList>

class QWidget;

namespace ztr::test {

// Names and texts of the window's buttons narrower than their text with
// 150 twips of room on each side; empty when every text has room.
QStringList PulsantiStretti(QWidget *finestra);

} // namespace ztr::test
