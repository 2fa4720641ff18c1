// The band and holiday editors as the operator uses them.
#include "supporto.h"

#include "app/globali.h"
#include "archive/file.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ztr::test {
namespace {

const QDateTime Lunedi(QDate(2004, 12, 27), QTime(10, 0));

// One text per row with the cells joined by '|', so a whole grid compares in one go: "X|X|X|X|X| |
// |08:00|08:00" is a Monday to Friday band. Each cell must have an item, since item() is used
// without a null check.
QStringList Righe(QTableWidget *g)
{
    QStringList r;
    for (int i = 0; i < g->rowCount(); ++i) {
        QString s;
        for (int c = 0; c < g->columnCount(); ++c)
            s += (c ? QStringLiteral("|") : QString()) + g->item(i, c)->text();
        r << s;
    }
    return r;
}

QStringList Intestazioni(QTableWidget *g)
{
    QStringList r;
    for (int c = 0; c < g->columnCount(); ++c)
        r << g->horizontalHeaderItem(c)->text();
    return r;
}

// Typed texts refused by ADD: one warning each, in the order of the checks,
// and the text at fault left selected.
struct Rifiuto {
    // The two typed texts, and the name of the box that the check must blame.
    const char *primo, *secondo, *box;
    QString messaggio;
};

// Taking the messages empties the list, so comparing with a list of one proves that each case
// warns exactly once and stops at its first failed check.
void Rifiutati(Programma &p, QWidget *f, const char *txt1, const char *txt2,
               std::initializer_list<Rifiuto> casi)
{
    for (const Rifiuto &c : casi) {
        p.Scrivi(f, txt1, QString::fromLatin1(c.primo));
        p.Scrivi(f, txt2, QString::fromLatin1(c.secondo));
        p.Premi(f, "cmdAggiungi");
        EXPECT_EQ(p.Messaggi(), QStringList{c.messaggio}) << c.primo << " - " << c.secondo;
        auto *box = p.Controllo<QLineEdit>(f, c.box);
        // selectedText() equals text() only when the whole content is selected, so the operator
        // can type over it at once.
        EXPECT_EQ(box->selectedText(), box->text()) << c.box;
    }
}

// The band editor open with one band added (08:00 to 09:00).
frmSettimana *ConUnaFascia(Programma &p)
{
    frmSettimana *f = p.Settimana();
    p.Scrivi(f, "txtOraIn", QStringLiteral("08:00"));
    p.Scrivi(f, "txtOraFine", QStringLiteral("09:00"));
    p.Premi(f, "cmdAggiungi");
    return f;
}

// Identifies the file behind a path, to tell a replaced file from one rewritten in place. Gives 0
// when the file can't be examined.
ino_t Inode(const QString &percorso)
{
    struct stat st {};
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 ? st.st_ino : 0;
}

// A plain click comes before the double click, as with a real mouse. visualItemRect() is in
// viewport coordinates, so the events go to the viewport and not to the table itself.
void DoppioClic(QTableWidget *g, int riga, int colonna)
{
    g->setCurrentCell(riga, colonna);
    const QPoint c = g->visualItemRect(g->item(riga, colonna)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, c);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, c);
}

