#pragma once
// The recovery file "Archivi/EventiNonRegistrati.txt": a journal, synced at
// every write, of the events that wait to be stored.
//
// Lines end with CR LF. The first is the header; an event is one line of the
// eight fields of table Eventi separated by ";" (Codice;Data;Ora;Tipo;Canale;
// AbCh;ZtrDis;DataOrd); events are numbered 1, 2, ... in the order of their
// lines. "#;N;P" says that event N is being stored under ProgEv P in the
// archive of its day: it is written, and synced, before that insert, so that
// after a crash the archive tells whether the insert happened (the record P
// holds the event's fields) and no event is ever stored twice.
#include "link/ricezione.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <utility>

namespace ztr {

inline constexpr char IntestazioneRecupero[] = "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n";

// The line of one event.
QByteArray RigaRecupero(const EventoDaRegistrare &e);
// The line saying that event riga goes to ProgEv progressivo.
QByteArray SegnoRecupero(int riga, qint64 progressivo);

struct LetturaRecupero {
    QVector<std::pair<int, EventoDaRegistrare>> eventi;   // number, event
    QHash<int, qint64> segni;                             // number -> last ProgEv announced
    int scartate = 0;        // lines that are neither (a line cut by a crash)
    bool chiuso = true;      // the file ends with a line feed (or is empty)
    qint64 dimensione = 0;
    qint64 completo = 0;     // bytes up to the last line feed
};

// Reads the file; false with the reason when it cannot be read.
bool LeggiRecupero(const QString &percorso, LetturaRecupero *lettura, QString *errore = nullptr);

} // namespace ztr
