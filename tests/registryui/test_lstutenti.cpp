// The user list window inside the main window: opening, the grid, the
// searches, deletion, the close questions and the duplicate report.
#include "supporto_lista.h"
#include "support/programma/anteprima.h"
#include "support/aspetto.h"
#include "app/globali.h"
#include "lang/messaggi.h"
#include "link/ricezione.h"
#include "registry/ui/frmrepdoppioni.h"
#include "registry/ui/grigliautenti.h"
#include "ui/frmricercapr.h"
#include "ui/griglie.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QApplication>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <QHelpEvent>
#include <gtest/gtest.h>

using namespace ztr;
using namespace ztr::test;

namespace {

// The users stand in the order the grid first shows, with codes ordered as text: 165535 before
// 200. Tests address them by that position, so row 1 is Verdi, row 2 Bianchi and row 3 Luca. The
// empty surname and the empty first name feed the search and sorting tests, and 165535 and 265535
// share their last five digits, which gives the duplicate report something to show.
const QVector<Utente> kUtenti = {
    {"100", "TX", "Rossi", "Mario"},
    {"165535", "TX", "Verdi", ""},
    {"200", "DKS", "Bianchi", "Anna"},
    {"265535", "TX", "", "Luca"},
};

// Reads through the model the grid displays, so riga counts rows as sorted on screen and not as
// stored in the list.
QString Cella(frmLstUtenti *l, int riga, int colonna)
{
    return test::Griglia(l)->model()->index(riga, colonna).data().toString();
}

// Gives -1 when the grid has no current cell, because an invalid index has row -1.
int RigaCorrente(frmLstUtenti *l)
{
    return test::Griglia(l)->currentIndex().row();
}

// The final "-" sends the text to standard output and -layout keeps columns side by side. If
// pdftotext cannot start the result is empty, so a test for missing text needs a test for present
// text beside it.
QString TestoPdf(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ListaUtenti, AperturaGrigliaEChiusuraSenzaModifiche)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // This Aperta is the main window's own record of which windows are open. The template
    // Aperta<frmLstUtenti> looks for the window itself, and the two have to agree after closing
    // too.
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_EQ(l->windowTitle(), msgUserList2);
    for (const char *voce : {"mnuAttPass", "mnuAttPassUte", "mnuAttPassUty"})
        EXPECT_FALSE(Azione(*p.w, voce)->isEnabled()) << voce;
    // the menu entry does nothing while the list is open
    Azione(*p.w, "mnuUtenti")->trigger();
    // A second list window would raise this count to 2.
    EXPECT_EQ(p.w->findChildren<frmLstUtenti *>().size(), 1);
    // six columns in order; truncated codes refreshed for protocol 3
    auto *m = test::Griglia(l)->model();
    ASSERT_EQ(m->rowCount(), 4);
    QStringList intestazioni;
    for (int c = 0; c < m->columnCount(); ++c)
        intestazioni << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(intestazioni, QStringList({msgCode2, msgType, msgUserSurname, msgUserFirstName,
                                         msgAdditionalInformation, msgTruncatedCode}));
    EXPECT_EQ(Cella(l, 1, 0), "165535");
    // The truncated code is the last five digits of a longer code: 165535 gives 65535. Code 100
    // has nothing to cut, so its cell stays empty. kUtenti supplies neither value, so they come
    // from the load.
    EXPECT_EQ(Cella(l, 1, 5), "65535");
    EXPECT_EQ(Cella(l, 0, 5), "");
    EXPECT_TRUE(QFile::exists(p.dir.percorso("Archivi/Anatmp.$$$")));
    // the interface is not on line: no recognition
    EXPECT_FALSE(test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled());
    // Refreshing the truncated codes during the load does not count as an edit. If it did, the
    // close below would ask for confirmation.
    EXPECT_FALSE(l->Lista().Modificato);