// One editor session from opening to the last deletion. The steps build on each other: rows,
// current cell and box contents left by one step are the starting point of the next.
TEST(frmSettimana, AggiuntaControlliGiorniEliminazione)
{
    Programma p(Lunedi);
    QPointer<frmSettimana> f = p.Settimana();
    ASSERT_TRUE(f);
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::Settimana));
    // While the editor is open the schedule does not hold the bands open, and the working copy
    // Fascie.$$$ lies beside the archive.
    EXPECT_FALSE(p.w->Orario().FasceAperte());
    EXPECT_TRUE(QFile::exists(p.dir->percorso("Archivi/Fascie.$$$")));
    EXPECT_EQ(f->windowTitle(), TogliAmpersand(msgWeeklyProgramming));
    auto *g = p.Controllo<QTableWidget>(f, "dbgrdSettimana");
    EXPECT_EQ(Intestazioni(g), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
                                            msgFrom, msgTo}));
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The seven day columns share one width; a pixel of difference is allowed for rounding.
    for (int c = 1; c < 7; ++c)
        EXPECT_NEAR(g->columnWidth(c), g->columnWidth(0), 1);
    EXPECT_FALSE(p.Controllo<QPushButton>(f, "cmdModifica")->isEnabled());
    // The menu entry does nothing while the editor is open.
    EXPECT_EQ(p.Settimana(), f.data());
    // Choosing the entry again must hand back the same window, not build a second one over the
    // same working copy.
    EXPECT_EQ(p.w->findChildren<frmSettimana *>().size(), 1);

    // "8:00" lacks the leading zero, "24:00" is past the last hour of the day, and 18:00 to 07:00
    // would run over midnight, which a band can't do.
    Rifiutati(p, f, "txtOraIn", "txtOraFine",
              {{"8:00", "09:00", "txtOraIn", msgIncorrectTimeFormatHh2},
               {"08:00", "24:00", "txtOraFine", msgIncorrectTimeFormatHh2},
               {"18:00", "07:00", "txtOraFine", msgStartingTimeMustProceed}});
    EXPECT_EQ(g->rowCount(), 0);
    // An empty box: nothing happens.
    p.Scrivi(f, "txtOraFine", "");
    p.Premi(f, "cmdAggiungi");
    EXPECT_TRUE(p.Messaggi().isEmpty());

    // The later band is entered first, so the row order below shows the sorting by start time.
    // 08:00 to 08:00 is accepted because equal times are no error: only a start after the end is
    // refused.
    p.Scrivi(f, "txtOraIn", "14:00");
    p.Scrivi(f, "txtOraFine", "18:00");
    p.Premi(f, "cmdAggiungi");
    p.Scrivi(f, "txtOraIn", "08:00");
    p.Scrivi(f, "txtOraFine", "08:00");
    p.Premi(f, "cmdAggiungi");
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_TRUE(p.Controllo<QPushButton>(f, "cmdModifica")->isEnabled());
    EXPECT_TRUE(f->Modificato());
    // A new band starts with Monday to Friday marked and the weekend blank.
    EXPECT_EQ(Righe(g), QStringList({"X|X|X|X|X| | |08:00|08:00", "X|X|X|X|X| | |14:00|18:00"}));

    // The same band again, by ADD and by MODIFY without change.
    p.Premi(f, "cmdAggiungi");
    // Column 7 holds the start time, so this loads the boxes from row 0. MODIFY then finds the
    // band's own unchanged times and refuses them like any other duplicate.
    g->setCurrentCell(0, 7);
    p.Premi(f, "cmdModifica");
    EXPECT_EQ(p.Messaggi(), QStringList({msgTimeBandAlreadyPresent, msgTimeBandAlreadyPresent}));
    EXPECT_EQ(g->rowCount(), 2);

    // Choosing the times fills the boxes; the day columns leave them alone.
    g->setCurrentCell(1, 8);
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraIn")->text(), "14:00");
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraFine")->text(), "18:00");
    // Row 0 starts at 08:00, yet the boxes still show 14:00 from row 1: moving to a day column
    // does not load them.
    g->setCurrentCell(0, 3);
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraIn")->text(), "14:00");

    // Sunday twice; the time columns do not switch anything.
    DoppioClic(g, 1, 6);
    EXPECT_EQ(g->item(1, 6)->text(), "X");
    DoppioClic(g, 1, 6);
    EXPECT_EQ(g->item(1, 6)->text(), " ");
    DoppioClic(g, 1, 7);
    EXPECT_EQ(Righe(g)[1], "X|X|X|X|X| | |14:00|18:00");

    // MODIFY keeps the weekdays.
    DoppioClic(g, 1, 0);
    // The double click cleared Monday, and going to column 7 loads 14:00 and 18:00 into the boxes.
    // With only the start changed to 06:00, the band keeps its blank Monday and moves above the
    // 08:00 one.
    g->setCurrentCell(1, 7);
    p.Scrivi(f, "txtOraIn", "06:00");
    p.Premi(f, "cmdModifica");
    EXPECT_EQ(Righe(g), QStringList({" |X|X|X|X| | |06:00|18:00", "X|X|X|X|X| | |08:00|08:00"}));

    // DELETE asks; No keeps the band, Yes removes it; no band left disables MODIFY.
    p.operatore.risposta = QMessageBox::No;
    p.Premi(f, "cmdElimina");
    EXPECT_EQ(p.Messaggi(), QStringList{msgEliminateCurrentTimeBand});
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraIn")->text(), "06:00");
    p.operatore.risposta = QMessageBox::Yes;
    p.Premi(f, "cmdElimina");
    // The deleted band's times do not stay in the boxes.
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraIn")->text(), "");
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtOraFine")->text(), "");
    // The answer is still Yes, so this removes the remaining band although the boxes are empty:
    // DELETE works on the current row, not on the typed times.
    p.Premi(f, "cmdElimina");
    EXPECT_EQ(g->rowCount(), 0);
    EXPECT_FALSE(p.Controllo<QPushButton>(f, "cmdModifica")->isEnabled());
    // Drops the two questions already answered, so the check below sees only whether DELETE asks
    // again with an empty grid.
    p.Messaggi();
    p.Premi(f, "cmdElimina");
    EXPECT_TRUE(p.Messaggi().isEmpty());
}

