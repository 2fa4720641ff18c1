/*
 * Serves the result archive in two steps over one connection: an ordering query yields row ids,
 * then Riga() fetches a single row by its id. Apri() has to succeed first, and a failed call
 * leaves its reason in errore_.
 */
#include "events/risultati.h"

#include "archive/istruzioni.h"

namespace ztr {

namespace {
// The field a column sorts by: the day by its sortable form.
const char *CampoOrdine(Campo c)
{
    // These literals go into the SQL text as they are. NOCASE makes "ROSSI" and "rossi" equal for
    // sorting.
    switch (c) {
    case Campo::Cognome: return "Cognome COLLATE NOCASE";
    case Campo::Nome: return "Nome COLLATE NOCASE";
    case Campo::Tipo: return "Tipo";
    case Campo::Canale: return "Canale";
    case Campo::AbCh: return "AbCh";
    case Campo::Data: return "DataOrd";
    case Campo::Ora: return "Ora";
    case Campo::ZtrDis: return "ZtrDis";
    default: return nullptr;
    }
}
} // namespace

bool LetturaRisultati::Apri(const QString &percorso, const QString &password)
{
    errore_.clear();
    if (db_.Apri(percorso, password))
        return true;
    errore_ = db_.UltimoErrore();
    return false;
}

bool LetturaRisultati::LeggiOrdine(const QByteArray &sql, std::vector<qint64> *righe)
{
    Lettura l;
    if (!l.Prepara(db_, sql)) {
        errore_ = l.UltimoErrore();
        return false;
    }
    // Gathered locally, so a reading that fails halfway leaves the caller's list untouched.
    std::vector<qint64> letti;
    while (l.Avanza())
        letti.push_back(l.Campo(0).toLongLong());
    // Avanza() returns false both at the end and on a failure; only the error text tells them
    // apart.
    if (!l.UltimoErrore().isEmpty()) {
        errore_ = l.UltimoErrore();
        return false;
    }
    *righe = std::move(letti);
    return true;
}

bool LetturaRisultati::Ordine(std::vector<qint64> *righe)
{
    return LeggiOrdine(QByteArray(sql::OrdineRisultati), righe);
}

bool LetturaRisultati::Ordine(Campo campo, bool crescente, std::vector<qint64> *righe)
{
    const char *c = CampoOrdine(campo);
    if (!c)
        return Ordine(righe);
    // A column name or direction can't be bound to a "?", hence the text replacement: Cognome
    // descending gives "Cognome COLLATE NOCASE" and "DESC".
    const QByteArray sql = QByteArray(sql::OrdineRisultatiPer)
                               .replace("%1", c)
                               .replace("%2", crescente ? "ASC" : "DESC");
    return LeggiOrdine(sql, righe);
}

bool LetturaRisultati::Riga(qint64 rowid, RigaEvento *riga)
{
    Lettura l;
    // An id without a row also ends here, and *riga keeps its old content.
    if (!l.Prepara(db_, QByteArray(sql::RisultatoPerRiga), {QByteArray::number(rowid)}) || !l.Avanza()) {
        errore_ = l.UltimoErrore();
        return false;
    }
    *riga = RigaEventoDa(l);
    return true;
}

} // namespace ztr