    test::Controllo<QPushButton>(l, "cmdChiudi")->click();
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_FALSE(Aperta<frmLstUtenti>(*p.w));
    // The temporary file lives only as long as the list window: present while it is open, gone
    // once it is closed.
    EXPECT_FALSE(QFile::exists(p.dir.percorso("Archivi/Anatmp.$$$")));
    for (const char *voce : {"mnuAttPass", "mnuAttPassUte", "mnuAttPassUty"})
        EXPECT_TRUE(Azione(*p.w, voce)->isEnabled()) << voce;
}

// The load's refresh of the truncated codes runs off the window's thread
// behind its progress window; CANCEL closes the list and changes nothing.
TEST(ListaUtenti, CaricamentoInSottofondoAnnullabile)
{
    // Enough stale codes that the refresh is still going when CANCEL is pressed.
    QVector<QByteArray> codici;
    // The codes run from 200000 to 202999. They have six digits, so each one has a truncated code
    // to compute, and the stored "x" never matches it.
    for (int i = 0; i < 3000; ++i)
        codici << QByteArray::number(200000 + i);
    QVector<Utente> utenti;
    // constData() points into the byte arrays held by codici, which therefore stays unchanged and
    // in scope for the rest of the test.
    for (const QByteArray &c : codici)
        utenti.push_back(Utente(c.constData(), "TX", "", "", "", "x"));
    ProgrammaConUtenti p(utenti);
    // The menu entry is triggered directly because the test must catch the window halfway through
    // its load. After ApriLista the other tests find the grid already filled.
    Azione(*p.w, "mnuUtenti")->trigger();
    frmLstUtenti *l = Aperta<frmLstUtenti>(*p.w);
    ASSERT_TRUE(l);
    frmRicercapr *pr = nullptr;
    // qWaitFor keeps processing events, which lets the progress window appear, and the lambda
    // leaves the window it found in pr.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pr = Aperta<frmRicercapr>(*p.w)) != nullptr; }, 10000));
    EXPECT_EQ(pr->windowTitle(), msgLoadUsers);
    // The grid gets its model only when the load is complete, so a cancelled load never shows
    // partial rows.
    EXPECT_EQ(test::Griglia(l)->model(), nullptr);
    pr->findChild<QPushButton *>("cmdAnnulla")->click();
    // The close follows the click after some delay, since the work on the other thread has to stop
    // first, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.w->Aperta(MDIForm1::Figlie::LstUtenti); }, 10000));
    EXPECT_FALSE(Aperta<frmLstUtenti>(*p.w));
    EXPECT_FALSE(Aperta<frmRicercapr>(*p.w));
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_FALSE(QFile::exists(p.dir.percorso("Archivi/Anatmp.$$$")));
    // Adds one for each record on disk that still holds "x". The expected 3000 means that the
    // cancelled refresh wrote none of its results.
    int stantii = 0;
    RegistroTemp::Leggi(p.dir.percorso("Archivi/Anagrafico.orv"), p.dir.password(),
                        [&](const RigaUtente &u) { stantii += u.CodTronc == "x"; });
    EXPECT_EQ(stantii, 3000);
    // Opened again and left to run, every code is refreshed.
    l = p.ApriLista();
    ASSERT_TRUE(l);
    // 200000 becomes 00000: the truncated code is text and keeps its leading zeros.
    EXPECT_EQ(Cella(l, 0, 5), "00000");
    EXPECT_FALSE(Aperta<frmRicercapr>(*p.w));
}

