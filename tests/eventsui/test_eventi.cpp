// The event search window: parameters, validation, search, export.
#include <gtest/gtest.h>

#include "app/avvio.h"
#include "app/globali.h"
#include "ui/dialoghi.h"
#include "ui/griglie.h"
#include "app/ui/mdiform1.h"
#include "events/listini.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "events/ui/frmeventi.h"
#include "ui/frmricercapr.h"
#include "support/archivi_prova.h"
#include "support/presenze_prova.h"
#include "lang/messaggi.h"
#include "support/programma/principale.h"
#include "support/aspetto.h"
#include "support/messaggi.h"
#include "util/orologio.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace ztr;

namespace {

class FinestraEventi : public ::testing::Test {
protected:
    test::CartellaProgramma dir;
    std::unique_ptr<test::Principale> p;
    MDIForm1 *w = nullptr;
    QPointer<frmEventi> f;

    void SetUp() override
    {
        ImpostaOrologio([] { return QDateTime(QDate(2004, 3, 6), QTime(12, 0, 0)); });
        dir.impostazioni({"COM=1", "LINGUA=2"});
        ASSERT_TRUE(PreparaAvvio());
        test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"), dir.percorso("Archivi/Anagrafico.orv"),
                             dir.password(),
                             {{"5", "TX", "Rossi", "Anna"}, {"6", "DKS", "Bianchi", ""}, {"8", "TX", "", "Solo"}});
        Giorno("05-03-2004", {{"5", "08:00:00"}, {"6", "09:00:00", "DKS"}, {"8", "10:00:00"}, {"123", "11:00:00"}});
        Giorno("06-03-2004", {{"5", "07:00:00"}});
    }
    void TearDown() override
    {
        if (f)
            f->ChiudiFinestra();
        p.reset();
        ImpostaSceltaFile({});
        ImpostaOrologio({});
    }
    void Giorno(const QString &giorno, const QVector<test::EventoProva> &eventi)
    {
        test::CreaGiorno(dir.percorso(), dir.password(), giorno, eventi);
    }
    void Apri()
    {
        p = std::make_unique<test::Principale>(QStringList{}, test::Principale::SoloFinestra);
        w = p->w.get();
        QApplication::setActiveWindow(w);
        w->findChild<QAction *>("mnuEventi")->trigger();
        f = w->findChild<frmEventi *>();
        ASSERT_TRUE(f);
    }
    void Periodo(const QString &da, const QString &a)
    {
        f->txtDataOrig->setText(da);
        f->txtDataFine->setText(a);
    }
    // The fixture's operator answers the boxes from now on with the button.
    void Rispondi(QMessageBox::StandardButton b = QMessageBox::Ok)
    {
        inizio_ = p->operatore.testi.size();
        p->operatore.risposta = b;
    }
    QStringList Testi() const { return p->operatore.testi.mid(inizio_); }
    qsizetype inizio_ = 0;

    QStringList Cognomi() const
    {
        QStringList r;
        for (int i = 0; i < f->DataGrid.rowCount(); ++i)
            r << f->DataGrid.index(i, 0).data().toString() + "@" + f->DataGrid.index(i, 6).data().toString();
        return r;
    }
};

} // namespace

TEST_F(FinestraEventi, ValoriInizialiECopieDiLavoro)
{
    Apri();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), msgEventSearch);
    EXPECT_EQ(f->txtDataOrig->text(), "06/03/2004");
    EXPECT_EQ(f->txtDataFine->text(), "06/03/2004");
    EXPECT_EQ(f->txtOraIn->text(), "00:00:00");
    EXPECT_EQ(f->txtOraFine->text(), "23:59:59");
    EXPECT_TRUE(f->txtCodice->text().isEmpty());
    EXPECT_EQ(f->dbcmbCognome->currentIndex(), -1);
    EXPECT_EQ(f->dbcmbNome->currentIndex(), -1);
    EXPECT_EQ(f->cmbCanali->count(), 3);
    EXPECT_EQ(f->cmbCanali->currentText(), msgAll);
    for (QCheckBox *c : f->chkTipo)
        EXPECT_TRUE(c->isChecked());
    for (QCheckBox *c : f->chkCanali)
        EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(f->DataGrid.headerData(0, Qt::Horizontal).toString(), "User Surname");
    EXPECT_EQ(f->DataGrid.rowCount(), 0);
    EXPECT_TRUE(EsisteFile(dir.percorso("Archivi/AnaCon.orv")));
    EXPECT_TRUE(EsisteFile(dir.percorso("Archivi/Eventitmp.$$$")));
    // One window: the menu brings the same one forward.
    w->findChild<QAction *>("mnuEventi")->trigger();
    EXPECT_EQ(w->findChildren<frmEventi *>().size(), 1);
    f->cmdChiudi->click();
    QTest::qWait(50);
    EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/AnaCon.orv")));
    EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Eventitmp.$$$")));
}

