// Today's events view and the number of daily events.
#include "supporto.h"
#include "support/programma/anteprima.h"

#include "app/globali.h"
#include "archive/file.h"
#include "events/ui/frmeventiodierni.h"
#include "events/ui/frmnumevod.h"
#include "lang/messaggi.h"
#include "events/listini.h"
#include "print/modello.h"
#include "ui/stampa_ui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>

#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ztr;
using test::Azione;
using ztr::test::ScenaEventi;
using ztr::test::Figlio;
using ztr::test::Numeri;

namespace {

// The day on which the scene's clock starts. The two must agree, because the view looks for the
// archive of the clock's current day.
const QString Giorno = QStringLiteral("05-03-2004");

// Each test gets a fresh scene. Events and users that the first fill should see must be stored
// before Apri is called; later ones reach the grid only through tmrRefresh_Timer.
class Vista : public ::testing::Test {
protected:
    // Opens the view as the menu does and runs its first fill.
    frmEventiOdierni *Apri(int16_t righe = 25)
    {
        v = new frmEventiOdierni(a.m->Amb());
        v->Apri();
        // The row count goes in before the first fill, because the grid keeps the size it has
        // then, whatever is assigned later.
        v->ImpostaNumRighe(righe);
        // The timer's slot is called directly, so no test has to wait for the event loop. An idle
        // tmrLoad means the view found no day archive to load, and the fill is skipped.
        if (Figlio<QTimer>(v, "tmrLoad")->isActive())
            v->tmrLoad_Timer();
        return v;
    }
    QStringList Colonna(int c) const
    {
        QStringList r;
        for (int i = 0; i < v->Griglia().rowCount(); ++i)
            r << v->Griglia().Testo(i, c);
        return r;
    }
    ScenaEventi a;
    frmEventiOdierni *v = nullptr;
};

// Three events in a grid of 25 rows: rows 0 to 2 carry the numbers 1 to 3 and the other 22 exist
// but stay empty.
TEST_F(Vista, PocheEventiInOrdineERigheVuoteDopo)
{
    a.Eventi(Giorno, 3);
    Apri(25);
    ASSERT_EQ(v->Griglia().rowCount(), 25);
    QStringList attesi = Numeri(1, 3);
    while (attesi.size() < 25)
        attesi << QString();
    EXPECT_EQ(Colonna(0), attesi);
    EXPECT_EQ(v->Griglia().Testo(0, 1), QStringLiteral("TX"));
    EXPECT_EQ(v->Griglia().Testo(0, 6), Giorno);
    EXPECT_EQ(v->EventiVisualizzati(), 3);
    EXPECT_TRUE(Figlio<QTimer>(v, "tmrRefresh")->isActive());
    // 2000 ms is the pace after the first fill; the next test finds 500 ms after a refresh that
    // brought in new events.
    EXPECT_EQ(Figlio<QTimer>(v, "tmrRefresh")->interval(), 2000);
}

// With 30 events and 25 rows the first one shown is 30 - 25 + 1 = 6. Two more events move the
// window on to 8 to 32.
TEST_F(Vista, PiuEventiDelleRigheMostraGliUltimi)
{
    a.Eventi(Giorno, 30);
    Apri(25);
    EXPECT_EQ(Colonna(0), Numeri(6, 30));
    // The number column is the stored ProgEv, not the row number.
    a.Eventi(Giorno, 2, 31);
    v->tmrRefresh_Timer();
    EXPECT_EQ(Colonna(0), Numeri(8, 32));
    EXPECT_EQ(Figlio<QTimer>(v, "tmrRefresh")->interval(), 500);
}

TEST_F(Vista, NessunNuovoEventoLasciaLaGrigliaIntatta)
{
    a.Eventi(Giorno, 3);
    Apri(25);
    // The spy is attached after the first fill, so it counts only what the refreshes change. Two
    // refreshes without new events must not touch a single cell.
    QSignalSpy cambi(&v->Griglia(), &QAbstractItemModel::dataChanged);
    v->tmrRefresh_Timer();
    v->tmrRefresh_Timer();
    EXPECT_EQ(cambi.size(), 0);
    a.Eventi(Giorno, 1, 4);
    v->tmrRefresh_Timer();
    EXPECT_GT(cambi.size(), 0);
    EXPECT_EQ(v->Griglia().Testo(3, 0), QStringLiteral("4"));
}

// Row counts below and above the real grid size are assigned while the view is open. The grid must
// stay at 25 rows, with the newest event in row 24.
TEST_F(Vista, NumRigheRiassegnatoNonScriveOltreLaGriglia)
{
    a.Eventi(Giorno, 30);
    Apri(25);
    for (int16_t n : {int16_t(5), int16_t(40), int16_t(1000)}) {
        v->ImpostaNumRighe(n);
        // The codes 105, 140 and 1100 are far from the running numbers, so a code shown in column
        // 0 by mistake would fail the comparison below.
        a.Eventi(Giorno, 1, 100 + n);
        v->tmrRefresh_Timer();
        EXPECT_EQ(v->Griglia().rowCount(), 25) << n;
        EXPECT_EQ(v->Griglia().Testo(24, 0), QString::number(v->EventiVisualizzati())) << n;
    }
}

TEST_F(Vista, CambioDiGiornoConESenzaIlNuovoArchivio)
{
    a.Eventi(Giorno, 3);
    Apri(25);
    // Five seconds past midnight there is no archive for the new day yet, so the view must stay on
    // the old one and keep its rows.
    a.Orologio(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 5)));
    v->tmrRefresh_Timer();
    EXPECT_EQ(v->DataArchivio(), Giorno);
    EXPECT_EQ(v->Griglia().Testo(2, 0), QStringLiteral("3"));
    // The new day's archive, still empty: the grid is cleared.
    a.Eventi(QStringLiteral("06-03-2004"), 0);
    v->tmrRefresh_Timer();
    EXPECT_EQ(v->DataArchivio(), QStringLiteral("06-03-2004"));
    EXPECT_EQ(Colonna(0), QStringList(25, QString()));
    EXPECT_EQ(v->EventiVisualizzati(), 0);
    // Numbering starts again in each day archive: codes 50 and 51 appear as 1 and 2, which is why
    // row 1 is expected to read 2.
    a.Eventi(QStringLiteral("06-03-2004"), 2, 50);
    v->tmrRefresh_Timer();
    EXPECT_EQ(v->Griglia().Testo(0, 6), QStringLiteral("06-03-2004"));
    EXPECT_EQ(v->Griglia().Testo(1, 0), QStringLiteral("2"));
    EXPECT_EQ(v->Griglia().Testo(2, 0), QString());
}

