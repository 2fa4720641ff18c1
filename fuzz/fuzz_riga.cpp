// Event lines as they come from the port: any bytes, read as Latin-1.
#include "link/ricezione.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    const QString riga = QString::fromLatin1(reinterpret_cast<const char *>(dati), qsizetype(n));
    ztr::EventoDecodificato e;
    if (ztr::DecodificaRiga(riga, e)) {
        // An accepted line gives a code of at most nine characters, a known
        // type and one channel character.
        if (e.codice.size() > 9 || e.canale.size() != 1
            || (e.tipo != QLatin1String("TX") && e.tipo != QLatin1String("DKS")))
            std::abort();
    }
    return 0;
}
