#include "events/ui/modellorisultati.h"

#include "archive/istruzioni.h"
#include "events/listini.h"

namespace ztr {

namespace {
constexpr int RigheInMemoria = 2000;

// The field a column sorts by: the day by its sortable form.
const char *CampoOrdine(Campo c)
{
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

bool LeggiOrdine(Archivio &db, const QString &sql, std::vector<qint64> &righe, QString &errore)
{
    Recordset rs;
    if (!rs.Apri(db, sql, Recordset::Snapshot)) {
        errore = rs.UltimoErrore();
        return false;
    }
    righe.clear();
    righe.reserve(size_t(rs.NumeroRecord()));
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        righe.push_back(rs.Campo(0).toLongLong());
    return true;
}

} // namespace

ModelloRisultati::ModelloRisultati(QObject *genitore) : QAbstractTableModel(genitore) {}

ModelloRisultati::~ModelloRisultati() = default;

bool ModelloRisultati::Carica(const QString &risultati, const QString &password)
{
    beginResetModel();
    db_.Chiudi();
    righe_.clear();
    cache_.clear();
    errore_.clear();
    vista_.clear();
    bool ok = db_.Apri(risultati, password);
    if (!ok)
        errore_ = db_.UltimoErrore();
    ok = ok && LeggiOrdine(db_, QString::fromLatin1(sql::OrdineRisultati), righe_, errore_);
    if (!ok) {
        righe_.clear();
        db_.Chiudi();
    }
    vista_ = righe_;
    endResetModel();
    if (ok && colonna_ >= 0)
        sort(colonna_, ordine_);
    return ok;
}

void ModelloRisultati::Svuota()
{
    beginResetModel();
    db_.Chiudi();
    righe_.clear();
    vista_.clear();
    cache_.clear();
    endResetModel();
}

void ModelloRisultati::sort(int colonna, Qt::SortOrder ordine)
{
    colonna_ = colonna;
    ordine_ = ordine;
    const char *campo = colonna >= 0 && colonna < columnCount()
        ? CampoOrdine(ListinoRicercaEventi.colonne[colonna].campo) : nullptr;
    std::vector<qint64> vista;
    QString errore;
    if (!db_.Aperto())
        return;
    if (!campo) {
        vista = righe_;
    } else {
        // Rows of equal value keep the stored order (day, then time).
        const QString sql = QStringLiteral("SELECT rowid FROM Eventi ORDER BY %1 %2, DataOrd, Ora")
                                .arg(QLatin1String(campo), QLatin1String(ordine == Qt::AscendingOrder ? "ASC" : "DESC"));
        if (!LeggiOrdine(db_, sql, vista, errore))
            return;   // the view keeps its order
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    vista_ = std::move(vista);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

RigaEvento ModelloRisultati::Riga(int riga) const
{
    if (riga < 0 || riga >= int(righe_.size()) || !db_.Aperto())
        return {};
    return PerRowid(righe_[size_t(riga)]);
}

RigaEvento ModelloRisultati::RigaVista(int riga) const
{
    if (riga < 0 || riga >= int(vista_.size()) || !db_.Aperto())
        return {};
    return PerRowid(vista_[size_t(riga)]);
}

RigaEvento ModelloRisultati::PerRowid(qint64 rowid) const
{
    auto it = cache_.constFind(rowid);
    if (it != cache_.constEnd())
        return *it;
    if (cache_.size() > RigheInMemoria)
        cache_.clear();
    Recordset rs;
    RigaEvento r;
    if (rs.Apri(const_cast<Archivio &>(db_), sql::RisultatoPerRiga, Recordset::Snapshot,
                {QString::number(rowid)}))
        r = RigaEventoDa(rs);
    cache_.insert(rowid, r);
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
    return ValoreCampo(ListinoRicercaEventi.colonne[indice.column()].campo, RigaVista(indice.row()));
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
