/*
 * Joins file names to the program folder, day archives included.
 */
#include "archive/contesto.h"

#include "archive/nomi.h"

#include <QDir>

namespace ztr {

QString Contesto::Percorso(const QString &relativo) const
{
    // filePath() returns an absolute relativo unchanged and does not check existence.
    return QDir(cartella).filePath(relativo);
}

QString PercorsoGiorno(const Contesto &ctx, const QString &giorno)
{
    return ctx.Percorso(nomi::Giorno(giorno));
}

} // namespace ztr