// Names are looked up by code and type together, in a copy of the registry made when the view
// opens. The copy lasts as long as the view and is deleted when it closes.
TEST_F(Vista, NomiDallaCopiaDelRegistroPresaAllApertura)
{
    a.Utente(QStringLiteral("1"), QStringLiteral("TX"), QStringLiteral("Rossi"), QStringLiteral("Mario"));
    a.Utente(QStringLiteral("2"), QStringLiteral("DKS"), QStringLiteral("Verdi"), QStringLiteral("Anna"));
    a.Eventi(Giorno, 2);
    Apri(25);
    EXPECT_TRUE(QFile::exists(a.dir.percorso(QStringLiteral("Archivi/AnaCon2.orv"))));
    // Columns 2 and 3 hold surname and first name.
    EXPECT_EQ(v->Griglia().Riga(0).mid(2, 2), (QStringList{QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    // Code 2 is registered as a keypad only: the TX event has no names.
    EXPECT_EQ(v->Griglia().Riga(1).mid(2, 2), (QStringList{QString(), QString()}));
    // A user added later is not known to the open view.
    a.Utente(QStringLiteral("3"), QStringLiteral("TX"), QStringLiteral("Neri"), QStringLiteral("Ugo"));
    a.Eventi(Giorno, 1, 3);
    v->tmrRefresh_Timer();
    EXPECT_EQ(v->Griglia().Testo(2, 2), QString());
    v->cmdChiudi_Click();
    // Pending events are processed before the check that the copy is gone, so that the closing can
    // complete.
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(a.dir.percorso(QStringLiteral("Archivi/AnaCon2.orv"))));
}

// Without a day archive the grid has no rows at all, not 25 empty ones, and neither timer runs.
TEST_F(Vista, SenzaArchivioDelGiornoSoloIntestazione)
{
    Apri(25);
    EXPECT_EQ(v->Griglia().rowCount(), 0);
    EXPECT_FALSE(Figlio<QTimer>(v, "tmrLoad")->isActive());
    EXPECT_FALSE(Figlio<QTimer>(v, "tmrRefresh")->isActive());
    EXPECT_EQ(v->Griglia().headerData(2, Qt::Horizontal).toString(), msgUserSurname);
    EXPECT_EQ(v->windowTitle(), msgLastEvents);
    v->cmdStampa_Click();
    EXPECT_EQ(a.messaggi.testi, QStringList{msgNoPrinterInstalled});
    // Index 0 gets past the printer check, which comes first, so the second click reaches the
    // check for events. The texts pile up in testi, hence value(1) for the second message. The
    // next scene sets the index back to -1.
    IndiceStampante = 0;
    v->cmdStampa_Click();
    EXPECT_EQ(a.messaggi.testi.value(1), msgNoEventsAvailable);
    v->cmdChiudi_Click();
}

TEST_F(Vista, StampaLeRigheFinoAllaPrimaVuotaEFermaIlRefreshIntanto)
{
    a.Eventi(Giorno, 10);
    Apri(25);
    // The grid has 25 rows, but the list to print ends before the first empty one, leaving the 10
    // events.
    ASSERT_EQ(v->RigheDaStampare().size(), 10);
    v->cmdStampa_Click();   // no printer: refused, the refresh runs on
    EXPECT_EQ(a.messaggi.testi, QStringList{msgNoPrinterInstalled});
    EXPECT_TRUE(Figlio<QTimer>(v, "tmrRefresh")->isActive());
    // Only the reading back of the PDF needs pdftotext; the checks above have already run when the
    // test is skipped here.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString pdf = a.dir.percorso(QStringLiteral("oggi.pdf"));
    ASSERT_TRUE(SalvaListinoPdf(v, ListinoEventiOdierni, v->RigheDaStampare(), pdf));
    EXPECT_EQ(a.messaggi.testi.value(1), msgFileSaved.arg(pdf));   // the operator is told where
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns of a row on
    // one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    // The count is exact: one date for each of the ten rows, so the date in this form may not
    // appear in a title or footer as well.
    EXPECT_EQ(testo.count(Giorno), 10);
    EXPECT_TRUE(testo.contains(QStringLiteral("LAST EVENTS")));
}

TEST_F(Vista, PdfDoveNonSiPuoScrivere)
{
    a.Eventi(Giorno, 1);
    Apri(25);
    // A folder that is a file: refused whatever the rights of the user.
    const QString file = a.dir.percorso(QStringLiteral("Impost.stp"));
    EXPECT_FALSE(SalvaListinoPdf(v, ListinoEventiOdierni, v->RigheDaStampare(), file + QStringLiteral("/a.pdf")));
    ASSERT_EQ(a.messaggi.testi.size(), 1);
    EXPECT_TRUE(a.messaggi.testi[0].contains(QStringLiteral("a.pdf")));
    // The settings file served as the folder in the path, so it must come through the failed save
    // with its contents intact.
    EXPECT_TRUE(a.dir.leggi(QStringLiteral("Impost.stp")).contains(QStringLiteral("NUMEVOD")));
}

TEST(NumEvOd, FiltroAvvisoEImpostazione)
{
    ScenaEventi a;
    auto *f = new frmNumEvOd(a.m->Amb());
    f->Apri();
    EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->text(), QStringLiteral("25"));
    // Letters are dropped, so "12a5" becomes 125, and values above 1000 are cut to 1000. The
    // filter must also act on text set by code, for which QLineEdit emits textChanged but not
    // textEdited.
    const std::pair<const char *, const char *> casi[] = {{"12a5", "125"}, {"2000", "1000"}, {"x", ""}};
    for (const auto &[scritto, atteso] : casi) {
        Figlio<QLineEdit>(f, "txtNumEv")->setText(QString::fromLatin1(scritto));
        EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->text(), QString::fromLatin1(atteso)) << scritto;
    }
    // Zero and an empty box are both refused on OK with the same message; the window stays open
    // and the number in use remains 25.
    for (const char *t : {"0", ""}) {
        Figlio<QLineEdit>(f, "txtNumEv")->setText(QString::fromLatin1(t));
        f->cmdOk_Click();
        EXPECT_FALSE(f->isHidden()) << t;
    }
    EXPECT_EQ(a.messaggi.testi, (QStringList{msgNumberEventsMustGreater, msgNumberEventsMustGreater}));
    EXPECT_EQ(NumEventiOdierni, 25);
    Figlio<QLineEdit>(f, "txtNumEv")->setText(QStringLiteral("40"));
    f->cmdOk_Click();
    // An accepted number has to arrive in three places: the global, the menu caption and the
    // settings file.
    EXPECT_EQ(NumEventiOdierni, 40);
    EXPECT_EQ(Azione(*a.m, "mnuNumEvOdVis")->text(), msgNumberDailyEventsDisplay + QStringLiteral(" (40)"));
    EXPECT_TRUE(a.dir.leggi(QStringLiteral("Impost.stp")).contains(QStringLiteral("NUMEVOD=40")));
}

} // namespace

