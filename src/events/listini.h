#pragma once
// The listings of events: today's events, the last events and the search.
#include "events/righe.h"
#include "print/listini.h"

namespace ztr {

extern const DescrizioneListino ListinoEventiOdierni;
extern const DescrizioneListino ListinoRicercaEventi;
extern const DescrizioneListino ListinoUltimiEventi;

QString ValoreCampo(Campo c, const RigaEvento &r);

} // namespace ztr
