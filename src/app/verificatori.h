#pragma once
// The password verifiers in use (PasswordPrincipale, PasswordUtenti,
// PasswordDiagnostica), kept in step with the registry archive.
#include "security/flusso.h"

#include <QString>
#include <cstdint>

namespace ztr {

// The custodian of the three globals, for the program's password flow.
CustodePassword &CustodeProgramma();

// The in-memory verifier of a kind (1 main, 2 user list, 3 diagnostics).
QString &VerificatoreInMemoria(int16_t tipo);
bool PasswordImpostata(int16_t tipo);

// Reads the three verifiers from the registry archive; false, with nothing
// changed, when it cannot.
bool LeggiPasswordArchivio(QString *errore = nullptr);
// Sets (an empty text: clears) a password in the archive and, once stored,
// in memory. On failure nothing changes.
bool ImpostaPassword(int16_t tipo, const QString &digitata, QString *errore = nullptr);
bool RimuoviPassword(int16_t tipo, QString *errore = nullptr);

} // namespace ztr