// OK replaces the archive even when nothing was changed, and the schedule then holds its bands
// open again.
TEST(frmSettimana, OkSenzaModificheSostituisceLArchivio)
{
    Programma p(Lunedi);
    const QString archivio = p.dir->percorso("Archivi/Fascie.orv");
    const QByteArray prima = Contenuto(archivio);
    const ino_t inode = Inode(archivio);
    QPointer<frmSettimana> f = p.Settimana();
    ASSERT_TRUE(f);
    p.Premi(f, "cmdOk");
    EXPECT_TRUE(p.Messaggi().isEmpty());
    // The window is not necessarily destroyed when the click returns. The QPointer turns null once
    // it is, and waiting for that keeps the checks below from running too early.
    EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    // The copy was renamed over the archive: a new file with the same content.
    EXPECT_NE(Inode(archivio), inode);
    EXPECT_EQ(Contenuto(archivio), prima);
    EXPECT_FALSE(QFile::exists(p.dir->percorso("Archivi/Fascie.$$$")));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::Settimana));
    EXPECT_TRUE(p.w->Orario().FasceAperte());
}

// Runs the same refusal and confirmation twice, first with the Cancel button and then by closing
// the sub-window, since both must ask before changes are lost.
TEST(frmSettimana, AnnullaEChiusuraScartanoLeModifiche)
{
    Programma p(Lunedi);
    const QString archivio = p.dir->percorso("Archivi/Fascie.orv");
    const QByteArray prima = Contenuto(archivio);
    for (const bool pulsante : {true, false}) {
        QPointer<frmSettimana> f = ConUnaFascia(p);
        ASSERT_TRUE(f);
        // The cast to void gives both branches of the conditional the same type, as close()
        // returns a bool.
        auto chiudi = [&] { pulsante ? p.Premi(f, "cmdAnnulla") : (void)f->Sotto()->close(); };
        p.operatore.risposta = QMessageBox::No;
        chiudi();
        EXPECT_EQ(p.Messaggi(), QStringList{msgAttentionAllChangesCancelled});
        // Lets pending events run before checking that the answer No really left the window open.
        QApplication::processEvents();
        ASSERT_TRUE(f) << pulsante;
        EXPECT_TRUE(f->isVisible());
        p.operatore.risposta = QMessageBox::Yes;
        chiudi();
        EXPECT_EQ(p.Messaggi(), QStringList{msgAttentionAllChangesCancelled});
        EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
        // The added band was only in the working copy, so the archive keeps its bytes and the copy
        // is gone afterwards.
        EXPECT_EQ(Contenuto(archivio), prima) << pulsante;
        EXPECT_FALSE(QFile::exists(p.dir->percorso("Archivi/Fascie.$$$")));
        EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::Settimana));
        EXPECT_TRUE(p.w->Orario().FasceAperte());
    }
    // Without changes there is no question.
    QPointer<frmSettimana> f = p.Settimana();
    // The answer is still Yes from the loop, so only the empty message list can show that no
    // question was asked.
    p.Premi(f, "cmdAnnulla");
    EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    EXPECT_TRUE(p.Messaggi().isEmpty());
}