namespace {

// The scene has no printer (index -1), which makes printing refuse with a message. The preview
// must open all the same, without any message, and leave the refresh running afterwards.
TEST(Anteprima, MostraIlListinoAncheSenzaStampanti)
{
    ScenaEventi a;
    a.Eventi(Giorno, 3);
    auto *v = new frmEventiOdierni(a.m->Amb());
    v->Apri();
    v->ImpostaNumRighe(25);
    v->tmrLoad_Timer();
    const auto [pagine, pdf] = test::AnteprimaVista([&] { v->cmdAnteprima_Click(); });
    EXPECT_EQ(pagine, 1);
    EXPECT_TRUE(pdf);
    EXPECT_TRUE(Figlio<QTimer>(v, "tmrRefresh")->isActive());
    EXPECT_TRUE(a.messaggi.testi.isEmpty());
}

} // namespace

namespace {

// Failures forced through the archive layer's seams.
struct Guasto {
    // The function is asked about each archive operation with its path: a non-empty text makes the
    // operation fail with that text, an empty one lets it go on.
    explicit Guasto(std::function<QString(test::Operazione, const QString &)> f) { test::ImpostaGuasto(std::move(f)); }
    // Clearing in the destructor ends the failure with the scope, even when a failed ASSERT leaves
    // the test early.
    ~Guasto() { test::ImpostaGuasto({}); }
};

TEST_F(Vista, ArchivioDelGiornoIlleggibileORegistroNonCopiato)
{
    a.Eventi(Giorno, 3);
    {
        // Only opening a path with "Eventi_" in it fails, so the registry and its copy still work
        // and the single message must come from the day archive.
        Guasto g([](test::Operazione op, const QString &p) {
            return op == test::Operazione::Apri && p.contains(QStringLiteral("Eventi_")) ? QStringLiteral("disk I/O error")
                                                                                         : QString();
        });
        Apri(25);
    }
    EXPECT_EQ(a.messaggi.testi.size(), 1);
    EXPECT_TRUE(a.messaggi.testi.value(0).contains(QStringLiteral("disk I/O error")));
    EXPECT_FALSE(Figlio<QTimer>(v, "tmrRefresh")->isActive());
    v->cmdChiudi_Click();
    // Emptied so that the second half counts its own messages from zero; Apri then puts a new view
    // in v.
    a.messaggi.testi.clear();
    // Without the registry copy the events still show, without names.
    a.Utente(QStringLiteral("1"), QStringLiteral("TX"), QStringLiteral("Rossi"), QStringLiteral("Mario"));
    {
        Guasto g([](test::Operazione op, const QString &p) {
            return op == test::Operazione::Crea && p.contains(QStringLiteral("AnaCon2")) ? QStringLiteral("No space left on device")
                                                                                          : QString();
        });
        Apri(25);
    }
    EXPECT_EQ(a.messaggi.testi.size(), 1);
    EXPECT_EQ(Colonna(0).mid(0, 3), Numeri(1, 3));
    // User 1 is registered as TX and would match the first event, so an empty surname here can
    // only come from the failed copy.
    EXPECT_EQ(v->Griglia().Testo(0, 2), QString());
}

// The settings file is written before anything else changes. When that fails, the global, the menu
// caption and the old file all keep 25, and the window stays open with one message.
TEST(NumEvOd, ImpostazioneNonScrittaLasciaTuttoComEra)
{
    ScenaEventi a;
    auto *f = new frmNumEvOd(a.m->Amb());
    f->Apri();
    const QString didascalia = Azione(*a.m, "mnuNumEvOdVis")->text();
    // Returning false stops the write just before the new file would replace the old one.
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    Figlio<QLineEdit>(f, "txtNumEv")->setText(QStringLiteral("40"));
    f->cmdOk_Click();
    // The hook is global, so it is removed before the checks and later tests can write files
    // again.
    test::ImpostaPrimaDelRinomina({});
    EXPECT_EQ(a.messaggi.testi.size(), 1);
    EXPECT_EQ(NumEventiOdierni, 25);
    EXPECT_EQ(Azione(*a.m, "mnuNumEvOdVis")->text(), didascalia);
    EXPECT_FALSE(f->isHidden());
    EXPECT_TRUE(a.dir.leggi(QStringLiteral("Impost.stp")).contains(QStringLiteral("NUMEVOD=25")));
}

} // namespace