// In every language each header fits its column, or the columns fill the
// grid; a header that is cut shows whole in a tooltip.
TEST(ListaUtenti, IntestazioniInteroInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= LinguaTedesco; ++lingua) {
        SCOPED_TRACE(lingua);
        ProgrammaConUtenti p(kUtenti, {QStringLiteral("LINGUA=%1").arg(lingua)});
        frmLstUtenti *l = p.ApriLista();
        ASSERT_TRUE(l);
        QHeaderView *h = test::Griglia(l)->horizontalHeader();
        // These are pointers to the message variables and not copies of their text, because
        // InOgniLingua takes the variable to find its wording in the different languages.
        const QString *chiavi[] = {&msgCode2, &msgType, &msgUserSurname, &msgUserFirstName,
                                   &msgAdditionalInformation, &msgTruncatedCode};
        int totale = 0;
        bool tutte = true;
        for (int c = 0; c < h->count(); ++c) {
            totale += h->sectionSize(c);
            // The width is measured against the wording of other languages too, not just the
            // loaded one. A single header that does not fit turns tutte false for good.
            for (const QString &t : InOgniLingua(chiavi[c]))
                tutte = tutte && LarghezzaIntestazione(h, c, t) <= h->sectionSize(c);
        }
        // Columns too narrow for some wording are accepted only if together they already use the
        // visible width, give or take 30 pixels.
        EXPECT_TRUE(tutte || totale >= test::Griglia(l)->viewport()->width() - 30) << totale;

        const QString testo = h->model()->headerData(4, Qt::Horizontal).toString();
        // Sends the help event straight to the header instead of waiting for the mouse to hover.
        // The point lies 3 pixels inside column 4, at half height, and is computed again on each
        // call because the column is resized in between. An empty result means no tooltip is
        // showing.
        const auto suggerimento = [h] {
            const QPoint punto(h->sectionViewportPosition(4) + 3, h->height() / 2);
            QHelpEvent e(QEvent::ToolTip, punto, h->viewport()->mapToGlobal(punto));
            QApplication::sendEvent(h->viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // At exactly the width its text needs the header is whole and must show no tooltip. At 30
        // pixels it is cut, and the tooltip must give the full text.
        h->resizeSection(4, LarghezzaIntestazione(h, 4, testo));
        EXPECT_EQ(suggerimento(), QString());
        h->resizeSection(4, 30);
        EXPECT_EQ(suggerimento(), testo);
        QToolTip::hideText();
        // The message texts are shared by the whole test process, so the next test would otherwise
        // start in the last language of this loop.
        CaricaMessaggi(LinguaInglese);
    }
}

// The access letters of the list's buttons open one button each, in every
// language, except where the message table itself gives two the same.
TEST(ListaUtenti, LettereDAccessoSenzaDoppioniAggiunti)
{
    // One entry per language, in the order of the language numbers, which start at 1; hence the
    // index lingua - 1. An entry names the shared letter and then the captions using it, with &
    // before the letter. The last language has no shared letters.
    const QStringList dellaTabella[] = {
        {"P: NUOVI &PRECODIFICATI | STAM&PA"},
        {"D: &DELETE | &DOUBLES"},
        {"P: IM&PRIMER | NOUVEAUX &PR\u00c9COD\u00c9S"},
        {},
    };
    for (int lingua = LinguaItaliano; lingua <= LinguaTedesco; ++lingua) {
        ProgrammaConUtenti p(kUtenti, {QStringLiteral("LINGUA=%1").arg(lingua)});
        frmLstUtenti *l = p.ApriLista();
        ASSERT_TRUE(l);
        // The comparison is exact, so a clash added by the window fails, and so does one that
        // disappears from the message table without this list being updated.
        EXPECT_EQ(LettereDoppie(l), dellaTabella[lingua - 1]) << lingua;
        CaricaMessaggi(LinguaInglese);
    }
}

// A click on a header sorts the view; the list, its file and its exports
// keep code order, and the row chosen in the sorted view is the one acted on.
TEST(ListaUtenti, ClicSullIntestazioneOrdinaSoloLaVista)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    QHeaderView *h = test::Griglia(l)->horizontalHeader();
    // A real mouse click on the header, 4 pixels inside the column. The position is looked up at
    // click time, so it follows resizing and scrolling.
    const auto clic = [h](int colonna) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(colonna) + 4, h->height() / 2));
    };
    const auto colonna = [l](int c) {
        QStringList r;
        for (int i = 0; i < test::Griglia(l)->model()->rowCount(); ++i)
            r << Cella(l, i, c);
        return r;
    };
    EXPECT_EQ(colonna(0), QStringList({"100", "165535", "200", "265535"}));
    clic(2);
    // The first click sorts upwards and the empty surname comes first. The second click on the
    // same header reverses the order and sends it to the bottom.
    EXPECT_EQ(colonna(2), QStringList({"", "Bianchi", "Rossi", "Verdi"}));
    EXPECT_EQ(test::Griglia(l)->model()->headerData(0, Qt::Vertical).toInt(), 1);   // numbered as shown
    clic(2);
    EXPECT_EQ(colonna(2), QStringList({"Verdi", "Rossi", "Bianchi", ""}));
    // The chosen row is the list's current user.
    test::Griglia(l)->setCurrentIndex(test::Griglia(l)->model()->index(2, 3));
    EXPECT_EQ(l->Lista().Corrente().Cognome, "Bianchi");
    p.risposte.risposta = QMessageBox::Yes;
    l->cmdElimina_Click();
    // The question joins surname, a space and first name. The answer has to be set beforehand,
    // because it is used while the click is still being handled.
    EXPECT_EQ(p.Messaggi(), QStringList{msgDeleteUser + "Bianchi Anna ?"});
    // Deleting a user keeps the downward sort chosen before it.
    EXPECT_EQ(colonna(2), QStringList({"Verdi", "Rossi", ""}));
    // Codes sort as numbers.
    clic(0);
    EXPECT_EQ(colonna(0), QStringList({"100", "165535", "265535"}));
    const QString csv = p.dir.percorso("utenti.csv");
    // Sorting by first name makes the view differ from code order before the export: the empty
    // name (165535), Luca (265535), Mario (100). The file must still begin with 100.
    clic(3);
    ASSERT_TRUE(l->Esporta(csv));
    const QStringList righe = QString::fromUtf8(test::Contenuto(csv)).split("\r\n", Qt::SkipEmptyParts);
    // One header line and the three users left after the deletion.
    ASSERT_EQ(righe.size(), 4);
    EXPECT_TRUE(righe[1].startsWith("100;") && righe[2].startsWith("165535;") && righe[3].startsWith("265535;"));
    test::Controllo<QPushButton>(l, "cmdSalva")->click();
    EXPECT_EQ(p.Registro(), QStringList({"100/TX", "165535/TX", "265535/TX"}));
}

