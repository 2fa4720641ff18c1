#include "events/odierni.h"

#include "archive/giorno.h"
#include "archive/istruzioni.h"

namespace ztr {

namespace {
QString Chiave(const QString &codice, const QString &tipo)
{
    return codice + QChar(0) + tipo;
}

// The sets are read in their order and the first record of a key wins.
template <class V>
void Primo(QHash<QString, V> &h, const QString &k, const V &v)
{
    if (!h.contains(k))
        h.insert(k, v);
}
} // namespace

bool Nominativi::Carica(Archivio &copia, QString *errore)
{
    cognomi_.clear();
    nomi_.clear();
    perCodice_.clear();
    Recordset rs;
    const auto leggi = [&](const char *sql, auto &&f) {
        if (!rs.Apri(copia, QString::fromLatin1(sql), Recordset::Snapshot)) {
            if (errore)
                *errore = rs.UltimoErrore();
            return false;
        }
        for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
            f();
        return true;
    };
    const QString codice = QStringLiteral("Codice"), tipo = QStringLiteral("Tipo");
    return leggi(sql::CodiceCognomeTipo, [&] {
               Primo(cognomi_, Chiave(rs.Campo(codice), rs.Campo(tipo)), rs.Campo(QStringLiteral("Cognome")));
           })
        && leggi(sql::CodiceNomeTipo, [&] {
               Primo(nomi_, Chiave(rs.Campo(codice), rs.Campo(tipo)), rs.Campo(QStringLiteral("Nome")));
           })
        && leggi(sql::CodiceCognomeNome, [&] {
               Primo(perCodice_, rs.Campo(codice),
                     std::pair{rs.Campo(QStringLiteral("Cognome")), rs.Campo(QStringLiteral("Nome"))});
           });
}

QString Nominativi::Cognome(const QString &codice, const QString &tipo) const
{
    return cognomi_.value(Chiave(codice, tipo));
}

QString Nominativi::Nome(const QString &codice, const QString &tipo) const
{
    return nomi_.value(Chiave(codice, tipo));
}

std::pair<QString, QString> Nominativi::PerCodice(const QString &codice) const
{
    return perCodice_.value(codice);
}

void Nominativi::Completa(RigaEvento &r) const
{
    r.Cognome = Cognome(r.Codice, r.Tipo);
    r.Nome = Nome(r.Codice, r.Tipo);
}

void Nominativi::CompletaPerCodice(RigaEvento &r) const
{
    std::tie(r.Cognome, r.Nome) = PerCodice(r.Codice);
}

bool EventiDelGiorno::Apri(const Contesto &ctx, const QString &giorno)
{
    Chiudi();
    return ApriGiorno(ctx, giorno, db_, &errore_);
}

void EventiDelGiorno::Chiudi()
{
    db_.Chiudi();
    ultimoProg_ = 0;
    conteggio_ = 0;
}

bool EventiDelGiorno::Conta(int *n)
{
    Recordset rs;
    if (!rs.Apri(db_, QString::fromLatin1(sql::ContaEventiDopo), Recordset::Snapshot,
                 {QString::number(ultimoProg_)})) {
        errore_ = rs.UltimoErrore();
        return false;
    }
    const int nuovi = rs.Campo(0).toInt();
    if (nuovi > 0) {
        conteggio_ += nuovi;
        ultimoProg_ = rs.Campo(1).toLongLong();
    }
    *n = conteggio_;
    return true;
}

bool EventiDelGiorno::Ultime(int n, QVector<RigaEvento> *righe)
{
    righe->clear();
    if (n <= 0)
        return true;
    Recordset rs;
    if (!rs.Apri(db_, QString::fromLatin1(sql::UltimiEventi), Recordset::Snapshot, {QString::number(n)})) {
        errore_ = rs.UltimoErrore();
        return false;
    }
    righe->resize(rs.NumeroRecord());
    int i = rs.NumeroRecord();
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        (*righe)[--i] = RigaEventoDa(rs);
    return true;
}

} // namespace ztr
