#pragma once
// ztr-report --attendance: the attendance report of the search's filters.
#include "archive/contesto.h"
#include "events/esporta.h"
#include "events/ricerca.h"

#include <QString>

namespace ztr {

// The sheets of --attendance daily, monthly or all; 0 for anything else.
int FogliDaOpzione(const QString &valore);

// Writes the report to file (.xlsx with the sheets, .csv of one, or .pdf)
// in the current language; the exit status of the tool (0, 1 or 3).
int ReportPresenze(const Contesto &ctx, const FiltriRicerca &f, const Nominativi &nomi, const QString &file,
                   bool pdf, FormatoFoglio formato, int fogli, QChar decimale);

} // namespace ztr
