#pragma once
// Start-up on disk, before any window: folders, settings, working archives
// and the message table.
#include <QString>

namespace ztr {

// Runs the start-up steps up to the message table. Returns the text to show
// when the program cannot start (the archives are then left untouched), or
// the empty text.
QString PreparaAvvio();

} // namespace ztr
