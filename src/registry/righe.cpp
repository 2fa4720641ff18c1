/*
 * Copies the current record field by field into a plain value, which keeps its text when the
 * record set later moves or closes.
 */
#include "registry/righe.h"

#include "archive/archivio.h"

namespace ztr {

RigaUtente RigaUtenteDa(const Recordset &rs)
{
    RigaUtente r;
    r.Codice = rs.Campo(QStringLiteral("Codice"));
    r.Tipo = rs.Campo(QStringLiteral("Tipo"));
    r.Cognome = rs.Campo(QStringLiteral("Cognome"));
    r.Nome = rs.Campo(QStringLiteral("Nome"));
    r.Note = rs.Campo(QStringLiteral("Note"));
    r.CodTronc = rs.Campo(QStringLiteral("CodTronc"));
    return r;
}

} // namespace ztr
