#pragma once
// What an engine needs to reach the archives: the program folder and the
// archive password. Engines take it instead of reading the app's globals;
// the clock is util's Adesso(), which tests replace with ImpostaOrologio.
#include <QString>

namespace ztr {

struct Contesto {
    QString cartella;          // program folder
    QString passwordArchivi;   // archive password of the installation

    // Absolute path of a file given relative to the program folder ("Archivi/Fascie.orv").
    QString Percorso(const QString &relativo) const;
};

// "Archivi/Eventi_" DD-MM-YYYY ".orv", below the context's program folder.
QString PercorsoGiorno(const Contesto &ctx, const QString &giorno);

} // namespace ztr
