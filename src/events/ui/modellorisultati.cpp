/*
 * Feeds the result grid from the archive on disk. Carica reads only the rowids in stored order,
 * sort replaces the view's order with one asked of the archive, and data fetches a row through
 * PerRowid when the grid needs it. righe_ never changes with sorting, so Riga and RigaVista can
 * give different rows for the same number.
 */
#include "events/ui/modellorisultati.h"

#include "events/listini.h"

namespace ztr {

namespace {
// Rows kept in cache_ before it is emptied.
constexpr int RigheInMemoria = 2000;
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
    const bool ok = db_.Apri(risultati, password) && db_.Ordine(&righe_);
    if (!ok) {
        // The error text is taken before the archive is closed.
        errore_ = db_.UltimoErrore();
        righe_.clear();
        db_.Chiudi();
    }
    vista_ = righe_;
    endResetModel();
    // Applies the column chosen earlier to the new result. It has to wait for endResetModel, since
    // sort announces a layout change of its own.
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
    // Stored even with no archive open, so a choice made on an empty grid takes effect at the next
    // Carica.
    colonna_ = colonna;
    ordine_ = ordine;
    if (!db_.Aperto())
        return;
    std::vector<qint64> vista;
    if (colonna < 0 || colonna >= columnCount())
        vista = righe_;
    else if (!db_.Ordine(ListinoRicercaEventi.colonne[colonna].campo, ordine == Qt::AscendingOrder, &vista))
        return;   // the view keeps its order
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
    // Emptied as a whole, not row by row: with 2001 rows held, the next row not found clears it.
    // Callers get copies, so no row they hold is lost.
    if (cache_.size() > RigheInMemoria)
        cache_.clear();
    RigaEvento r;
    if (!db_.Riga(rowid, &r))
        r = {};
    // A row that cannot be read is stored empty, so it is not asked for again at each repaint.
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
    // The cells of one row share the cached record, so drawing a whole row normally costs one
    // reading.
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