TEST_F(FinestraEventi, NomiECodiceInPasso)
{
    Apri();
    // Surnames only for users that have one, first names likewise.
    EXPECT_EQ(f->dbcmbCognome->count(), 2);
    EXPECT_EQ(f->dbcmbNome->count(), 2);
    f->txtCodice->setText("12");
    f->dbcmbCognome->setCurrentIndex(f->dbcmbCognome->findText("Rossi"));
    EXPECT_TRUE(f->txtCodice->text().isEmpty());
    EXPECT_EQ(f->dbcmbNome->currentText(), "Anna");
    // A user without first name empties the first-name combo.
    f->dbcmbCognome->setCurrentIndex(f->dbcmbCognome->findText("Bianchi"));
    EXPECT_EQ(f->dbcmbNome->currentIndex(), -1);
    // A first name of a user without surname empties the surname combo.
    f->dbcmbNome->setCurrentIndex(f->dbcmbNome->findText("Solo"));
    EXPECT_EQ(f->dbcmbCognome->currentIndex(), -1);
    // Typing in the code box keeps only digits and empties both combos.
    f->txtCodice->clear();
    QTest::keyClicks(f->txtCodice, "0a5");
    EXPECT_EQ(f->txtCodice->text(), "05");
    EXPECT_EQ(f->dbcmbCognome->currentIndex(), -1);
    EXPECT_EQ(f->dbcmbNome->currentIndex(), -1);
}

TEST_F(FinestraEventi, ValidazioneInOrdineConFuoco)
{
    Apri();
    struct Caso {
        const char *nome;
        std::function<void()> imposta;
        const QString *messaggio;
        QLineEdit *fuoco;
    };
    const Caso casi[] = {
        {"start date", [&] { f->txtDataOrig->setText("32/01/2004"); }, &msgIncorrectDateFormatDd, f->txtDataOrig},
        {"end date", [&] { f->txtDataFine->setText("1/3/2004"); }, &msgIncorrectDateFormatDd, f->txtDataFine},
        {"start time", [&] { f->txtOraIn->setText("24:00:00"); }, &msgIncorrectTimeFormatHh, f->txtOraIn},
        {"end time", [&] { f->txtOraFine->setText("12:00"); }, &msgIncorrectTimeFormatHh, f->txtOraFine},
        {"start after end", [&] { Periodo("07/03/2004", "06/03/2004"); }, &msgStartingDateMustCome, f->txtDataOrig},
        {"no channel", [&] { for (QCheckBox *c : f->chkCanali) c->setChecked(false); }, &msgChooseLeastOneChannel, nullptr},
        {"no type", [&] { for (QCheckBox *c : f->chkTipo) c->setChecked(false); }, &msgChooseLeastOneType, nullptr},
    };
    for (const Caso &c : casi) {
        Periodo("05/03/2004", "06/03/2004");
        f->txtOraIn->setText("00:00:00");
        f->txtOraFine->setText("23:59:59");
        for (QCheckBox *k : f->chkCanali)
            k->setChecked(true);
        for (QCheckBox *k : f->chkTipo)
            k->setChecked(true);
        c.imposta();
        Rispondi();
        f->cmdRicerca_Click();
        EXPECT_EQ(Testi(), QStringList{*c.messaggio}) << c.nome;
        if (c.fuoco) {
            EXPECT_EQ(f->focusWidget(), c.fuoco) << c.nome;
            EXPECT_EQ(c.fuoco->selectedText(), c.fuoco->text()) << c.nome;
        }
        EXPECT_EQ(f->DataGrid.rowCount(), 0) << c.nome;
    }
}