// Closing the main window differs from Cancel: it asks nothing about the unsaved band, and the
// working copy stays on disk. The archive is unchanged in both cases.
TEST(frmSettimana, FineDelProgrammaNonSalvaNulla)
{
    Programma p(Lunedi);
    const QString archivio = p.dir->percorso("Archivi/Fascie.orv");
    const QByteArray prima = Contenuto(archivio);
    QPointer<frmSettimana> f = ConUnaFascia(p);
    p.w->close();
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_EQ(Contenuto(archivio), prima);
    EXPECT_TRUE(QFile::exists(p.dir->percorso("Archivi/Fascie.$$$")));
}

// With no archive to copy, the menu entry gives one message naming the file and leaves neither a
// window nor the mark that the editor is open.
TEST(frmSettimana, ArchivioMancante)
{
    Programma p(Lunedi);
    QFile::remove(p.dir->percorso("Archivi/Fascie.orv"));
    EXPECT_EQ(p.Settimana(), nullptr);
    const QStringList m = p.Messaggi();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains("Fascie.orv")) << m[0].toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::Settimana));
    EXPECT_EQ(p.w->findChild<frmSettimana *>(), nullptr);
}

TEST(frmSettimana, OkNonRiuscitoLasciaLaFinestraAperta)
{
    Programma p(Lunedi);
    const QString archivio = p.dir->percorso("Archivi/Fascie.orv");
    const QByteArray prima = Contenuto(archivio);
    QPointer<frmSettimana> f = ConUnaFascia(p);
    // The hook is called before the rename, and returning false makes it fail. It has to be
    // cleared again before the second OK, which must succeed.
    ztr::test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    p.Premi(f, "cmdOk");
    ztr::test::ImpostaPrimaDelRinomina({});
    EXPECT_EQ(p.Messaggi().size(), 1);
    QApplication::processEvents();
    ASSERT_TRUE(f);
    EXPECT_EQ(Contenuto(archivio), prima);
    // The band typed before the failure is still in the grid, so the operator can press OK again
    // without entering it anew.
    EXPECT_EQ(p.Controllo<QTableWidget>(f, "dbgrdSettimana")->rowCount(), 1);
    p.Premi(f, "cmdOk");
    EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    EXPECT_NE(Contenuto(archivio), prima);
}

