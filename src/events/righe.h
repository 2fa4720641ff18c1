#pragma once
// One stored event as plain values, for the screens, the printer and the
// export. Built from a record of a day archive or of the search results.
#include <QString>

namespace ztr {

class Lettura;
class Recordset;

struct RigaEvento {
    QString ProgEv, Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd;
    QString Cognome, Nome;   // from a registry copy; empty when not registered
};

// The current record of rs; fields that the record set lacks stay empty.
RigaEvento RigaEventoDa(const Recordset &rs);
// The same from the current record of a streaming reading.
RigaEvento RigaEventoDa(const Lettura &l);

} // namespace ztr
