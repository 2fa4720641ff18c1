#pragma once
// Text, date and time routines shared by every window. Dates and times are
// texts throughout; positions in the comments are counted from 1.
#include <QString>
#include <cstdint>

namespace ztr {

// Numeric value of the number at the start of a text, after leading blanks
// (empty or non-numeric text gives 0). A decimal part is read and rounded.
double ValoreNumerico(const QString &t);
int ValoreIntero(const QString &t);

QString ScambiaGiornoMese(const QString &d);   // 4-6, 1-3, 7-10
QString DataConBarre(const QString &d);        // swapped, "/" at 3 and 6
QString DataOrdinabile(const QString &d);      // DD?MM?YYYY -> YYYYMMDD
QString DataConTrattini(const QString &d);     // "-" at 3 and 6
bool DataValida(const QString &t);
bool OraValida(const QString &t);
bool OraBreveValida(const QString &t);
QString GiornoSuccessivo(const QString &d);
bool Bisestile(int16_t anno);
QString DataEstesa();
int MinutiDaOra(const QString &hhmm);
bool OraNonPrecedente(const QString &inizio, const QString &fine);
QString SoloCifre(const QString &t);
QString TogliZeriIniziali(const QString &t);
QString TogliAmpersand(const QString &t);
QString Centra(const QString &t, int larghezza);
// True when a spreadsheet would take the text, put in a CSV cell, for a
// formula: it begins with "=", "+", "-" or "@". Such cells are written after
// an apostrophe.
bool InizioDiFormula(const QString &t);

} // namespace ztr