TEST(ListaUtenti, RegistroVuotoRifiutaCiòCheNonPuòFare)
{
    ProgrammaConUtenti p({});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 0);
    // The handlers are called directly and not through their buttons. cmdRicTx is disabled while
    // the interface is off line, and click() on a disabled button does nothing, so its refusal
    // would go untested.
    const std::pair<const char *, void (frmLstUtenti::*)()> azioni[] = {
        {"MODIFICA", &frmLstUtenti::cmdModifica_Click},
        {"ELIMINA", &frmLstUtenti::cmdElimina_Click},
        {"STAMPA", &frmLstUtenti::cmdStampa_Click},
        {"RICONOSCIMENTO TX", &frmLstUtenti::cmdRicTx_Click},
        {"DOPPIONI", &frmLstUtenti::cmdDoppioni_Click},
    };
    for (const auto &[nome, azione] : azioni) {
        (l->*azione)();
        // Messaggi() hands over what was shown since the previous call, so each action must
        // account for exactly one message.
        EXPECT_EQ(p.Messaggi(), QStringList({msgNoRegisteredUsers})) << nome;
    }
    // The refusal comes before the duplicate report is written.
    EXPECT_FALSE(QFile::exists(p.dir.percorso("RepDoppioni.txt")));
    // NEW works on an empty registry
    test::Controllo<QPushButton>(l, "cmdNuovo")->click();
    EXPECT_TRUE(Aperta<frmInsCodice>(*p.w));
}

