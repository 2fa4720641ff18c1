#pragma once
// The settings file "Impost.stp" of the program folder: lines of key "=" value,
// ended by CR LF. It is opened and closed within every call.
#include "archive/impostazioni.h"

#include <QString>
#include <cstdint>

namespace ztr {

// Value of the first line containing key followed by "=", trimmed; empty when none.
QString LeggiImpostazione(const QString &chiave);
// Replaces every line containing key "=" by riga, or appends riga; atomic.
// A file that is there but cannot be read is left as it is (false). On
// failure errore holds the path and the system's description.
bool ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore = nullptr);
// Creates the file anew with the five first-run lines.
bool ScriviImpostazioniPredefinite(int16_t lingua, QString *errore = nullptr);
// Index of the system's current printer in the printer list; -1 without printers.
// The printing subsystem installs the real query; the default answers -1.
int IndiceStampanteCorrente();
void ImpostaIndiceStampanteCorrente(int (*f)());

// Serial device behind port number n (1 to 8): the line "COMn=" of the
// settings, else "/dev/ttyS" followed by n - 1.
QString DispositivoCom(int n);

QString PercorsoImpostazioni();

} // namespace ztr