// Follows the holiday editor from refused dates to the list that the schedule reads back after OK.
// As in the band test, each step relies on the rows and boxes left by the one before.
TEST(frmFerie, AggiuntaControlliEOrdine)
{
    Programma p(Lunedi);
    QPointer<frmFerie> f = p.Ferie();
    ASSERT_TRUE(f);
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::Ferie));
    EXPECT_FALSE(p.w->Orario().FerieAperte());
    EXPECT_EQ(p.Ferie(), f.data());
    EXPECT_EQ(f->windowTitle(), TogliAmpersand(msgHolidayProgramming));
    auto *g = p.Controllo<QTableWidget>(f, "dbgrdFerie");
    EXPECT_EQ(Intestazioni(g), QStringList({msgFromDay + ':', msgToDay + ':'}));
    EXPECT_EQ(p.Controllo<QLabel>(f, "lblDalGiorno")->text(), msgFromDay + ':');
    EXPECT_FALSE(p.Controllo<QPushButton>(f, "cmdModifica")->isEnabled());

    // Dates need two-digit days and months, with the year last. The third case passes the first
    // box and fails on the second, and the fourth has two valid dates in the wrong order.
    Rifiutati(p, f, "txtDalGiorno", "txtAlGiorno",
              {{"1/8/2004", "", "txtDalGiorno", msgIncorrectDateFormatDd},
               {"2004/08/01", "", "txtDalGiorno", msgIncorrectDateFormatDd},
               {"01/08/2004", "2004/08/15", "txtAlGiorno", msgIncorrectDateFormatDd},
               {"10/08/2004", "09/08/2004", "txtAlGiorno", msgStartingDateMustCome}});
    EXPECT_EQ(g->rowCount(), 0);

    // An empty last day means a single day, so 24/12/2004 is stored as its own end. The first
    // period of August and the last entry share the 10th to the 15th.
    const char *periodi[][2] = {{"15/07/2004", "31/07/2004"}, {"01/08/2004", "15/08/2004"},
                                {"24/12/2004", ""}, {"10/08/2004", "20/08/2004"}};
    for (const auto &d : periodi) {
        p.Scrivi(f, "txtDalGiorno", d[0]);
        p.Scrivi(f, "txtAlGiorno", d[1]);
        p.Premi(f, "cmdAggiungi");
    }
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtAlGiorno")->text(), "20/08/2004");
    // By the first day's text, not the calendar; overlapping periods are kept.
    EXPECT_EQ(Righe(g), QStringList({"01/08/2004|15/08/2004", "10/08/2004|20/08/2004",
                                     "15/07/2004|31/07/2004", "24/12/2004|24/12/2004"}));
    // Choosing a row fills both boxes.
    g->setCurrentCell(3, 0);
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtDalGiorno")->text(), "24/12/2004");
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtAlGiorno")->text(), "24/12/2004");
    // Both boxes hold exactly what row 3 has, so MODIFY and ADD each give the duplicate warning
    // and the grid stays as it was.
    p.Premi(f, "cmdModifica");
    p.Premi(f, "cmdAggiungi");
    EXPECT_EQ(p.Messaggi(),
              QStringList({msgHolidayIntervalAlreadyPresent, msgHolidayIntervalAlreadyPresent}));
    p.Scrivi(f, "txtAlGiorno", "26/12/2004");
    p.Premi(f, "cmdModifica");
    EXPECT_EQ(Righe(g)[3], "24/12/2004|26/12/2004");

    p.operatore.risposta = QMessageBox::Yes;
    // Row 1 is 10/08/2004 to 20/08/2004, the period that overlaps its neighbour.
    g->setCurrentCell(1, 1);
    p.Premi(f, "cmdElimina");
    EXPECT_EQ(p.Messaggi(), QStringList{msgEliminateCurrentHolidayInterval});
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtDalGiorno")->text(), "");
    EXPECT_EQ(p.Controllo<QLineEdit>(f, "txtAlGiorno")->text(), "");
    p.Premi(f, "cmdOk");
    EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::Ferie));
    // The holidays are read below, so the test stops here if the schedule has not opened them
    // again.
    ASSERT_TRUE(p.w->Orario().FerieAperte());
    QStringList ord;
    for (const Periodo &x : p.w->Orario().Ferie())
        ord << x.DalGiornoOrd + '-' + x.AlGiornoOrd;
    // Here the order is by calendar, unlike the grid: as yyyymmdd texts, 20040715 sorts before
    // 20040801. The deleted period is gone and the last one ends on the 26th, as modified.
    EXPECT_EQ(ord, QStringList({"20040715-20040731", "20040801-20040815", "20041224-20041226"}));
}

} // namespace
} // namespace ztr::test
