#pragma once
// Day archives "Archivi/Eventi_" DD-MM-YYYY ".orv": opening one, and for
// reception opening or creating today's from the template.
#include "archive/contesto.h"

#include <QString>

namespace ztr {

class Archivio;

// Opens the day archive of giorno (DD-MM-YYYY); false when it is missing or
// cannot be opened.
bool ApriGiorno(const Contesto &ctx, const QString &giorno, Archivio &db, QString *errore = nullptr);

// Opens the day archive of giorno, creating it from "Archivi/Eventiorg.orv"
// when missing. A file that is there but is not a readable day archive
// (damaged) is renamed aside intact, never overwritten or deleted, and a
// fresh archive takes its place; accantonato then holds the damaged file's
// new path (empty otherwise).
bool ApriOCreaGiorno(const Contesto &ctx, const QString &giorno, Archivio &db,
                     QString *accantonato = nullptr, QString *errore = nullptr);

} // namespace ztr
