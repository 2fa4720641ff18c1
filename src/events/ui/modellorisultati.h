#pragma once
// Table model of a search result for the grid: the columns and headers of
// the event-search listing, rows read from the result archive as they are
// shown, so a result of any size costs only its row order in memory. The
// view may be sorted by a column; Riga keeps the stored order (day, time).
#include "events/righe.h"
#include "events/risultati.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

namespace ztr {

class ModelloRisultati : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModelloRisultati(QObject *genitore = nullptr);
    ~ModelloRisultati() override;

    // Reads the row order of the result archive (day, then time); false and
    // an empty model when it cannot be read.
    bool Carica(const QString &risultati, const QString &password);
    void Svuota();
    QString UltimoErrore() const { return errore_; }

    // Row riga in the stored order, and in the order the grid shows.
    RigaEvento Riga(int riga) const;
    RigaEvento RigaVista(int riga) const;

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;
    // The grid's order; column -1 is the stored one. Kept over Carica.
    void sort(int colonna, Qt::SortOrder ordine = Qt::AscendingOrder) override;

private:
    RigaEvento PerRowid(qint64 rowid) const;
    mutable LetturaRisultati db_;
    std::vector<qint64> righe_, vista_;   // rowids in stored and in view order
    int colonna_ = -1;
    Qt::SortOrder ordine_ = Qt::AscendingOrder;
    mutable QHash<qint64, RigaEvento> cache_;
    QString errore_;
};

} // namespace ztr
