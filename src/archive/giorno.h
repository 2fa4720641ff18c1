#pragma once
// Day archives "Archivi/Eventi_" DD-MM-YYYY ".orv": opening one, and for
// reception opening or creating today's from the template.
#include "archive/contesto.h"

#include <QString>
#include <QStringList>

namespace ztr {

class Archivio;

// Opens the day archive of giorno (DD-MM-YYYY); false when it is missing or
// cannot be opened.
bool ApriGiorno(const Contesto &ctx, const QString &giorno, Archivio &db, QString *errore = nullptr);
// The same for reading only: nothing is written to the file on opening, and
// what is read until db is closed is one view of the archive, so close it
// once read. An archive in WAL mode, or one that a reader alone cannot open
// (a log left by a crash to bring in), is opened as ApriGiorno does.
bool ApriGiornoInLettura(const Contesto &ctx, const QString &giorno, Archivio &db, QString *errore = nullptr);

// The days from primo to ultimo (DD/MM/YYYY or DD-MM-YYYY, both included)
// whose archive is in "Archivi", as DD-MM-YYYY in calendar order. One listing
// of the folder, whatever the length of the range; a range past 31/12/9999
// ends there. The first day is taken as written, the others only when they
// are days of the calendar.
QStringList GiorniArchiviati(const Contesto &ctx, const QString &primo, const QString &ultimo);

// Opens the day archive of giorno, creating it from "Archivi/Eventiorg.orv"
// when missing. A file that is there but is not a readable day archive
// (damaged: a page of it fails the check) is renamed aside intact, never overwritten or deleted, and a
// fresh archive takes its place; accantonato then holds the damaged file's
// new path (empty otherwise). A fresh archive numbers its events above
// ultimoNoto (the highest ProgEv known to have been given for the day) and
// above what the damaged one still shows, so that no ProgEv of the day is
// given twice; it is put in place only once numbered. The archive is put in
// WAL mode for adding (one sync per commit); where that fails it stays as
// it is, still correct.
bool ApriOCreaGiorno(const Contesto &ctx, const QString &giorno, Archivio &db,
                     QString *accantonato = nullptr, QString *errore = nullptr, qint64 ultimoNoto = 0);
// The highest ProgEv a day archive has given, as far as its pages read: its
// counter and its highest event (0: none readable). UltimoProgEvDi opens the
// file (a damaged one set aside, say) read-only.
qint64 UltimoProgEv(Archivio &db);
qint64 UltimoProgEvDi(const Contesto &ctx, const QString &file);
// Renames the day archive of giorno aside intact (never deleted), with its
// log; accantonato holds its new path. Its connections must be closed.
bool AccantonaGiorno(const Contesto &ctx, const QString &giorno, QString *accantonato = nullptr,
                     QString *errore = nullptr);
// Closes a day archive that reception adds to: its log is brought into the
// file and the archive goes back to a rollback journal, so that a reader
// opens it without setting up a log. A switch that fails (another connection
// holds the archive) leaves it in WAL mode, still whole, and gives false with
// the reason; the archive is closed either way.
bool LasciaGiorno(Archivio &db, QString *errore = nullptr);

} // namespace ztr
