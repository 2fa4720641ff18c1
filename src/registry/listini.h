#pragma once
// The listing of the user list.
#include "print/listini.h"
#include "registry/righe.h"

namespace ztr {

extern const DescrizioneListino ListinoUtenti;

QString ValoreCampo(Campo c, const RigaUtente &r);

} // namespace ztr