TEST_F(FinestraEventi, RicercaNellaGriglia)
{
    Apri();
    Periodo("05/03/2004", "06/03/2004");
    {
        Rispondi();
        f->cmdRicerca_Click();
        EXPECT_TRUE(Testi().isEmpty());
    }
    EXPECT_EQ(Cognomi(), (QStringList{"Rossi@08:00:00", "Bianchi@09:00:00", "@10:00:00", "@11:00:00", "Rossi@07:00:00"}));
    EXPECT_TRUE(f->isEnabled() && f->Sotto()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->objRicercaPr; }, 5000));

    // A typed code with leading zeros finds the stored code.
    f->txtCodice->setText("00123");
    f->cmdRicerca_Click();
    EXPECT_EQ(Cognomi(), QStringList{"@11:00:00"});

    // A user chosen by first name only (no surname) is searched by that code.
    f->dbcmbNome->setCurrentIndex(f->dbcmbNome->findText("Solo"));
    f->cmdRicerca_Click();
    EXPECT_EQ(Cognomi(), QStringList{"@10:00:00"});

    // Nothing found: the message and an empty grid.
    f->dbcmbNome->setCurrentIndex(-1);
    f->txtCodice->setText("777");
    {
        Rispondi();
        f->cmdRicerca_Click();
        EXPECT_EQ(Testi(), QStringList{msgNoEventsFound});
    }
    EXPECT_EQ(f->DataGrid.rowCount(), 0);

    // An unreadable day is named at the end; the others are found.
    f->txtCodice->clear();
    QFile rotto(PercorsoGiorno(Contesto{dir.percorso(), dir.password()}, "06-03-2004"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rotto.write(QByteArray(3000, 'x'));
    rotto.close();
    {
        Rispondi();
        f->cmdRicerca_Click();
        ASSERT_EQ(Testi().size(), 1);
        EXPECT_TRUE(Testi()[0].contains("06/03/2004"));
    }
    EXPECT_EQ(f->DataGrid.rowCount(), 4);

    // The program ending during a search or an export: the job stops and the
    // window closes after it, with its working copies.
    for (const auto &lavoro : {std::function<void()>([&] { f->cmdRicerca_Click(); }),
                               std::function<void()>([&] { f->cmdToExcel_Click(); })}) {
        if (!f) {
            Apri();
            Periodo("05/03/2004", "05/03/2004");
            f->cmdRicerca_Click();
            ImpostaSceltaFile([&](QWidget *, const QString &, QString *) { return dir.percorso("fine.csv"); });
        }
        Rispondi();
        QTimer::singleShot(0, f, [&] { f->ChiudiFinestra(); });
        lavoro();
        EXPECT_TRUE(Testi().isEmpty()) << Testi().join('|').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f; }, 5000));
        EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/AnaCon.orv")));
        EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Eventitmp.$$$")));
    }
}

// A click on a header sorts what the grid shows; the rows printed and
// exported keep the stored order (day, then time).
TEST_F(FinestraEventi, ClicSullIntestazioneOrdinaSoloLaVista)
{
    Apri();
    Periodo("05/03/2004", "06/03/2004");
    f->cmdRicerca_Click();
    const QStringList memorizzati = {"Rossi@08:00:00", "Bianchi@09:00:00", "@10:00:00", "@11:00:00", "Rossi@07:00:00"};
    ASSERT_EQ(Cognomi(), memorizzati);
    QHeaderView *h = f->dbgrdDati->horizontalHeader();
    // Each header fits its column in every language (the grid has the room).
    for (int c = 0; c < h->count(); ++c)
        for (const QString &t : InOgniLingua(ListinoRicercaEventi.colonne[c].intestazione))
            EXPECT_LE(LarghezzaIntestazione(h, c, t), h->sectionSize(c)) << t.toStdString();
    const auto clic = [h](int colonna) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(colonna) + 4, h->height() / 2));
    };
    clic(0);
    EXPECT_EQ(Cognomi(), (QStringList{"@10:00:00", "@11:00:00", "Bianchi@09:00:00", "Rossi@08:00:00", "Rossi@07:00:00"}));
    clic(0);
    EXPECT_EQ(Cognomi(), (QStringList{"Rossi@08:00:00", "Rossi@07:00:00", "Bianchi@09:00:00", "@10:00:00", "@11:00:00"}));
    clic(6);   // time
    EXPECT_EQ(Cognomi(), (QStringList{"Rossi@07:00:00", "Rossi@08:00:00", "Bianchi@09:00:00", "@10:00:00", "@11:00:00"}));
    QStringList ordine;
    for (int i = 0; i < f->DataGrid.rowCount(); ++i)
        ordine << f->DataGrid.Riga(i).Cognome + "@" + f->DataGrid.Riga(i).Ora;
    EXPECT_EQ(ordine, memorizzati);
    const QString csv = dir.percorso("ordine.csv");
    ImpostaSceltaFile([&](QWidget *, const QString &filtri, QString *scelto) {
        *scelto = filtri.split(";;").filter("csv").value(0);
        return csv;
    });
    Rispondi();
    f->cmdToExcel_Click();
    const QString scritto = QString::fromUtf8(test::Contenuto(csv));
    EXPECT_LT(scritto.indexOf("08:00:00"), scritto.indexOf("07:00:00"));
    // A new search keeps the chosen order.
    f->cmdRicerca_Click();
    EXPECT_EQ(Cognomi().value(0), "Rossi@07:00:00");
}

