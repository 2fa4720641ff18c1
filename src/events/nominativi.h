#pragma once
// The names of the users of a registry copy, read once and looked up by an
// event's code and type: the one lookup of today's view, the last-events
// printout, the search and ztr-report.
#include "events/righe.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>

namespace ztr {

class Archivio;

class Nominativi {
public:
    // Reads the users of an open registry copy, or of the archive at a path;
    // false with the reason when it cannot.
    bool Carica(Archivio &copia, QString *errore = nullptr);
    bool Carica(const QString &archivio, const QString &password, QString *errore = nullptr);
    // The first name given for a code and type stays (Carica reads the
    // users in code order).
    void Aggiungi(const QString &codice, const QString &tipo, const QString &cognome, const QString &nome);
    // Surname and first name of the user with that code and type; two empty
    // texts when there is none.
    std::pair<QString, QString> CercaNominativo(const QString &codice, const QString &tipo) const;
    // The names of the row's code and type.
    void Completa(RigaEvento &r) const;
    int Numero() const { return int(nomi_.size()); }

    // The same lookup on UTF-8 texts, with nothing converted: the key of a
    // code and type built in chiave (reused from call to call), then the
    // names found, two empty texts when there is none.
    static void ChiaveUtf8(const QByteArray &codice, const QByteArray &tipo, QByteArray *chiave);
    const std::pair<QByteArray, QByteArray> &CercaUtf8(const QByteArray &chiave) const;

private:
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> nomi_;   // UTF-8, by ChiaveUtf8
};

} // namespace ztr
