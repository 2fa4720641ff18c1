/*
 * Probes a device through a temporary PortaSeriale, either just opening it or asking the interface
 * to name itself. Both functions block the caller, and false does not tell a port that will not
 * open from one that does not answer.
 */
#include "link/rilevamento.h"

#include "link/configurazione.h"
#include "link/portaseriale.h"

#include <QDeadlineTimer>

namespace ztr {

namespace {
constexpr int kTentativi = 4;
constexpr int kLimiteRisposta = 1000; // ms
}

bool PortaDisponibile(const QString &dispositivo)
{
    PortaSeriale ProvaCom;
    if (!ProvaCom.Apri(dispositivo))
        return false;
    ProvaCom.Chiudi();
    return true;
}

bool ProvaInterfaccia(const QString &dispositivo)
{
    PortaSeriale ProvaCom;
    ProvaCom.ImpostaSoglia(0);
    if (!ProvaCom.Apri(dispositivo))
        return false;
    bool riuscita = false;
    for (int i = 0; i < kTentativi && !riuscita && ProvaCom.Aperta(); ++i) {
        // Clears what an earlier attempt left, so that late characters do not spoil the start of
        // this answer.
        ProvaCom.Svuota();
        ProvaCom.Scrivi(kDomanda);
        const QDeadlineTimer scadenza(kLimiteRisposta);
        QByteArray raccolti;
        // The six characters share one deadline; a shorter answer fails the comparison and leads
        // to the next attempt.
        while (raccolti.size() < 6 && !scadenza.hasExpired()) {
            const int c = ProvaCom.LeggiCarattere(scadenza);
            if (c < 0)
                break;
            raccolti += char(c);
        }
        riuscita = raccolti.startsWith(kBanner.left(6).toLatin1());
    }
    ProvaCom.Chiudi();
    return riuscita;
}

} // namespace ztr