TEST_F(FinestraEventi, StampaRifiutaSenzaStampanteOSenzaEventi)
{
    Apri();
    const int16_t stampante = IndiceStampante;
    struct { int16_t indice; void (frmEventi::*azione)(); const QString *messaggio; } casi[] = {
        {-1, &frmEventi::cmdStampa_Click, &msgNoPrinterInstalled},
        {0, &frmEventi::cmdStampa_Click, &msgNoEventsAvailable},
        {-1, &frmEventi::cmdAnteprima_Click, &msgNoEventsAvailable},
    };
    for (const auto &c : casi) {
        IndiceStampante = c.indice;
        Rispondi();
        (f->*c.azione)();
        EXPECT_EQ(Testi(), QStringList{*c.messaggio});
    }
    IndiceStampante = stampante;
}

TEST_F(FinestraEventi, EsportazioneConNomeEConferma)
{
    Apri();
    {
        Rispondi();
        f->cmdToExcel_Click();
        EXPECT_EQ(Testi(), QStringList{msgNoEventsAvailable});
    }
    Periodo("05/03/2004", "06/03/2004");
    f->cmdRicerca_Click();
    ASSERT_EQ(f->DataGrid.rowCount(), 5);

    QString nome, filtro;
    ImpostaSceltaFile([&](QWidget *, const QString &filtri, QString *scelto) {
        EXPECT_TRUE(filtri.startsWith(msgMicrosoftExcelWorkingFolder));
        if (!filtro.isEmpty())
            *scelto = filtri.split(";;").filter(filtro).value(0);
        return nome;
    });
    // Cancelled dialog: nothing happens.
    f->cmdToExcel_Click();
    // A name without extension gets the chosen filter's, ".xls" by default.
    nome = dir.percorso("eventi");
    {
        Rispondi();
        f->cmdToExcel_Click();
        EXPECT_EQ(Testi(), QStringList{msgFileSaved.arg(dir.percorso("eventi.xls"))});
    }
    EXPECT_TRUE(test::Contenuto(dir.percorso("eventi.xls")).startsWith("\xD0\xCF\x11\xE0"));
    filtro = "csv";
    f->cmdToExcel_Click();
    EXPECT_TRUE(test::Contenuto(dir.percorso("eventi.csv")).startsWith("\xEF\xBB\xBFUser Surname;"));
    // An unknown extension keeps its text and gets the chosen filter's after a dot.
    nome = dir.percorso("report.txt");
    filtro = "xlsx";
    f->cmdToExcel_Click();
    EXPECT_TRUE(test::Contenuto(dir.percorso("report.txt.xlsx")).startsWith("PK"));
    filtro.clear();
    nome = dir.percorso("eventi_06.03.2004");
    f->cmdToExcel_Click();
    EXPECT_TRUE(test::Contenuto(dir.percorso("eventi_06.03.2004.xls")).startsWith("\xD0\xCF\x11\xE0"));

    // An existing file: No leaves it as it was, Yes replaces it.
    nome = dir.percorso("vecchio.xlsx");
    ASSERT_TRUE(ScriviFileAtomico(nome, "vecchio"));
    {
        Rispondi(QMessageBox::No);
        f->cmdToExcel_Click();
        EXPECT_EQ(Testi(), QStringList{msgFile2 + "vecchio.xlsx" + msgAlreadyExistsOverwrite});
    }
    EXPECT_EQ(test::Contenuto(nome), "vecchio");
    {
        Rispondi(QMessageBox::Yes);
        f->cmdToExcel_Click();
        EXPECT_EQ(Testi().size(), 2);
    }
    EXPECT_TRUE(test::Contenuto(nome).startsWith("PK"));
    EXPECT_TRUE(f->Sotto()->isEnabled());
    // Yes, and the export breaks off before it is complete: the old file stays.
    ASSERT_TRUE(ScriviFileAtomico(nome, "vecchio"));
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    {
        Rispondi(QMessageBox::Yes);
        f->cmdToExcel_Click();
        EXPECT_EQ(Testi().size(), 2);
    }
    test::ImpostaPrimaDelRinomina({});
    EXPECT_EQ(test::Contenuto(nome), "vecchio");

    // A folder that cannot be written: the system's text in a plain box.
    nome = dir.percorso("manca/eventi.csv");
    {
        Rispondi();
        f->cmdToExcel_Click();
        ASSERT_EQ(Testi().size(), 1);
        EXPECT_FALSE(Testi()[0].isEmpty());
    }
    EXPECT_TRUE(f->Sotto()->isEnabled());
}

