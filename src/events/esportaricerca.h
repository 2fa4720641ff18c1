#pragma once
// The event search written straight to its output: each day's matches go to
// a spreadsheet writer (or to the rows of a listing) as soon as the day is
// read, with no result archive in between.
#include "events/esporta.h"
#include "events/ricerca.h"
#include "events/righe.h"

#include <QVector>

namespace ztr {

// Runs the search into the writer's file, rows as EsportaRisultati writes
// them. A writer whose sheet is bounded (.xls) gets its rows only once the
// search has ended within the bound: a larger result is refused with
// nothing written. The file is replaced only once complete. Unreadable
// days and a cancel are told by the search.
EsitoEsportazione EsportaRicerca(RicercaEventi &ricerca, const FiltriRicerca &f, const Nominativi &nomi,
                                 ScrittoreFoglio &scrittore, const QString &percorso, const QString &foglio,
                                 const QStringList &intestazioni, const Richiamo &richiamo, QString *errore);

// Runs the search into rows of the event listing.
bool CercaRighe(RicercaEventi &ricerca, const FiltriRicerca &f, const Nominativi &nomi, QVector<RigaEvento> *righe,
                const Richiamo &richiamo = {});

} // namespace ztr
