/*
 * Keeps the users' names in a hash under one key made of code and type, so that an event row finds
 * its names without a query. Carica fills the table from an archive and Aggiungi adds single
 * users; both keep the first name given for a key. The searches work on UTF-8 and convert to
 * QString only at the edge.
 */
#include "events/nominativi.h"

#include "archive/archivio.h"
#include "archive/istruzioni.h"

namespace ztr {

// The separator keeps pairs apart that would join to the same text: code 12 with type 3 and code 1
// with type 23. The key must be a different object from codice and tipo, since it is cleared
// first.
void Nominativi::ChiaveUtf8(const QByteArray &codice, const QByteArray &tipo, QByteArray *chiave)
{
    chiave->clear();
    chiave->append(codice).append('\x1f').append(tipo);
}

bool Nominativi::Carica(Archivio &copia, QString *errore)
{
    nomi_.clear();
    Lettura q;
    if (!q.Prepara(copia, sql::CodiceTipoCognomeNome)) {
        if (errore)
            *errore = q.UltimoErrore();
        return false;
    }
    // The fields point into the statement: copied before the next row.
    const auto testo = [&q](int c) {
        const QByteArray v = q.Campo(c);
        return QByteArray(v.constData(), v.size());
    };
    QByteArray chiave;
    while (q.Avanza()) {
        ChiaveUtf8(q.Campo(0), q.Campo(1), &chiave);
        if (!nomi_.contains(chiave))
            nomi_.insert(chiave, {testo(2), testo(3)});
    }
    // Avanza ends the loop both after the last row and on an error, so the error text tells them
    // apart. A partly read table is emptied, not left looking complete.
    if (!q.UltimoErrore().isEmpty()) {
        nomi_.clear();
        if (errore)
            *errore = q.UltimoErrore();
        return false;
    }
    return true;
}

bool Nominativi::Carica(const QString &archivio, const QString &password, QString *errore)
{
    // Emptied before opening, so a failed opening leaves no names of an earlier archive.
    nomi_.clear();
    Archivio db;
    if (!db.Apri(archivio, password)) {
        if (errore)
            *errore = db.UltimoErrore();
        return false;
    }
    return Carica(db, errore);
}

void Nominativi::Aggiungi(const QString &codice, const QString &tipo, const QString &cognome, const QString &nome)
{
    QByteArray chiave;
    ChiaveUtf8(codice.toUtf8(), tipo.toUtf8(), &chiave);
    if (!nomi_.contains(chiave))
        nomi_.insert(chiave, {cognome.toUtf8(), nome.toUtf8()});
}

// The reference points into the table, or to the shared empty pair: use it before the table is
// changed.
const std::pair<QByteArray, QByteArray> &Nominativi::CercaUtf8(const QByteArray &chiave) const
{
    static const std::pair<QByteArray, QByteArray> nessuno;
    const auto i = nomi_.constFind(chiave);
    return i == nomi_.constEnd() ? nessuno : *i;
}

std::pair<QString, QString> Nominativi::CercaNominativo(const QString &codice, const QString &tipo) const
{
    QByteArray chiave;
    ChiaveUtf8(codice.toUtf8(), tipo.toUtf8(), &chiave);
    const auto &n = CercaUtf8(chiave);
    return {QString::fromUtf8(n.first), QString::fromUtf8(n.second)};
}

// Overwrites both names, with empty texts when the user is unknown.
void Nominativi::Completa(RigaEvento &r) const
{
    std::tie(r.Cognome, r.Nome) = CercaNominativo(r.Codice, r.Tipo);
}

} // namespace ztr
