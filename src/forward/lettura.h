#pragma once
// What the forwarder reads: the events reception has already stored, day by
// day and by ProgEv, on short read-only connections of its own, and the
// durable cursor of a destination (the last event it acknowledged).
#include "archive/contesto.h"
#include "forward/destinazione.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace ztr {

class Nominativi;

// A place in the stream of stored events: the day (YYYYMMDD) and the last
// ProgEv of that day already acknowledged. Every day before giorno is done.
struct Posizione {
    QString giorno;
    qint64 progEv = 0;
    bool operator==(const Posizione &o) const { return giorno == o.giorno && progEv == o.progEv; }
};

// The cursor file: one line "YYYYMMDD ProgEv". False when the file is
// missing (errore empty) or unreadable or malformed (errore says why).
bool LeggiCursore(const QString &file, Posizione *p, QString *errore);
// Replaces the cursor file atomically (flushed to disk before the rename).
bool ScriviCursore(const QString &file, const Posizione &p, QString *errore);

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
    bool LeggiGiorno(const QString &giorno, qint64 dopo, int n, QVector<EventoInoltrato> *lotto);
    bool ContaGiorno(const QString &giorno, qint64 dopo, qint64 *n);
    void AggiornaNomi();

    Contesto ctx_;
    QString sito_;
    QString firmaVuota_;   // attributes of the archives when nothing was left to read
    QString errore_;
    // The registry's names, reloaded when its file changes.
    std::unique_ptr<Nominativi> nomi_;
    QDateTime registroLetto_;
    qint64 dimensioneRegistro_ = -1;
};

} // namespace ztr