#ifdef ZTR_SIM_PATH
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "util/aiuti.h"
#include "support/simulatore.h"

// Reception goes on while a long search runs: every line that arrives
// meanwhile is stored at once, not after the search.
TEST(RicercaERicezione, RigheDuranteUnaLungaRicercaTutteRegistrate)
{
    test::ProgrammaConSimulatore programma({{"12345", "TX", "Rossi", "Anna"}});
    test::Simulatore &sim = programma.sim;
    test::CartellaProgramma &dir = programma.dir;
    // A hundred days of 2,000 events each: a search of some seconds.
    QVector<test::EventoProva> giorno;
    for (int i = 0; i < 2000; ++i)
        giorno.push_back({"12345", QTime(0, 0).addSecs(i * 40).toString("hh:mm:ss")});
    test::CreaGiorno(dir.percorso(), dir.password(), "01-01-2001", giorno);
    const Contesto ctx{dir.percorso(), dir.password()};
    for (int g = 1; g < 100; ++g)
        ASSERT_TRUE(CopiaFile(PercorsoGiorno(ctx, "01-01-2001"),
                              PercorsoGiorno(ctx, QDate(2001, 1, 1).addDays(g).toString("dd-MM-yyyy"))));

    ASSERT_NO_FATAL_FAILURE(programma.Avvia());
    MDIForm1 &w = programma.w();
    w.findChild<QAction *>("mnuEventi")->trigger();
    QPointer<frmEventi> f = w.findChild<frmEventi *>();
    ASSERT_TRUE(f);
    f->txtDataOrig->setText("01/01/2001");
    f->txtDataFine->setText("10/04/2001");

    // Events stored today, read from today's archive as another reader would.
    const QString oggi = PercorsoGiorno(ctx, DataConTrattini(ScambiaGiornoMese(DataDiSistema())));
    const auto registrati = [&] {
        Archivio db;
        Recordset rs;
        if (!db.Apri(oggi, dir.password()) || !rs.Apri(db, sql::ContaRisultati, Recordset::Snapshot))
            return -1;
        return rs.Campo(0).toInt();
    };
    const int prima = registrati();
    int inviate = 0, registrateDurante = 0;
    QTimer invio;
    invio.setInterval(40);
    QObject::connect(&invio, &QTimer::timeout, [&] {
        if (!f || !f->RicercaAttiva)
            return;
        registrateDurante = registrati() - prima;
        if (inviate < 20) {
            sim.comando("R A 12345 X .");
            ++inviate;
        }
    });
    invio.start();
    f->cmdRicerca_Click();
    invio.stop();
    EXPECT_EQ(f->DataGrid.rowCount(), 200000);
    // Lines were sent and stored while the search was still running...
    EXPECT_GE(inviate, 5);
    EXPECT_GE(registrateDurante, 3);
    // ...and every one of them ends up stored.
    EXPECT_TRUE(QTest::qWaitFor([&] { return registrati() - prima == inviate; }, 20000))
        << registrati() - prima << " of " << inviate;
    f->ChiudiFinestra();
}
#endif