TEST(ListaUtenti, CellaTagliataA15EConfermataDalPulsante)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    const QModelIndex i = test::Griglia(l)->model()->index(0, 2);
    test::Griglia(l)->setCurrentIndex(i);
    test::Griglia(l)->edit(i);
    auto *cella = test::Griglia(l)->findChild<QLineEdit *>("cella");
    ASSERT_TRUE(cella);
    // With the old surname selected, typing replaces it. Otherwise "Rossi" would use up five of
    // the fifteen characters.
    cella->selectAll();
    QTest::keyClicks(cella, "Abcdefghijklmnop");   // 16 characters
    // The sixteenth letter, p, is dropped and the message label explains why.
    EXPECT_EQ(cella->text(), "Abcdefghijklmno");
    EXPECT_EQ(test::Controllo<QLabel>(l, "lblMessage")->text(), msgMax15Car);
    // The list counts as modified while the editor is still open, before the text is confirmed.
    EXPECT_TRUE(l->Lista().Modificato);
    // the open edit is stored before SAVE acts
    test::Controllo<QPushButton>(l, "cmdSalva")->click();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    QString cognome;
    // Reads the registry back from disk, since the window and its list are closed by now.
    RegistroTemp::Leggi(p.dir.percorso("Archivi/Anagrafico.orv"), p.dir.password(),
                        [&](const RigaUtente &u) { if (u.Codice == "100") cognome = u.Cognome; });
    EXPECT_EQ(cognome, "Abcdefghijklmno");
    // Saving also leaves a backup copy of the registry.
    EXPECT_TRUE(QFile::exists(p.dir.percorso("Archivi/Backup/AnaBack.orv")));
}

TEST(ListaUtenti, RicercaPerCognomeENome)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbCognome")->currentText(), "");
    // a surname whose user has a name: both combos show the user
    test::Controllo<QComboBox>(l, "dbcmbCognome")->setCurrentIndex(test::Controllo<QComboBox>(l, "dbcmbCognome")->findText("Bianchi"));
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbNome")->currentText(), "Anna");
    // Choosing in a combo also moves the grid's current row, which is what the buttons then act
    // on.
    EXPECT_EQ(Cella(l, RigaCorrente(l), 0), "200");
    // a surname whose user has no name empties the name combo
    test::Controllo<QComboBox>(l, "dbcmbCognome")->setCurrentIndex(test::Controllo<QComboBox>(l, "dbcmbCognome")->findText("Verdi"));
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbNome")->currentText(), "");
    EXPECT_EQ(Cella(l, RigaCorrente(l), 0), "165535");
    // The same link in the other direction: Luca has no surname, so the surname combo empties
    // while the row still moves to 265535.
    test::Controllo<QComboBox>(l, "dbcmbNome")->setCurrentIndex(test::Controllo<QComboBox>(l, "dbcmbNome")->findText("Luca"));
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbCognome")->currentText(), "");
    EXPECT_EQ(Cella(l, RigaCorrente(l), 0), "265535");
}

TEST(ListaUtenti, EliminaConDomandaERiposiziona)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // The model is fetched once and used again after the deletion, so deleting must change this
    // model and not put another in its place.
    auto *m = test::Griglia(l)->model();
    test::Griglia(l)->setCurrentIndex(m->index(3, 0));
    p.risposte.risposta = QMessageBox::No;
    test::Controllo<QPushButton>(l, "cmdElimina")->click();
    // The space before Luca is the separator that follows an empty surname.
    EXPECT_EQ(p.Messaggi(), QStringList({msgDeleteUser + " Luca ?"}));
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_FALSE(l->Lista().Modificato);
    p.risposte.risposta = QMessageBox::Yes;
    test::Controllo<QPushButton>(l, "cmdElimina")->click();   // the last row: the new last one becomes current
    EXPECT_EQ(m->rowCount(), 3);
    // Four rows become three, so the current row 3 no longer exists and the selection moves to row
    // 2, code 200.
    EXPECT_EQ(RigaCorrente(l), 2);
    EXPECT_EQ(Cella(l, 2, 0), "200");
    EXPECT_TRUE(l->Lista().Modificato);
    // the combos no longer offer the deleted user
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbNome")->findText("Luca"), -1);
}

