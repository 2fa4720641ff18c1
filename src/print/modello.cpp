/*
 * Serves a grid from rows of text, taking headers, column count and default alignment from a
 * listing description that is held by reference and must outlive the model. Code changes rows
 * through the Imposta methods and Svuota, which notify the views; edits in the grid arrive through
 * setData, which also emits CellaModificata. A row may hold fewer texts than there are columns:
 * reading gives an empty text for the rest, and setData pads the row before writing.
 */
#include "print/modello.h"

#include "print/listini.h"

#include <QFont>

namespace ztr {

ModelloListino::ModelloListino(const DescrizioneListino &d, QObject *genitore)
    : QAbstractTableModel(genitore), d_(d)
{
    for (const Colonna &c : d_.colonne) {
        Qt::Alignment a = Qt::AlignVCenter;
        a |= c.regola == Regola::Destra ? Qt::AlignRight
           : c.regola == Regola::Centro ? Qt::AlignHCenter : Qt::AlignLeft;
        allineamenti_ << a;
    }
}

void ModelloListino::ImpostaRighe(const QVector<QStringList> &righe)
{
    beginResetModel();
    righe_ = righe;
    endResetModel();
}

void ModelloListino::ImpostaNumeroRighe(int n)
{
    n = std::max(0, n);
    const int prima = int(righe_.size());
    // With 10 rows, n = 7 removes rows 7 to 9 and n = 12 inserts rows 10 and 11. The begin calls
    // take inclusive bounds and must come before righe_ changes.
    if (n < prima) {
        beginRemoveRows({}, n, prima - 1);
        righe_.resize(n);
        endRemoveRows();
    } else if (n > prima) {
        beginInsertRows({}, prima, n - 1);
        righe_.resize(n);
        endInsertRows();
    }
}

bool ModelloListino::ImpostaRiga(int riga, const QStringList &valori)
{
    if (riga < 0 || riga >= righe_.size())
        return false;
    righe_[riga] = valori;
    emit dataChanged(index(riga, 0), index(riga, columnCount() - 1));
    return true;
}

void ModelloListino::Svuota()
{
    // The row lists are emptied but stay in righe_, so the row count holds and dataChanged is
    // enough without a reset.
    for (QStringList &r : righe_)
        r.clear();
    if (!righe_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ModelloListino::ImpostaAllineamento(int colonna, Qt::Alignment a)
{
    if (colonna >= 0 && colonna < allineamenti_.size())
        allineamenti_[colonna] = a;
}

void ModelloListino::ImpostaModificabile(bool modificabile, bool taglia)
{
    modificabile_ = modificabile;
    taglia_ = taglia;
}

void ModelloListino::AggiornaIntestazioni()
{
    // IntestazioneGriglia reads the message texts afresh at each request, so after a change of
    // language the views only need to be told to ask again.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ModelloListino::ImpostaCarattereIntestazioni(const QFont &f)
{
    fontHeader_ = f;
    AggiornaIntestazioni();
}

int ModelloListino::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(righe_.size());
}

int ModelloListino::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(d_.colonne.size());
}

QVariant ModelloListino::data(const QModelIndex &i, int ruolo) const
{
    if (!i.isValid())
        return {};
    if (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)
        return Testo(i.row(), i.column());
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(allineamenti_.value(i.column()));
    return {};
}

QVariant ModelloListino::headerData(int sezione, Qt::Orientation o, int ruolo) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (o != Qt::Horizontal || sezione < 0 || sezione >= columnCount())
        return QAbstractTableModel::headerData(sezione, o, ruolo);
    if (ruolo == Qt::DisplayRole)
        return d_.colonne[sezione].IntestazioneGriglia();
    if (ruolo == Qt::FontRole) {
        QFont f = fontHeader_;
        f.setBold(true);
        return f;
    }
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    return {};
}

Qt::ItemFlags ModelloListino::flags(const QModelIndex &i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    if (modificabile_ && i.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModelloListino::setData(const QModelIndex &i, const QVariant &valore, int ruolo)
{
    if (!modificabile_ || !i.isValid() || ruolo != Qt::EditRole)
        return false;
    QString t = valore.toString();
    // The cut comes before the comparison below: at width 3, typing "ABCD" over "ABC" counts as no
    // change.
    if (taglia_)
        t = t.left(d_.colonne[i.column()].larghezza);
    QStringList &r = righe_[i.row()];
    while (r.size() < columnCount())
        r << QString();
    // An unchanged text is accepted but emits nothing, so CellaModificata reports real changes
    // only.
    if (r[i.column()] == t)
        return true;
    r[i.column()] = t;
    emit dataChanged(i, i);
    emit CellaModificata(i.row(), i.column(), t);
    return true;
}

} // namespace ztr
