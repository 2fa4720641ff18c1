#pragma once
// Attendance files: an .xlsx workbook with the chosen sheets (the events,
// one row per person per day, one per person per month) in real date, time
// and duration cells, or a .csv of one sheet. Written under a temporary name
// beside the target and renamed over it when complete.
#include "archive/file.h"
#include "events/esporta.h"
#include "events/presenze.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ztr {

enum FogliPresenze : int { FoglioEventi = 1, FoglioGiorni = 2, FoglioMesi = 4, TuttiIFogli = 7 };

// Headers and sheet names in the current language.
QStringList IntestazioniEventiPresenze();
QStringList IntestazioniPresenzeGiorno();
QStringList IntestazioniPresenzeMese();
QString NomeFoglioPresenze(FogliPresenze foglio);

// Row texts as the .csv holds them: dates DD/MM/YYYY, months MM/YYYY, times
// HH:MM:SS, durations H:MM:SS, hours with two decimals after `decimale`.
QStringList ValoriEventoPresenza(const EventoPresenza &e);
QStringList ValoriPresenzaGiorno(const PresenzaGiorno &p, QChar decimale);
QStringList ValoriPresenzaMese(const PresenzaMese &m, QChar decimale);

// A destination that is a file: Inizia before the rows, Termina after them
// (completes the file and puts it in place). Destroyed without Termina, it
// leaves the target as it was.
class FilePresenze : public DestinazionePresenze {
public:
    // fogli: the sheets (FogliPresenze bits) to write.
    virtual bool Inizia(const QString &percorso, int fogli) = 0;
    virtual bool Termina() = 0;
};

// An .xlsx or .csv writer (nothing for .xls); decimale separates the
// decimal hours of a .csv.
std::unique_ptr<FilePresenze> CreaFilePresenze(FormatoFoglio formato, QChar decimale);

} // namespace ztr
