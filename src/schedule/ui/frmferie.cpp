/*
 * Holiday editor window: it gives the shared window its texts and an EditorFerie, and shows each
 * period as a row with its first and last day. Choosing a row copies its days into the boxes, and
 * the base window hands the edited texts back through Scrivi.
 */
#include "schedule/ui/frmferie.h"

#include "ui/ambiente.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace ztr {

// The boxes take 10 characters, the length of dd/mm/yyyy. The true lets the second box stay empty,
// so a first day alone makes a one-day period.
frmFerie::frmFerie(Ambiente &ambiente)
    : FinestraOrario(ambiente, std::make_unique<EditorFerie>(ambiente.ContestoArchivi()),
                     Testi{"frmFerie", "dbgrdFerie", "lblDalGiorno", "txtDalGiorno", "lblAlGiorno",
                           "txtAlGiorno", TogliAmpersand(msgHolidayProgramming),
                           msgFromDay + QLatin1Char(':'), msgToDay + QLatin1Char(':'), 10,
                           msgIncorrectDateFormatDd, msgStartingDateMustCome,
                           msgHolidayIntervalAlreadyPresent, msgEliminateCurrentHolidayInterval,
                           true, 4800})
{
    Griglia()->setColumnCount(2);
    Griglia()->setHorizontalHeaderLabels({msgFromDay + QLatin1Char(':'), msgToDay + QLatin1Char(':')});
    Griglia()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(Griglia(), &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { dbgrdFerie_RowColChange(r, c); });
}

void frmFerie::Riempi()
{
    const QVector<Periodo> ferie = Ferie().Periodi();
    Griglia()->clearContents();
    // Row r shows period r of the copy; Scrivi relies on this when it passes the grid's row to
    // Modifica.
    Griglia()->setRowCount(ferie.size());
    for (int r = 0; r < ferie.size(); ++r) {
        Griglia()->setItem(r, 0, new QTableWidgetItem(ferie[r].DalGiorno));
        Griglia()->setItem(r, 1, new QTableWidgetItem(ferie[r].AlGiorno));
    }
}

Esito frmFerie::Scrivi(bool nuovo, int riga, const QString &primo, QString &secondo)
{
    return nuovo ? Ferie().Aggiungi(primo, secondo) : Ferie().Modifica(riga, primo, secondo);
}

void frmFerie::dbgrdFerie_RowColChange(int riga, int)
{
    // With no current row (-1), or a cell without an item, the text is empty and the box is
    // cleared.
    auto testo = [this, riga](int c) {
        const QTableWidgetItem *i = riga >= 0 ? Griglia()->item(riga, c) : nullptr;
        return i ? i->text() : QString();
    };
    Txt1()->setText(testo(0));
    Txt2()->setText(testo(1));
}

} // namespace ztr
