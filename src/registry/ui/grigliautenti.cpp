/*
 * Shows the user list in a grid and passes edits of surname, name and notes on to ListaUtenti. The
 * model stores no rows: each cell is read from the list when the view asks for it, so a change
 * made outside setData appears reliably only after Ricarica. While the operator types, the
 * delegate reports every text change through CellaCambiata; the finished edit goes to setData,
 * which writes it and announces the outcome with Scritta.
 */
#include "registry/ui/grigliautenti.h"
#include "ui/finestra.h"
#include "lang/messaggi.h"
#include "registry/lista.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace ztr {

namespace {

class DelegatoCella : public QStyledItemDelegate {
public:
    explicit DelegatoCella(GrigliaUtenti *g) : QStyledItemDelegate(g), griglia_(g) {}
    QWidget *createEditor(QWidget *genitore, const QStyleOptionViewItem &o,
                          const QModelIndex &i) const override
    {
        auto *e = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(genitore, o, i));
        if (e) {
            e->setObjectName(QStringLiteral("cella"));
            GrigliaUtenti *g = griglia_;
            // The editor is also the context object of the connection, so the lambda, which holds
            // a bare pointer to it, is dropped when the editor is destroyed.
            QObject::connect(e, &QLineEdit::textChanged, e, [g, e] { emit g->CellaCambiata(e); });
        }
        return e;
    }
    // Filling the editor with the stored text is no change of the cell.
    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        const QSignalBlocker b(editor);
        QStyledItemDelegate::setEditorData(editor, i);
    }

private:
    GrigliaUtenti *griglia_;
};

} // namespace

ModelloUtenti::ModelloUtenti(ListaUtenti &lista, QObject *genitore)
    : QAbstractTableModel(genitore), lista_(lista)
{
}

int ModelloUtenti::rowCount(const QModelIndex &p) const
{
    // A table's cells have no children, so a valid parent gives 0. A closed list also counts as
    // empty, which keeps the view from asking data() for rows that cannot be read.
    return p.isValid() || !lista_.Aperta() ? 0 : lista_.Righe();
}

int ModelloUtenti::columnCount(const QModelIndex &p) const
{
    return p.isValid() ? 0 : 6;
}

QVariant ModelloUtenti::data(const QModelIndex &i, int ruolo) const
{
    // Views ask for many roles per cell, such as font, colour and alignment; leaving here spares a
    // read of the row for each of those.
    if (!i.isValid() || (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole))
        return {};
    const RigaUtente r = lista_.Riga(i.row());
    switch (i.column()) {
    case 0: return r.Codice;
    case 1: return r.Tipo;
    case 2: return r.Cognome;
    case 3: return r.Nome;
    case 4: return r.Note;
    case 5: return r.CodTronc;
    }
    return {};
}

QVariant ModelloUtenti::headerData(int sezione, Qt::Orientation o, int ruolo) const
{
    if (o != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, o, ruolo);
    const QString *testi[6] = {&msgCode2, &msgType, &msgUserSurname, &msgUserFirstName,
                               &msgAdditionalInformation, &msgTruncatedCode};
    return sezione >= 0 && sezione < 6 ? QVariant(*testi[sezione]) : QVariant();
}

Qt::ItemFlags ModelloUtenti::flags(const QModelIndex &i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    if (i.column() >= 2 && i.column() <= 4)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModelloUtenti::setData(const QModelIndex &i, const QVariant &v, int ruolo)
{
    if (!i.isValid() || ruolo != Qt::EditRole || i.column() < 2 || i.column() > 4)
        return false;
    // ScriviCampi takes the three fields together, so the row is read first and the two untouched
    // ones are written back as they were. Column 3, for example, gives index 1 and replaces Nome
    // alone.
    RigaUtente r = lista_.Riga(i.row());
    QString *campi[3] = {&r.Cognome, &r.Nome, &r.Note};
    *campi[i.column() - 2] = v.toString();
    const bool ok = lista_.ScriviCampi(i.row(), r.Cognome, r.Nome, r.Note);
    // Sent after a failed write too: the view then reads columns 0 to 5 again and shows what the
    // list really holds.
    emit dataChanged(index(i.row(), 0), index(i.row(), 5));
    emit Scritta(ok ? QString() : lista_.UltimoErrore());
    return ok;
}

void ModelloUtenti::Ricarica()
{
    // An empty reset makes the view read everything again, but also drops its selection and
    // current cell; a caller that needs them must set them afterwards.
    beginResetModel();
    endResetModel();
}

GrigliaUtenti::GrigliaUtenti(QWidget *genitore)
    : QTableView(genitore)
{
    setObjectName(QStringLiteral("dbgrdDati"));
    setItemDelegate(new DelegatoCella(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(Px(285));
    verticalHeader()->setMinimumWidth(Px(300));
    horizontalHeader()->setHighlightSections(false);
}

void GrigliaUtenti::ConfermaModifica()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // For a cell being edited, indexWidget returns its editor. commitData runs the model's setData
    // before returning, so the list already has the text when the caller goes on; NoHint closes
    // the editor without opening a neighbouring cell.
    if (QWidget *e = indexWidget(currentIndex())) {
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

} // namespace ztr
