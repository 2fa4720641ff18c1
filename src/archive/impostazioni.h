#pragma once
// A settings file "Impost.stp": lines of key "=" value, ended by CR LF,
// opened and closed within every call. The program's own is the program
// folder's; app/impostazioni.h reads and writes that one.
#include "archive/contesto.h"

#include <QString>
#include <QStringList>

namespace ztr {

// The settings file of a program folder.
QString FileImpostazioni(const Contesto &ctx);
// Value of the first line containing key followed by "=", trimmed; empty when none.
QString LeggiImpostazioneDi(const QString &file, const QString &chiave);
// Replaces every line containing key "=" by riga, or appends riga; atomic.
// A file that is there but cannot be read is left as it is (false). On
// failure errore holds the path and the system's description.
bool ScriviImpostazioneIn(const QString &file, const QString &chiave, const QString &riga,
                          QString *errore = nullptr);
// Writes the file anew with these lines; atomic.
bool ScriviImpostazioni(const QString &file, const QStringList &righe, QString *errore = nullptr);
// Serial device behind port number n (1 to 8): the line "COMn=" of the
// file, else "/dev/ttyS" followed by n - 1.
QString DispositivoComDi(const QString &file, int n);

} // namespace ztr
