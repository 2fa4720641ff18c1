#pragma once
// Start-up on disk, before any window: folders, settings, working archives
// and the message table.
#include <QString>

namespace ztr {

// Runs the start-up steps up to the message table. False when the program
// cannot start (the archives are then left untouched); errore then holds
// the text to show.
bool PreparaAvvio(QString *errore = nullptr);

} // namespace ztr