TEST(ListaUtenti, ChiusuraConModificheMentreSiChiudeIlPrincipale)
{
    ProgrammaConUtenti p(kUtenti);
    const QStringList prima = p.Registro();
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // Writes straight into the list, without the grid's editor, to have unsaved changes.
    ASSERT_TRUE(l->Lista().ScriviCampi(0, "Neri", "", ""));
    // Cancel keeps both windows open
    p.risposte.risposta = QMessageBox::Cancel;
    // close() returns false when the closing is refused: Cancel in the list's question also stops
    // the main window.
    EXPECT_FALSE(p.w->close());
    EXPECT_EQ(p.Messaggi(), QStringList({msgSaveChangesUserList}));
    EXPECT_TRUE(p.w->isVisible());
    // The same window has to survive with its changes, not a newly opened one.
    ASSERT_EQ(Aperta<frmLstUtenti>(*p.w), l);
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_TRUE(p.w->MenuPrincipaliAbilitati());
    // No: the changes are dropped and the main window closes
    p.risposte.risposta = QMessageBox::No;
    EXPECT_TRUE(p.w->close());
    EXPECT_EQ(p.Messaggi(), QStringList({msgSaveChangesUserList}));
    // The registry on disk equals the one read before the list was opened, so "Neri" was never
    // stored.
    EXPECT_EQ(p.Registro(), prima);
    EXPECT_FALSE(QFile::exists(p.dir.percorso("Archivi/Anatmp.$$$")));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
}

TEST(ListaUtenti, ChiusuraDallaCroceSalvaERinfrescaLaCopiaDiRicezione)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    ASSERT_TRUE(l->Lista().RegistraCodice("777", "TX", "-1", ""));
    // Reception works on its own copy of the registry. A code added in the list is unknown to it
    // until the list is saved.
    EXPECT_FALSE(p.w->Link().UtenteRegistrato("777"));
    p.risposte.risposta = QMessageBox::Yes;
    // Closes the subwindow that holds the list, as its cross does. Here Yes means save.
    EXPECT_TRUE(l->Sotto()->close());
    EXPECT_EQ(p.Messaggi(), QStringList({msgSaveChangesUserList}));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_TRUE(p.Registro().contains("777/TX"));
    EXPECT_TRUE(p.w->Link().UtenteRegistrato("777"));
}

TEST(ListaUtenti, CellaApertaSenzaScrivereNonModifica)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    const QModelIndex i = test::Griglia(l)->model()->index(0, 2);
    test::Griglia(l)->setCurrentIndex(i);
    test::Griglia(l)->setFocus();
    // F2 and a double-click open the editor with the stored text.
    QTest::keyClick(test::Griglia(l), Qt::Key_F2);
    auto *cella = test::Griglia(l)->findChild<QLineEdit *>("cella");
    ASSERT_TRUE(cella);
    EXPECT_FALSE(cella->text().isEmpty());
    QTest::keyClick(cella, Qt::Key_Escape);
    // The closed editor is deleted through a deferred event, which does not run by itself inside a
    // test function. Without this line findChild would still find the old editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(test::Griglia(l)->findChild<QLineEdit *>("cella"));
    const QRect r = test::Griglia(l)->visualRect(test::Griglia(l)->model()->index(2, 3));
    QTest::mouseClick(test::Griglia(l)->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(test::Griglia(l)->viewport(), Qt::LeftButton, {}, r.center());
    // Looked up again because the earlier pointer refers to an editor that has been deleted.
    cella = test::Griglia(l)->findChild<QLineEdit *>("cella");
    ASSERT_TRUE(cella);
    EXPECT_EQ(cella->text(), "Anna");
    // Confirming text equal to the stored value must not mark the list as modified.
    test::Griglia(l)->ConfermaModifica();
    EXPECT_FALSE(l->Lista().Modificato);
    // ANNULLA then closes without a question.
    test::Controllo<QPushButton>(l, "cmdChiudi")->click();
    EXPECT_EQ(p.Messaggi(), QStringList());
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
}

TEST(ListaUtenti, AnnullaChiedeConfermaSoloSeModificata)
{
    ProgrammaConUtenti p(kUtenti);
    // Keeps the raw bytes, so the last check also notices a rewrite of the file with the same
    // users.
    const QByteArray prima = Contenuto(p.dir.percorso("Archivi/Anagrafico.orv"));
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    ASSERT_TRUE(l->Lista().ScriviCampi(0, "Neri", "", ""));
    p.risposte.risposta = QMessageBox::No;
    test::Controllo<QPushButton>(l, "cmdChiudi")->click();
    // The question differs from the one asked by the cross: here Yes throws the changes away and
    // No keeps the window open.
    EXPECT_EQ(p.Messaggi(), QStringList({msgAttentionAllChangesCancelled}));
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    p.risposte.risposta = QMessageBox::Yes;
    test::Controllo<QPushButton>(l, "cmdChiudi")->click();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_EQ(Contenuto(p.dir.percorso("Archivi/Anagrafico.orv")), prima);
}

