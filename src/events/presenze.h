#pragma once
// Attendance without windows: from the events the search's filters match,
// per user and calendar day the first and the last event and the time in
// between, per user and calendar month the days present and the total time.
// The days stream through a destination as they are read, so memory does
// not grow with the number of days.
#include "archive/contesto.h"
#include "events/ricerca.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ztr {

// A registry row (code and type) or, for a code not in the registry, the
// code and type with empty names.
struct Persona {
    QString codice, tipo, cognome, nome;
};

struct EventoPresenza {
    const Persona *persona = nullptr;
    QDate giorno;          // the calendar day of the event's date
    int secondi = 0;       // time of day, 0 to 86399
    QString canale, abch, ztrdis;
};

struct PresenzaGiorno {
    const Persona *persona = nullptr;
    QDate giorno;
    int primo = 0, ultimo = 0;   // seconds of the day of the first and last event
    int eventi = 0;
    int Durata() const { return ultimo - primo; }
};

struct PresenzaMese {
    const Persona *persona = nullptr;
    QDate mese;            // its first day
    int giorni = 0;        // days with at least one event
    qint64 secondi = 0;    // sum of the days' time
    qint64 eventi = 0;
};

// Where the rows go, in this order for every day: the day's events (by
// time), then its rows per person; a month's rows once the month is over.
// Rows of one day or month come ordered by surname, first name, code, type,
// unregistered codes last. A false return stops the work with UltimoErrore().
class DestinazionePresenze {
public:
    virtual ~DestinazionePresenze() = default;
    virtual bool Evento(const EventoPresenza &) { return true; }
    virtual bool Giorno(const PresenzaGiorno &) { return true; }
    virtual bool Mese(const PresenzaMese &) { return true; }
    QString UltimoErrore() const { return errore_; }

protected:
    QString errore_;
};

class CalcoloPresenze {
public:
    explicit CalcoloPresenze(Contesto ctx);

    // The events of the days and filters of f. A day is the calendar day
    // of the event's date: the archive of the day before the first day is
    // read too (it may hold the first seconds after midnight), and events
    // dated after the last day are left out. False when the destination
    // failed (UltimoErrore()); days whose archive cannot be read are
    // skipped and listed in GiorniIlleggibili(); a cancel through richiamo
    // ends the work early with Annullata() (the rows given so far stay).
    bool Calcola(const FiltriRicerca &f, const Nominativi &nomi, DestinazionePresenze &d,
                 const Richiamo &richiamo = {});

    bool Annullata() const { return ricerca_.Annullata(); }
    QStringList GiorniIlleggibili() const { return ricerca_.GiorniIlleggibili(); }
    QString UltimoErrore() const { return errore_; }
    qint64 Eventi() const { return eventi_; }
    qint64 RigheGiorno() const { return righeGiorno_; }
    qint64 RigheMese() const { return righeMese_; }
    // Events whose date or time could not be read, left out.
    qint64 Scartati() const { return scartati_; }

    void ImpostaLettoriParalleli(int n) { ricerca_.ImpostaLettoriParalleli(n); }

private:
    RicercaEventi ricerca_;
    QString errore_;
    qint64 eventi_ = 0, righeGiorno_ = 0, righeMese_ = 0, scartati_ = 0;
};

// Text forms shared by the files and the listings.
QString TestoData(const QDate &d);          // DD/MM/YYYY
QString TestoMese(const QDate &d);          // MM/YYYY
QString TestoOra(int secondi);              // HH:MM:SS
QString TestoDurata(qint64 secondi);        // H:MM:SS, hours past 24 as they are
// Hours with two decimals and the given separator.
QString TestoOreDecimali(qint64 secondi, QChar separatore);
// Hours rounded to two decimals.
double OreDecimali(qint64 secondi);

} // namespace ztr
