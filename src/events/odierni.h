#pragma once
// Today's events as the windows read them: the number of stored events,
// cheap to ask again and again, and the last n events in archive order;
// the names of a registry copy, looked up as the event windows do.
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "events/righe.h"

#include <QHash>
#include <QVector>
#include <utility>

namespace ztr {

// Surname and first name of the users of a registry copy, loaded once.
class Nominativi {
public:
    // Reads the copy's users; false with the reason when it cannot.
    bool Carica(Archivio &copia, QString *errore = nullptr);
    // First user of the copy with that code and type in surname (first-name)
    // order; empty when there is none.
    QString Cognome(const QString &codice, const QString &tipo) const;
    QString Nome(const QString &codice, const QString &tipo) const;
    // First user with that code in code order, whatever the type.
    std::pair<QString, QString> PerCodice(const QString &codice) const;
    // The names of the row's code and type.
    void Completa(RigaEvento &r) const;
    // The names of the row's code alone.
    void CompletaPerCodice(RigaEvento &r) const;

private:
    QHash<QString, QString> cognomi_, nomi_;
    QHash<QString, std::pair<QString, QString>> perCodice_;
};

// One day archive read while reception adds to it.
class EventiDelGiorno {
public:
    // Opens the day archive of giorno (DD-MM-YYYY); false when it is missing
    // or cannot be read.
    bool Apri(const Contesto &ctx, const QString &giorno);
    void Chiudi();
    bool Aperto() const { return db_.Aperto(); }
    QString UltimoErrore() const { return errore_; }

    // The number of stored events. After the first call only the events added
    // since are counted: the archive's events are never deleted.
    bool Conta(int *n);
    // The last n events (all when fewer), oldest first in Data, Ora, ProgEv order.
    bool Ultime(int n, QVector<RigaEvento> *righe);

private:
    Archivio db_;
    qint64 ultimoProg_ = 0;
    int conteggio_ = 0;
    QString errore_;
};

} // namespace ztr