TEST(ListaUtenti, ReportDoppioni)
{
    // Two six-digit codes end in 65535 and collide. The plain 65535 is not cut, so it takes no
    // part, and 1 matches nothing.
    ProgrammaConUtenti p({{"65535"}, {"165535"}, {"265535"}, {"1"}});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    test::Controllo<QPushButton>(l, "cmdDoppioni")->click();
    frmRepDoppioni *r = Aperta<frmRepDoppioni>(*p.w);
    ASSERT_TRUE(r);
    // The list is disabled while its report is open and comes back when the report closes.
    EXPECT_FALSE(l->Sotto()->isEnabled());
    const QString testo = r->findChild<QTextEdit *>("rtbRepDoppioni")->toPlainText();
    EXPECT_EQ(testo.trimmed().split('\n').size(), 4) << testo.toStdString();
    // Both columns are 20 characters wide: 14 spaces and six digits, then 15 spaces and five
    // digits. With the separator " |" between them a row has 42 characters, the length of the
    // dashed rule.
    EXPECT_TRUE(testo.contains(QString(14, ' ') + "265535 |" + QString(15, ' ') + "65535"));
    // The two leading spaces keep this from matching inside 265535.
    EXPECT_FALSE(testo.contains("  65535 |"));
    EXPECT_TRUE(testo.contains(QString(42, '-')));
    // The columns are aligned with spaces, which only line up in a fixed-width font.
    EXPECT_TRUE(r->findChild<QTextEdit *>("rtbRepDoppioni")->font().fixedPitch());
    EXPECT_EQ(r->findChild<QTextEdit *>("rtbRepDoppioni")->font().pointSize(), 10);

    // printing the selection, or everything when nothing is selected
    QTextCursor c = r->findChild<QTextEdit *>("rtbRepDoppioni")->textCursor();
    // Selects from the start through the end of the third line. The row of 165535 falls inside and
    // that of 265535, the fourth line, stays outside.
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    r->findChild<QTextEdit *>("rtbRepDoppioni")->setTextCursor(c);
    QTemporaryDir tmp;
    {
        // The block destroys the writer before pdftotext opens the file.
        QPdfWriter pdf(tmp.filePath("sel.pdf"));
        ASSERT_TRUE(r->Stampa(pdf));
    }
    const QString sel = TestoPdf(tmp.filePath("sel.pdf"));
    EXPECT_TRUE(sel.contains("165535")) << sel.toStdString();
    EXPECT_FALSE(sel.contains("265535"));
    // Moving the cursor without keeping the anchor clears the selection, so the next print covers
    // the whole report.
    r->findChild<QTextEdit *>("rtbRepDoppioni")->moveCursor(QTextCursor::End);
    {
        QPdfWriter pdf(tmp.filePath("tutto.pdf"));
        ASSERT_TRUE(r->Stampa(pdf));
    }
    EXPECT_TRUE(TestoPdf(tmp.filePath("tutto.pdf")).contains("265535"));
    r->findChild<QPushButton *>("cmdStampa")->click();   // no printer installed
    EXPECT_EQ(p.Messaggi(), QStringList({msgNoPrinterInstalled}));

    r->findChild<QPushButton *>("cmdOk")->click();
    EXPECT_FALSE(Aperta<frmRepDoppioni>(*p.w));
    EXPECT_TRUE(l->Sotto()->isEnabled());
    EXPECT_TRUE(QFile::exists(p.dir.percorso("RepDoppioni.txt")));

    // without collisions the file goes and the operator is told
    p.risposte.risposta = QMessageBox::Yes;
    // As text the codes run 1, 165535, 265535, 65535, so row 2 is 265535.
    test::Griglia(l)->setCurrentIndex(test::Griglia(l)->model()->index(2, 0));   // 265535
    test::Controllo<QPushButton>(l, "cmdElimina")->click();
    // Discards the deletion question so that the next check sees only the message about
    // duplicates.
    p.Messaggi();
    test::Controllo<QPushButton>(l, "cmdDoppioni")->click();
    EXPECT_EQ(p.Messaggi(), QStringList({msgNoDoublesFound}));
    // The file left by the earlier report is removed, so no outdated result stays behind.
    EXPECT_FALSE(QFile::exists(p.dir.percorso("RepDoppioni.txt")));
    EXPECT_TRUE(l->Sotto()->isEnabled());
}

