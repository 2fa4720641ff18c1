#pragma once
// What the forwarder reads: the events reception has already stored, day by
// day and by ProgEv, on short read-only connections of its own, and the
// durable cursor of a destination (the last event it acknowledged).
#include "archive/contesto.h"
#include "forward/destinazione.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace ztr {

class Nominativi;

// A place in the stream of stored events: the day (YYYYMMDD) and the last
// ProgEv of that day already acknowledged. Reception may still store late
// events into a day the stream has left (an outage across midnight, the
// recovery file, the first seconds after midnight): the days of the last
// GiorniOsservati before giorno keep their own mark, the last ProgEv of
// theirs acknowledged, and what is stored above it is sent too. Older days
// are done.
struct Posizione {
    QString giorno;
    qint64 progEv = 0;
    QMap<QString, qint64> passati;   // YYYYMMDD before giorno -> its last ProgEv acknowledged
    // The place in the stream; the days looked back at are compared apart.
    bool operator==(const Posizione &o) const { return giorno == o.giorno && progEv == o.progEv; }
};
constexpr int GiorniOsservati = 7;

// Moves p past e, an event acknowledged: its own day's mark, or the stream
// onto a later day (the days it leaves are looked at for late events).
void Segna(Posizione *p, const EventoInoltrato &e);

// The cursor file: a line "YYYYMMDD ProgEv" for the stream, then one such
// line per day looked at for late events (a file of the first line only is
// a cursor without them). False when the file is missing (errore empty) or
// unreadable or malformed (errore says why).
bool LeggiCursore(const QString &file, Posizione *p, QString *errore);
// Replaces the cursor file atomically (flushed to disk before the rename).
bool ScriviCursore(const QString &file, const Posizione &p, QString *errore);
// The highest ProgEv of the day giorno (DD-MM-YYYY) that any destination's
// cursor in "Archivi" holds as acknowledged; 0 when none knows.
qint64 UltimoInoltrato(const Contesto &ctx, const QString &giorno);

// "YYYYMMDD" for a day archive's "DD-MM-YYYY", and back; empty when malformed.
QString GiornoOrdinabile(const QString &giornoArchivio);
QString GiornoArchivio(const QString &giornoOrdinabile);

class LettoreEventi {
public:
    LettoreEventi(const Contesto &ctx, const QString &sito);
    ~LettoreEventi();

    // The days from da on (YYYYMMDD, ascending) that have a day archive.
    QStringList Giorni(const QString &da) const;
    // Up to n events after p in order, moving on across the days; the names
    // come from the registry as it is now. False (lotto empty) when an
    // archive that exists cannot be read.
    bool Leggi(const Posizione &p, int n, QVector<EventoInoltrato> *lotto);
    // Events stored after p.
    bool Conta(const Posizione &p, qint64 *n);
    QString UltimoErrore() const { return errore_; }

private:
    // A past day looked at: read (or counted) only when its archive or its
    // mark changed since it last had nothing above the mark.
    QString FirmaPassato(const QString &giorno, qint64 dopo, bool *recente) const;
    bool LeggiPassati(const Posizione &p, int n, QVector<EventoInoltrato> *lotto);
    bool LeggiGiorno(const QString &giorno, qint64 dopo, int n, QVector<EventoInoltrato> *lotto);
    bool ContaGiorno(const QString &giorno, qint64 dopo, qint64 *n);
    void AggiornaNomi();

    Contesto ctx_;
    QString sito_;
    QString firmaVuota_;   // attributes of the archives when nothing was left to read
    QHash<QString, QString> passatiPari_;   // past day -> its signature when nothing was above its mark
    QString errore_;
    // The registry's names, reloaded when its file changes.
    std::unique_ptr<Nominativi> nomi_;
    QDateTime registroLetto_;
    qint64 dimensioneRegistro_ = -1;
};

} // namespace ztr
