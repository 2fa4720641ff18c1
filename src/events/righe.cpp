/*
 * Turns the current row of either reader, a Recordset or a streaming Lettura, into a RigaEvento of
 * plain strings. Both overloads fetch the same eleven fields by column name, so the order of the
 * columns in the query doesn't matter.
 */
#include "events/righe.h"

#include "archive/archivio.h"

namespace ztr {

RigaEvento RigaEventoDa(const Recordset &rs)
{
    RigaEvento r;
    r.ProgEv = rs.Campo(QStringLiteral("ProgEv"));
    r.Codice = rs.Campo(QStringLiteral("Codice"));
    r.Data = rs.Campo(QStringLiteral("Data"));
    r.Ora = rs.Campo(QStringLiteral("Ora"));
    r.Tipo = rs.Campo(QStringLiteral("Tipo"));
    r.Canale = rs.Campo(QStringLiteral("Canale"));
    r.AbCh = rs.Campo(QStringLiteral("AbCh"));
    r.ZtrDis = rs.Campo(QStringLiteral("ZtrDis"));
    r.DataOrd = rs.Campo(QStringLiteral("DataOrd"));
    r.Cognome = rs.Campo(QStringLiteral("Cognome"));
    r.Nome = rs.Campo(QStringLiteral("Nome"));
    return r;
}

RigaEvento RigaEventoDa(const Lettura &l)
{
    // Must run while the reader stands on a row, as after an Avanza() that returned true; the
    // UTF-8 bytes become a QString that the row owns.
    auto campo = [&l](const char *nome) { return QString::fromUtf8(l.Campo(l.Colonna(nome))); };
    RigaEvento r;
    r.ProgEv = campo("ProgEv");
    r.Codice = campo("Codice");
    r.Data = campo("Data");
    r.Ora = campo("Ora");
    r.Tipo = campo("Tipo");
    r.Canale = campo("Canale");
    r.AbCh = campo("AbCh");
    r.ZtrDis = campo("ZtrDis");
    r.DataOrd = campo("DataOrd");
    r.Cognome = campo("Cognome");
    r.Nome = campo("Nome");
    return r;
}

} // namespace ztr
