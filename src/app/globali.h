#pragma once
// Process-wide state of the program.
#include "archive/contesto.h"
#include "util/versione.h"

#include <QString>
#include <cstdint>

namespace ztr {

// Settings values, read at start-up and kept up to date by the windows that change them.
extern int16_t PortaCom;          // "COM"
extern int16_t Lingua;            // "LINGUA"
extern int16_t NumEventiOdierni;  // "NUMEVOD"
extern int16_t MinutiControllo;   // "CHECK"
extern int16_t IndiceStampante;   // "PRN"
extern int16_t Protocollo;        // "PRTC"

// 0 on line, 1 not on line, 2 configured port not available.
extern int16_t StatoInterfaccia;

extern bool DiagnosticaAperta;
extern bool MessaggioAperto;
extern bool ChiusuraDaProgramma;

// Verifiers of the three passwords; empty when a password is not set.
extern QString PasswordPrincipale;
extern QString PasswordUtenti;
extern QString PasswordDiagnostica;

// Name of the printer the listings go to; empty = the system default.
extern QString StampanteCorrente;
inline void ImpostaStampanteCorrente(const QString &nome) { StampanteCorrente = nome; }

// Archive password of the installation.
extern QString PasswordArchivi;

// Folder of the program (of the executable unless --home says otherwise).
QString CartellaProgramma();
void ImpostaCartellaProgramma(const QString &cartella);
// Absolute path of a file given relative to the program folder ("Archivi/Fascie.orv").
QString Percorso(const QString &relativo);
// What the engines are given: the program folder and the archive password.
Contesto ContestoProgramma();

} // namespace ztr
