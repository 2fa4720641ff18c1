#pragma once
// One registered user as plain values, for the screens, the printer and the
// duplicate report. Built from a record of the registry or of a copy of it.
#include <QString>

namespace ztr {

class Recordset;

struct RigaUtente {
    QString Codice, Tipo, Cognome, Nome, Note, CodTronc;
};

// The current record of rs; fields that the record set lacks stay empty.
RigaUtente RigaUtenteDa(const Recordset &rs);

} // namespace ztr
