#include "events/nominativi.h"

#include "archive/archivio.h"
#include "archive/istruzioni.h"

namespace ztr {

namespace {
QString Chiave(const QString &codice, const QString &tipo)
{
    return codice + QChar(0x1f) + tipo;
}
} // namespace

bool Nominativi::Carica(Archivio &copia, QString *errore)
{
    nomi_.clear();
    Recordset rs;
    if (!rs.Apri(copia, sql::CodiceTipoCognomeNome, Recordset::Snapshot)) {
        if (errore)
            *errore = rs.UltimoErrore();
        return false;
    }
    nomi_.reserve(rs.NumeroRecord());
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        Aggiungi(rs.Campo(0), rs.Campo(1), rs.Campo(2), rs.Campo(3));
    return true;
}

bool Nominativi::Carica(const QString &archivio, const QString &password, QString *errore)
{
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
    const QString k = Chiave(codice, tipo);
    if (!nomi_.contains(k))
        nomi_.insert(k, {cognome, nome});
}

std::pair<QString, QString> Nominativi::CercaNominativo(const QString &codice, const QString &tipo) const
{
    return nomi_.value(Chiave(codice, tipo));
}

void Nominativi::Completa(RigaEvento &r) const
{
    std::tie(r.Cognome, r.Nome) = CercaNominativo(r.Codice, r.Tipo);
}

} // namespace ztr
