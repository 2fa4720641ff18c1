// The answer to "&IC" after its banner: a configuration line up to CR, then
// the version text, both any bytes read as Latin-1.
#include "link/configurazione.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    const QString testo = QString::fromLatin1(reinterpret_cast<const char *>(dati), qsizetype(n));
    const qsizetype cr = testo.indexOf(QChar(13));
    const QString config = cr < 0 ? testo : testo.left(cr);
    const QString versione = cr < 0 ? QString() : testo.mid(cr + 1);
    const ztr::RisultatoConfig r = ztr::AnalizzaRisposta(config, versione);
    if (config.isEmpty()) {
        if (r.Nome != QLatin1String("-1"))
            std::abort();
        return 0;
    }
    if (r.Versione.size() > 3 || (r.Stato != QLatin1String("ENABLE") && r.Stato != QLatin1String("DISABLE")))
        std::abort();
    const int16_t p = ztr::NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale);
    if (p < 0 || p > 15)
        std::abort();
    return 0;
}
