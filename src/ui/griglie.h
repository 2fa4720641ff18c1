#pragma once
// Grids of the windows: headers that show whole, columns wide enough for
// their header in every language, and a view sorted by a click on a header.
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

class QHeaderView;
class QTableView;

namespace ztr {

// The texts of a message key in the four languages.
QStringList InOgniLingua(const QString *chiave);

// Pixels the header section needs to show testo whole (bold where the
// model's header font is, room for the sort arrow where sorting is on).
int LarghezzaIntestazione(const QHeaderView *h, int sezione, const QString &testo);

// A horizontal header cut by its column shows whole in a tooltip.
void IntestazioniIntere(QTableView *griglia);

// Column c at least minime[c] pixels and, as far as the grid's width allows
// in all, wide enough for every text of testi[c] (its header in each
// language); for a grid not shown yet, once it is laid out.
void LarghezzePerIntestazioni(QTableView *griglia, const QVector<int> &minime,
                              const QVector<QStringList> &testi);

// Sorts the view on a click on a header without sorting it at the start
// (the model's own order until the first click).
void OrdinaDalClic(QTableView *griglia);

// The view order of a grid over a model that keeps its own: numbers as
// numbers, texts without regard to case.
class OrdineVista : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Rows are numbered as shown, from 1.
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &a, const QModelIndex &b) const override;
};

} // namespace ztr
