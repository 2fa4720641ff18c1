/*
 * Weekly band editor window: it gives the shared window its texts and an EditorFasce, and shows
 * each band as seven weekday cells followed by its start and end times. The times are edited
 * through the boxes and Scrivi, while a double click on a weekday changes the copy directly. The
 * column numbers tie it together: 0 to 6 index Fascia::giorni, 7 is Da and 8 is A.
 */
#include "schedule/ui/frmsettimana.h"

#include "ui/ambiente.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace ztr {

namespace {
QString InizialeMaiuscola(const QString &t)
{
    return t.isEmpty() ? t : t.left(1).toUpper() + t.mid(1);
}
} // namespace

// The boxes take 5 characters, the length of hh:mm. The false makes both times necessary: with one
// box empty, add and modify do nothing.
frmSettimana::frmSettimana(Ambiente &ambiente)
    : FinestraOrario(ambiente, std::make_unique<EditorFasce>(ambiente.ContestoArchivi()),
                     Testi{"frmSettimana", "dbgrdSettimana", "lblOraIn", "txtOraIn", "lblOraFine",
                           "txtOraFine", TogliAmpersand(msgWeeklyProgramming), msgStartingTime,
                           InizialeMaiuscola(msgFinishingTime), 5, msgIncorrectTimeFormatHh2,
                           msgStartingTimeMustProceed, msgTimeBandAlreadyPresent,
                           msgEliminateCurrentTimeBand, false, 7200})
{
    QStringList intestazioni;
    // The order must match Fascia::giorni, Monday first, because the column number is used as the
    // index of the day.
    for (const QString *g : {&msgMonday, &msgTuesday, &msgWednesday, &msgThursday, &msgFriday,
                             &msgSaturday, &msgSunday})
        intestazioni << g->left(3);
    intestazioni << msgFrom << msgTo;
    Griglia()->setColumnCount(9);
    Griglia()->setHorizontalHeaderLabels(intestazioni);
    // The seven day columns share the space the two time columns leave.
    QHeaderView *h = Griglia()->horizontalHeader();
    for (int c = 0; c < 7; ++c)
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    for (int c : {7, 8}) {
        h->setSectionResizeMode(c, QHeaderView::Fixed);
        // Wide enough for the longer of the heading and a time, each measured in its own font,
        // plus a margin.
        const int testo = std::max(h->fontMetrics().horizontalAdvance(intestazioni[c]),
                                   Griglia()->fontMetrics().horizontalAdvance(QStringLiteral("00:00")));
        Griglia()->setColumnWidth(c, testo + Px(300));
    }
    connect(Griglia(), &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { dbgrdSettimana_RowColChange(r, c); });
    connect(Griglia(), &QTableWidget::cellDoubleClicked, this, &frmSettimana::dbgrdSettimana_DblClick);
}

void frmSettimana::Riempi()
{
    const QVector<Fascia> fasce = Fasce().Fasce();
    Griglia()->clearContents();
    Griglia()->setRowCount(fasce.size());
    for (int r = 0; r < fasce.size(); ++r) {
        const Fascia &f = fasce[r];
        for (int c = 0; c < 9; ++c) {
            auto *cella = new QTableWidgetItem(c < 7 ? f.giorni[c] : c == 7 ? f.Da : f.A);
            cella->setTextAlignment(Qt::AlignCenter);
            Griglia()->setItem(r, c, cella);
        }
    }
}

Esito frmSettimana::Scrivi(bool nuovo, int riga, const QString &primo, QString &secondo)
{
    return nuovo ? Fasce().Aggiungi(primo, secondo) : Fasce().Modifica(riga, primo, secondo);
}

void frmSettimana::dbgrdSettimana_RowColChange(int riga, int colonna)
{
    // The weekday columns leave the boxes alone, so moving to a day in order to switch it does not
    // overwrite times being typed.
    if ((colonna != 7 && colonna != 8) || riga < 0)
        return;
    Txt1()->setText(Griglia()->item(riga, 7) ? Griglia()->item(riga, 7)->text() : QString());
    Txt2()->setText(Griglia()->item(riga, 8) ? Griglia()->item(riga, 8)->text() : QString());
}

void frmSettimana::dbgrdSettimana_DblClick(int riga, int colonna)
{
    if (colonna < 0 || colonna > 6)
        return;
    // A refusal without an error text passes silently; only a failure that the editor explains is
    // shown.
    if (!Fasce().CambiaGiorno(riga, colonna)) {
        if (!Fasce().UltimoErrore().isEmpty())
            Messaggio(Fasce().UltimoErrore(), QMessageBox::Critical);
    }
    // Done after a failure too, so the cell shows what the copy holds. The row and column stay
    // current.
    Aggiorna(riga);
}

} // namespace ztr
