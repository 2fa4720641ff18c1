#pragma once
// Weekly time bands and holiday periods: is the interface to be enabled now?
#include "schedule/orari.h"

namespace ztr {

// minutiOra: minutes since midnight; giornoSettimana: 1 = Sunday ... 7 =
// Saturday; oggiOrd: YYYYMMDD. fasce ordered by Da, ferie by DalGiornoOrd.
bool InFasciaAbilitata(int minutiOra, int giornoSettimana, const QString &oggiOrd,
                       const QVector<Fascia> &fasce, const QVector<Periodo> &ferie);

// The same at the computer's clock.
bool InFasciaAbilitata(const QVector<Fascia> &fasce, const QVector<Periodo> &ferie);

} // namespace ztr
