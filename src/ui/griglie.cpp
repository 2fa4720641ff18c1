/*
 * Measures header texts and uses that one measure twice: to share out the column widths and to
 * decide whether a header is cut and needs a tooltip. Widths depend on the room in the viewport,
 * so for a hidden grid the sharing waits in an event filter for the first resize while visible.
 * Sorting is separate: OrdinaDalClic turns it on without sorting, and OrdineVista supplies the
 * comparison and the row numbers.
 */
#include "ui/griglie.h"

#include "lang/messaggi.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace ztr {

namespace {

// On the header's viewport: the tooltip of a section whose text is cut.
class SuggerimentoIntestazioni : public QObject {
public:
    explicit SuggerimentoIntestazioni(QHeaderView *h) : QObject(h), h_(h) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip || o != h_->viewport())
            return false;
        auto *he = static_cast<QHelpEvent *>(e);
        // Past the last section the index is -1; the text then stays empty and an open tooltip is
        // hidden.
        const int s = h_->logicalIndexAt(he->pos());
        const QString testo = s < 0 || !h_->model()
            ? QString() : h_->model()->headerData(s, h_->orientation()).toString();
        if (!testo.isEmpty() && LarghezzaIntestazione(h_, s, testo) > h_->sectionSize(s))
            QToolTip::showText(he->globalPos(), testo, h_);
        else
            QToolTip::hideText();
        // Stops the event here, so the header does not show a tooltip of its own.
        return true;
    }

private:
    QHeaderView *h_;
};

} // namespace

QStringList InOgniLingua(const QString *chiave)
{
    QStringList t;
    // Relies on the language constants being consecutive; the texts come in their order.
    for (int l = LinguaItaliano; l <= LinguaTedesco; ++l)
        t << TestoMessaggio(chiave, l);
    return t;
}

int LarghezzaIntestazione(const QHeaderView *h, int sezione, const QString &testo)
{
    QStyleOptionHeader opt;
    opt.initFrom(h);
    QFont f = h->font();
    if (h->model()) {
        const QVariant v = h->model()->headerData(sezione, h->orientation(), Qt::FontRole);
        // The model's font may set only some attributes, such as bold; resolve takes the others
        // from the header's font.
        if (v.canConvert<QFont>())
            f = qvariant_cast<QFont>(v).resolve(f);
    }
    opt.fontMetrics = QFontMetrics(f);
    opt.section = sezione;
    opt.orientation = h->orientation();
    opt.text = testo;
    // Room for the arrow is counted in every section, not just the sorted one, so a width still
    // fits when the sorting moves to another column.
    if (h->isSortIndicatorShown())
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

void IntestazioniIntere(QTableView *griglia)
{
    QHeaderView *h = griglia->horizontalHeader();
    h->viewport()->installEventFilter(new SuggerimentoIntestazioni(h));
}

namespace {

void Distribuisci(QTableView *griglia, const QVector<int> &minime, const QVector<QStringList> &testi)
{
    // The room of the viewport, a vertical scroll bar that may come included.
    const int spazio = griglia->viewport()->width()
        - (griglia->verticalScrollBar()->isVisible() ? 0 : griglia->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const QHeaderView *h = griglia->horizontalHeader();
    QVector<int> volute = minime;
    // A column without texts keeps its minimum.
    for (int c = 0; c < volute.size() && c < testi.size(); ++c)
        for (const QString &t : testi[c])
            volute[c] = std::max(volute[c], LarghezzaIntestazione(h, c, t));
    const int base = std::accumulate(minime.begin(), minime.end(), 0);
    const int tutto = std::accumulate(volute.begin(), volute.end(), 0);
    // Not room for all: each column gets the same share of what it asks more.
    const double quota = tutto <= spazio ? 1.0 : tutto == base ? 0.0
                                          : std::max(0.0, double(spazio - base) / (tutto - base));
    for (int c = 0; c < volute.size(); ++c)
        griglia->setColumnWidth(c, minime[c] + int((volute[c] - minime[c]) * quota));
}

// Until the grid is laid out its viewport has no width of its own.
class AllaComparsa : public QObject {
public:
    AllaComparsa(QTableView *g, QVector<int> minime, QVector<QStringList> testi)
        : QObject(g), g_(g), minime_(std::move(minime)), testi_(std::move(testi))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A resize while the grid is still hidden is passed over and the filter stays in place.
        if (e->type() == QEvent::Resize && g_->isVisible()) {
            Distribuisci(g_, minime_, testi_);
            // deleteLater acts only back in the event loop, so the filter is removed now to keep a
            // further resize from sharing out the widths again.
            g_->viewport()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QTableView *g_;
    QVector<int> minime_;
    QVector<QStringList> testi_;
};

} // namespace

void LarghezzePerIntestazioni(QTableView *griglia, const QVector<int> &minime, const QVector<QStringList> &testi)
{
    if (griglia->isVisible())
        Distribuisci(griglia, minime, testi);
    else
        griglia->viewport()->installEventFilter(new AllaComparsa(griglia, minime, testi));
}

void OrdinaDalClic(QTableView *griglia)
{
    // Sorting on column -1 is the model's own order.
    griglia->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's section, so the -1 must be set before
    // this.
    griglia->setSortingEnabled(true);
}

QVariant OrdineVista::headerData(int sezione, Qt::Orientation o, int ruolo) const
{
    // The base class would give the header of the source row, and the numbers would move about
    // with the sorting.
    if (o == Qt::Vertical && ruolo == Qt::DisplayRole)
        return sezione + 1;
    return QSortFilterProxyModel::headerData(sezione, o, ruolo);
}

bool OrdineVista::lessThan(const QModelIndex &a, const QModelIndex &b) const
{
    const QString x = a.data().toString(), y = b.data().toString();
    bool nx = false, ny = false;
    // Only whole numbers that fit 64 bits count: 9 comes before 10, while "12a" and an empty cell
    // are texts.
    const qlonglong vx = x.toLongLong(&nx), vy = y.toLongLong(&ny);
    if (nx && ny)
        return vx < vy;
    if (nx != ny)
        return nx;   // numbers before texts
    const int d = QString::localeAwareCompare(x.toCaseFolded(), y.toCaseFolded());
    // Texts that differ only in case still get a fixed order: "ABC" before "abc".
    return d != 0 ? d < 0 : x < y;
}

} // namespace ztr