TEST_F(FinestraEventi, PresenzeDeiFiltriSenzaFermareLaFinestra)
{
    test::CreaTabellaPresenze(dir.percorso(), dir.password());
    Apri();
    Periodo("31/01/2025", "03/02/2025");
    QString nome, filtro;
    ImpostaSceltaFile([&](QWidget *, const QString &filtri, QString *scelto) {
        EXPECT_EQ(filtri.split(";;").size(), 4);
        if (!filtro.isEmpty())
            *scelto = filtri.split(";;").filter(filtro).value(0);
        return nome;
    });
    const auto fatto = [&] { return QTest::qWaitFor([&] { return !f->PresenzeInCorso(); }, 20000); };

    // The workbook by default: the click returns at once, the progress window
    // shows over the search window until the worker is done.
    nome = dir.percorso("presenze");
    Rispondi();
    f->cmdPresenze->click();
    EXPECT_TRUE(f->PresenzeInCorso());
    auto *pr = w->findChild<frmRicercapr *>();
    ASSERT_TRUE(pr);
    EXPECT_EQ(pr->windowTitle(), msgAttendanceReport);
    EXPECT_FALSE(f->Sotto()->isEnabled());
    ASSERT_TRUE(fatto());
    EXPECT_EQ(Testi(), QStringList{msgFileSaved.arg(dir.percorso("presenze.xlsx"))});
    EXPECT_TRUE(test::Contenuto(dir.percorso("presenze.xlsx")).startsWith("PK"));
    EXPECT_TRUE(f->Sotto()->isEnabled());

    // The monthly .csv chosen by its filter; the user filter of the window applies.
    f->txtCodice->setText("8");
    nome = dir.percorso("mese");
    filtro = msgAttendanceCsvMonth;
    f->cmdPresenze_Click();
    ASSERT_TRUE(fatto());
    EXPECT_EQ(test::Contenuto(dir.percorso("mese.csv")),
              "\xEF\xBB\xBF" "Code;Type;User Surname;User First name;Month;Days present;Time on site;Decimal hours;"
              "Number of events\r\n8;TX;Verdi;;02/2025;1;23:59:59;24.00;2\r\n");

    // An existing file: No keeps it; a cancel keeps it too, with nothing left beside it.
    nome = dir.percorso("mese.csv");
    Rispondi(QMessageBox::No);
    f->cmdPresenze_Click();
    EXPECT_FALSE(f->PresenzeInCorso());
    EXPECT_EQ(Testi(), QStringList{msgFile2 + "mese.csv" + msgAlreadyExistsOverwrite});
    std::atomic<bool> via{false};
    test::ImpostaGuasto([&](test::Operazione, const QString &) {
        while (!via)
            QThread::msleep(5);
        return QString();
    });
    Rispondi(QMessageBox::Yes);
    f->txtCodice->clear();
    f->cmdPresenze_Click();
    ASSERT_TRUE(f->PresenzeInCorso());
    w->findChild<frmRicercapr *>()->findChild<QPushButton *>("cmdAnnulla")->click();
    via = true;
    ASSERT_TRUE(fatto());
    test::ImpostaGuasto({});
    EXPECT_EQ(Testi().size(), 1);   // the question only
    EXPECT_TRUE(test::Contenuto(dir.percorso("mese.csv")).endsWith("24.00;2\r\n"));
    EXPECT_TRUE(QDir(dir.percorso()).entryList({".mese.csv.*"}, QDir::Files | QDir::Hidden).isEmpty());

    // A folder that cannot be written: the system's text in a plain box.
    nome = dir.percorso("manca/p.xlsx");
    filtro.clear();
    Rispondi();
    f->cmdPresenze_Click();
    ASSERT_TRUE(fatto());
    ASSERT_EQ(Testi().size(), 1);
    EXPECT_TRUE(Testi()[0].contains("manca/p.xlsx")) << Testi()[0].toStdString();

    // The program ending while a report runs: it stops, then the window closes.
    via = false;
    test::ImpostaGuasto([&](test::Operazione, const QString &) {
        while (!via)
            QThread::msleep(5);
        return QString();
    });
    nome = dir.percorso("fine.xlsx");
    Rispondi();
    f->cmdPresenze_Click();
    f->ChiudiFinestra();
    EXPECT_TRUE(f);
    via = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f; }, 20000));
    test::ImpostaGuasto({});
    EXPECT_TRUE(Testi().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.percorso("fine.xlsx")));
}

// The search window in each language: no button text touches its edges.
TEST_F(FinestraEventi, PulsantiLargiInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= LinguaTedesco; ++lingua) {
        SCOPED_TRACE(lingua);
        CaricaMessaggi(lingua);
        Apri();
        f->layout()->activate();
        EXPECT_EQ(test::PulsantiStretti(f), QStringList());
        EXPECT_EQ(f->cmdPresenze->text(), msgAttendance);
        f->ChiudiFinestra();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f; }, 5000));
        p.reset();
    }
    CaricaMessaggi(LinguaInglese);
}
