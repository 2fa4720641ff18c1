#pragma once
// Reports from the central database: the events of one, several or all
// sites matching the event search's filters, streamed row by row.
#include "events/righe.h"
#include "events/ricerca.h"
#include "forward/destinazione.h"

#include <QStringList>
#include <functional>

namespace ztr {

// Called for every matching event in date, time, site order; false stops.
using RigaCentrale = std::function<bool(const QString &sito, const RigaEvento &riga)>;

// The matching events of the sites (empty: every site). totale, when given,
// receives their number before the first row is delivered. False with the
// plain-words error when the database cannot be read.
bool LeggiCentrale(const ImpostazioniPostgres &imp, const FiltriRicerca &f, const QStringList &siti,
                   const RigaCentrale &riga, qint64 *totale, QString *errore);

} // namespace ztr
