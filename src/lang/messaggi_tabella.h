#pragma once
// Private to the localisation library: the rows of the message table.
#include "lang/messaggi.h"

namespace ztr {

// One message key and its texts in the languages 1 to 4 (index lingua - 1).
struct RigaMessaggio {
    QString *chiave;
    const char *nome;
    const char16_t *testi[4];
};

inline constexpr int NumeroRigheMessaggi = 340;

// Defined in messaggi_tabella.cpp, one row per key of messaggi.h.
extern const RigaMessaggio TabellaMessaggi[];

} // namespace ztr