TEST(ListaUtenti, ProtocolloSenzaRegolaSvuotaITroncatiEDisabilitaDoppioni)
{
    // The record is stored with a truncated code and the protocol setting is changed, so the empty
    // cell below shows that the load cleared it.
    ProgrammaConUtenti p({{"165535", "TX", "", "", "", "65535"}}, {"PRTC=13"});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    EXPECT_EQ(Cella(l, 0, 5), "");
    EXPECT_FALSE(test::Controllo<QPushButton>(l, "cmdDoppioni")->isEnabled());
    // Clearing the codes, like refreshing them, does not count as an edit.
    EXPECT_FALSE(l->Lista().Modificato);
}

TEST(ListaUtenti, StampaDellaLista)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    test::Controllo<QPushButton>(l, "cmdStampa")->click();
    EXPECT_EQ(p.Messaggi(), QStringList({msgNoPrinterInstalled}));
    QTemporaryDir tmp;
    {
        QPdfWriter pdf(tmp.filePath("lista.pdf"));
        QString errore;
        ASSERT_TRUE(l->StampaLista(pdf, &errore)) << errore.toStdString();
    }
    const QString testo = TestoPdf(tmp.filePath("lista.pdf"));
    EXPECT_TRUE(testo.contains(msgUserList2.toUpper())) << testo.toStdString();
    const int rossi = testo.indexOf("Rossi"), verdi = testo.indexOf("Verdi");
    EXPECT_GE(rossi, 0);
    // Code 100 prints before 165535. As rossi is at least 0, this also fails when "Verdi" is
    // missing, because indexOf then gives -1.
    EXPECT_LT(rossi, verdi);
    EXPECT_TRUE(testo.contains("65535"));
}

TEST(ListaUtenti, RegistroIlleggibileSegnalatoELaVoceTornaUsabile)
{
    ProgrammaConUtenti p(kUtenti);
    // The registry disappears after the main window has started, so the failure happens on opening
    // the list.
    QFile::remove(p.dir.percorso("Archivi/Anagrafico.orv"));
    Azione(*p.w, "mnuUtenti")->trigger();
    const QStringList messaggi = p.Messaggi();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("Anagrafico.orv")) << messaggi[0].toStdString();
    EXPECT_FALSE(Aperta<frmLstUtenti>(*p.w));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    // The entries disabled for an open list must be usable again after a failed opening.
    EXPECT_TRUE(Azione(*p.w, "mnuAttPassUte")->isEnabled());
}

TEST(ListaUtenti, AnteprimaDellaListaEDelReportSenzaStampanti)
{
    ProgrammaConUtenti p(kUtenti);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // the preview shows its pages and offers the PDF, printer or not
    const auto anteprima = AnteprimaVista;
    // AnteprimaVista performs the action and reports the number of pages and whether the PDF is
    // offered.
    EXPECT_EQ(anteprima([&] { test::Controllo<QPushButton>(l, "cmdAnteprima")->click(); }), std::pair(1, true));
    test::Controllo<QPushButton>(l, "cmdDoppioni")->click();
    frmRepDoppioni *r = Aperta<frmRepDoppioni>(*p.w);
    ASSERT_TRUE(r);
    // 165535 and 265535 share the truncated code 65535, so there is a report to preview.
    EXPECT_EQ(anteprima([&] { r->findChild<QPushButton *>("cmdAnteprima")->click(); }), std::pair(1, true));
    EXPECT_TRUE(p.Messaggi().isEmpty());
}
