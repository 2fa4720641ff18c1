#pragma once
// Today's events as the windows read them: the number of stored events,
// cheap to ask again and again, and the last n events in archive order.
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "events/righe.h"

#include <QVector>

namespace ztr {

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
