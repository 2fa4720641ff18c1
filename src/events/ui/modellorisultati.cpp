#include "events/ui/modellorisultati.h"

#include "archive/istruzioni.h"
#include "events/listini.h"

namespace ztr {

namespace {
constexpr int RigheInMemoria = 2000;
}

ModelloRisultati::ModelloRisultati(QObject *genitore) : QAbstractTableModel(genitore) {}

ModelloRisultati::~ModelloRisultati() = default;

bool ModelloRisultati::Carica(const QString &risultati, const QString &password)
{
    beginResetModel();
    db_.Chiudi();
    righe_.clear();
    cache_.clear();
    errore_.clear();
    Recordset rs;
    bool ok = db_.Apri(risultati, password) && rs.Apri(db_, sql::OrdineRisultati, Recordset::Snapshot);
    if (ok) {
        righe_.reserve(size_t(rs.NumeroRecord()));
        for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
            righe_.push_back(rs.Campo(0).toLongLong());
    } else {
        errore_ = db_.UltimoErrore().isEmpty() ? rs.UltimoErrore() : db_.UltimoErrore();
        db_.Chiudi();
    }
    endResetModel();
    return ok;
}

void ModelloRisultati::Svuota()
{
    beginResetModel();
    db_.Chiudi();
    righe_.clear();
    cache_.clear();
    endResetModel();
}

RigaEvento ModelloRisultati::Riga(int riga) const
{
    if (riga < 0 || riga >= int(righe_.size()) || !db_.Aperto())
        return {};
    auto it = cache_.constFind(riga);
    if (it != cache_.constEnd())
        return *it;
    if (cache_.size() > RigheInMemoria)
        cache_.clear();
    Recordset rs;
    RigaEvento r;
    if (rs.Apri(const_cast<Archivio &>(db_), sql::RisultatoPerRiga, Recordset::Snapshot,
                {QString::number(righe_[size_t(riga)])}))
        r = RigaEventoDa(rs);
    cache_.insert(riga, r);
    return r;
}

int ModelloRisultati::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(righe_.size());
}

int ModelloRisultati::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(ListinoRicercaEventi.colonne.size());
}

QVariant ModelloRisultati::data(const QModelIndex &indice, int ruolo) const
{
    if (ruolo != Qt::DisplayRole || !indice.isValid() || indice.column() >= columnCount())
        return {};
    return ValoreCampo(ListinoRicercaEventi.colonne[indice.column()].campo, Riga(indice.row()));
}

QVariant ModelloRisultati::headerData(int sezione, Qt::Orientation o, int ruolo) const
{
    if (ruolo != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return sezione + 1;
    return sezione >= 0 && sezione < columnCount() ? QVariant(ListinoRicercaEventi.colonne[sezione].IntestazioneGriglia())
                                                  : QVariant();
}

} // namespace ztr
