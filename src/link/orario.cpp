/*
 * Decides whether a moment is enabled: it must lie in a band marked for its weekday and outside
 * the holiday periods. Both loops stop at the first entry that starts later, so an unsorted list
 * would give wrong answers.
 */
#include "link/orario.h"

#include "util/aiuti.h"
#include "util/orologio.h"

namespace ztr {

bool InFasciaAbilitata(int minutiOra, int giornoSettimana, const QString &oggiOrd,
                       const QVector<Fascia> &fasce, const QVector<Periodo> &ferie)
{
    // The fields of giorni start at Monday: 2 gives 0, 7 gives 5, and Sunday, 1, goes to 6.
    const int campo = giornoSettimana == 1 ? 6 : giornoSettimana - 2;
    if (campo < 0 || campo > 6)
        return false;

    bool abilitata = false;
    for (const Fascia &f : fasce) {
        if (MinutiDaOra(f.Da) > minutiOra)
            break; // this band and every later one start after now
        if (MinutiDaOra(f.A) >= minutiOra && f.giorni[campo] == QLatin1String("X")) {
            abilitata = true;
            break;
        }
    }
    if (!abilitata)
        return false;

    for (const Periodo &p : ferie) {
        if (oggiOrd < p.DalGiornoOrd)
            break;
        // Both end days count as holiday.
        if (oggiOrd <= p.AlGiornoOrd)
            return false;
    }
    return true;
}

bool InFasciaAbilitata(const QVector<Fascia> &fasce, const QVector<Periodo> &ferie)
{
    return InFasciaAbilitata(MinutiDaOra(OraDiSistema().left(5)), GiornoSettimana(),
                             DataOrdinabile(ScambiaGiornoMese(DataDiSistema())), fasce, ferie);
}

} // namespace ztr
