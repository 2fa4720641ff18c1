#pragma once
// Weekly time bands and holiday periods as plain values, their checks and
// their loading from the band and holiday archives. The schedule test of the
// link and the two editors read the same types.
#include <QString>
#include <QVector>

namespace ztr {

class Recordset;

struct Fascia
{
    QString giorni[7]; // Lunedi ... Sabato, Domenica, as stored ("X" = applies)
    QString Da, A;     // HH:MM
};

struct Periodo
{
    QString DalGiornoOrd, AlGiornoOrd; // YYYYMMDD
    QString DalGiorno = {}, AlGiorno = {}; // DD/MM/YYYY, as typed
};

// Outcome of a check or of an editor's change, in the order the checks run.
enum class Esito {
    Fatto,
    InizioNonValido,  // start time / first day has the wrong form
    FineNonValida,    // end time / last day has the wrong form
    FinePrimaInizio,  // end earlier than the start
    GiaPresente,      // a band or period with the same two texts exists
    Errore,           // the archive could not be changed (see UltimoErrore)
};

// A band from da to a: both "hh:mm" (00-23, 00-59) and a not earlier than da.
Esito ControllaFascia(const QString &da, const QString &a);
// A period from dal to al: both dd/mm/yyyy and al not before dal (sortable
// forms compared as texts). An empty al first takes the text of dal.
Esito ControllaPeriodo(const QString &dal, QString &al);

// A new band, Monday to Friday.
Fascia NuovaFascia(const QString &da, const QString &a);
// A period with its sortable fields made from the two texts.
Periodo NuovoPeriodo(const QString &dal, const QString &al);

// The records of an open band or holiday record set, from the first, in its order.
QVector<Fascia> LeggiFasce(Recordset &rs);
QVector<Periodo> LeggiFerie(Recordset &rs);

} // namespace ztr
