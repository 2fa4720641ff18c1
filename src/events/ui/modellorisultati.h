#pragma once
// Table model of a search result for the grid: the columns and headers of
// the event-search listing, rows read from the result archive as they are
// shown, so a result of any size costs only its row order in memory.
#include "archive/archivio.h"
#include "events/righe.h"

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

    RigaEvento Riga(int riga) const;

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;

private:
    Archivio db_;
    std::vector<qint64> righe_;
    mutable QHash<int, RigaEvento> cache_;
    QString errore_;
};

} // namespace ztr
