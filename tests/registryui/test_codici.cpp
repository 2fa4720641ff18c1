// Codes into the user list: typed or captured in the code entry window,
// bulk entry of pre-coded transmitters, TX recognition, and a saved code
// stored by the reception from the next line on.
#include "supporto_lista.h"
#include "app/globali.h"
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "link/ricezione.h"
#include "registry/ui/frmaddcod.h"
#include "registry/ui/frminscodice.h"
#include "registry/ui/grigliautenti.h"
#include "support/simulatore.h"
#include "util/orologio.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;
using namespace ztr::test;

namespace {

QString Corrente(frmLstUtenti *l, int colonna = 0)
{
    return test::Griglia(l)->currentIndex().siblingAtColumn(colonna).data().toString();
}

// A code as the link publishes it.
void Ricevi(ProgrammaConUtenti &p, const char *codice, const char *tipo)
{
    EventoDecodificato e;
    e.codice = QString::fromLatin1(codice);
    e.tipo = QString::fromLatin1(tipo);
    e.canale = QStringLiteral("A");
    emit p.w->Link().CodiceRicevuto(e);
}

// The code entry window's code box, type options (0 TX, 1 DKS) and buttons.
QLineEdit *Codice(frmInsCodice *f)
{
    return Controllo<QLineEdit>(f, "txtCodice");
}
QRadioButton *Tipo(frmInsCodice *f, int i)
{
    return Controllo<QRadioButton>(f, i == 0 ? "optTipo0" : "optTipo1");
}
void Premi(frmInsCodice *f, const char *pulsante)
{
    Controllo<QPushButton>(f, pulsante)->click();
}

frmInsCodice *Nuovo(ProgrammaConUtenti &p, frmLstUtenti *l)
{
    test::Controllo<QPushButton>(l, "cmdNuovo")->click();
    return Aperta<frmInsCodice>(*p.w);
}

} // namespace

// A code is refused over the limit of its type, when no digit or just zeros remain, or when the
// same code and type are already registered. Both limits are tried at the last good value and one
// above: 251658239 and 251658240 for TX, 999999 and 1000000 for DKS.
TEST(InserimentoCodice, LimitiFiltroEDoppioni)
{
    // These users let the last three cases meet a taken code: 100 is refused as TX but accepted as
    // DKS, because a duplicate is the pair of code and type.
    ProgrammaConUtenti p(QVector<Utente>{{"100", "TX"}, {"5", "DKS"}});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    struct Caso {
        const char *digitato;
        bool dks;
        QString messaggio;    // empty: accepted
        const char *codice;   // stored when accepted
    } casi[] = {
        {"251658239", false, {}, "251658239"},
        {"251658240", false, msgCodeCannotExceed251, nullptr},
        {"999999", true, {}, "999999"},
        {"1000000", true, msgKeyboardCodeCannotExceed, nullptr},
        {"000123", false, {}, "123"},
        {"000", false, msgInvalidCode, nullptr},
        {"", false, msgInvalidCode, nullptr},
        {"a1b2c", false, {}, "12"},
        {"100", false, msgCodeAlreadyExists, nullptr},
        {"100", true, {}, "100"},   // registered as TX, added as DKS
        {"5", false, {}, "5"},      // and the other way round
    };
    for (const auto &c : casi) {
        frmInsCodice *f = Nuovo(p, l);
        ASSERT_TRUE(f) << c.digitato;
        EXPECT_EQ(f->windowTitle(), msgInsertCode);
        EXPECT_FALSE(l->Sotto()->isEnabled());
        EXPECT_TRUE(Tipo(f, 0)->isChecked());
        // Key events pass through the box's filter, which drops the letters: a1b2c leaves 12.
        // Leading zeros go too, so 000123 is stored as 123.
        QTest::keyClicks(Codice(f), c.digitato);
        // The type changes after the typing, so the limit has to follow the type in force at OK:
        // 1000000 would fit a TX but is refused as DKS.
        Tipo(f, c.dks ? 1 : 0)->setChecked(true);
        Premi(f, "cmdOk");
        if (!c.messaggio.isEmpty()) {
            EXPECT_EQ(p.Messaggi(), QStringList({c.messaggio})) << c.digitato;
            ASSERT_EQ(Aperta<frmInsCodice>(*p.w), f) << c.digitato;
            Premi(f, "cmdAnnulla");
            EXPECT_TRUE(l->Sotto()->isEnabled());
            continue;
        }
        EXPECT_TRUE(p.Messaggi().isEmpty()) << c.digitato;
        EXPECT_FALSE(Aperta<frmInsCodice>(*p.w));
        EXPECT_TRUE(l->Sotto()->isEnabled());
        EXPECT_EQ(Corrente(l), QString(c.codice)) << c.digitato;
        EXPECT_EQ(Corrente(l, 1), c.dks ? "DKS" : "TX") << c.digitato;
        EXPECT_EQ(Corrente(l, 2), "");
    }
    EXPECT_TRUE(l->Lista().Modificato);
}

// After OK the focus must be on the new row's surname cell, so that an operator can go on typing.
// Keys caught by the surname search would leave the new user without a name.
TEST(InserimentoCodice, DopoOkIlCognomeDellaNuovaRigaHaIlFuoco)
{
    ProgrammaConUtenti p(QVector<Utente>{{"100", "TX", "Rossi"}, {"300", "TX", "Verdi"}});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // focusWidget follows the active window, so the main window is made active first; without that
    // the focus check could fail for reasons unrelated to the list.
    QApplication::setActiveWindow(p.w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.w.get()));
    frmInsCodice *f = Nuovo(p, l);
    ASSERT_TRUE(f);
    QTest::keyClicks(Codice(f), "200");
    Premi(f, "cmdOk");
    ASSERT_FALSE(Aperta<frmInsCodice>(*p.w));
    EXPECT_EQ(QApplication::focusWidget(), test::Griglia(l));
    EXPECT_EQ(test::Griglia(l)->currentIndex().column(), 2);
    // what is typed next is the new user's surname, not a search
    for (const char c : std::string("Neri"))
        QTest::keyClick(QApplication::focusWidget(), c);
    test::Griglia(l)->ConfermaModifica();
    EXPECT_EQ(Corrente(l), "200");
    EXPECT_EQ(Corrente(l, 2), "Neri");
    EXPECT_EQ(test::Controllo<QComboBox>(l, "dbcmbCognome")->currentText(), "");
}

// The entry window takes one code from the reception: the first published after it opened. Earlier
// and later ones must leave the box alone.
TEST(InserimentoCodice, CatturaDelPrimoCodiceDopoLApertura)
{
    ProgrammaConUtenti p({});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // received before the window opened: not captured
    Ricevi(p, "111", "TX");
    frmInsCodice *f = Nuovo(p, l);
    ASSERT_TRUE(f);
    // Nothing should arrive, so there is no condition to wait for; a fixed pause gives a wrong
    // capture time to show.
    QTest::qWait(300);
    EXPECT_EQ(Codice(f)->text(), "");
    // the first keypad code after opening is taken and selects DKS
    Ricevi(p, "4242", "DKS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Codice(f)->text() == "4242"; }, 5000));
    EXPECT_TRUE(Tipo(f, 1)->isChecked());
    EXPECT_FALSE(f->InCattura());
    // a second one is ignored
    Ricevi(p, "999", "TX");
    QTest::qWait(400);
    EXPECT_EQ(Codice(f)->text(), "4242");
    EXPECT_TRUE(Tipo(f, 1)->isChecked());
    Premi(f, "cmdOk");
    EXPECT_EQ(Corrente(l), "4242");
    EXPECT_EQ(Corrente(l, 1), "DKS");
}

// Two users share code 500 and differ in type, so a change that looked the row up by code alone
// could hit the wrong one.
TEST(InserimentoCodice, ModificaCambiaLaRigaSceltaAncheConTxEDks)
{
    ProgrammaConUtenti p(QVector<Utente>{{"500", "TX", "Trasmettitore"}, {"500", "DKS", "Tastiera"}});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    auto *m = test::Griglia(l)->model();
    // The order of two rows with the same code is not assumed: if row 0 is not DKS, row 1 is.
    const int dks = m->index(0, 1).data().toString() == "DKS" ? 0 : 1;
    test::Griglia(l)->setCurrentIndex(m->index(dks, 0));
    test::Controllo<QPushButton>(l, "cmdModifica")->click();
    frmInsCodice *f = Aperta<frmInsCodice>(*p.w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), msgModifyCode);
    EXPECT_EQ(Codice(f)->text(), "");
    // keeping code and type finds the record itself
    QTest::keyClicks(Codice(f), "500");
    Tipo(f, 1)->setChecked(true);
    Premi(f, "cmdOk");
    // The duplicate check does not exempt the record being changed, so 500 with DKS collides with
    // itself and the window stays open for another code.
    EXPECT_EQ(p.Messaggi(), QStringList({msgCodeAlreadyExists}));
    Codice(f)->setText("501");
    Premi(f, "cmdOk");
    EXPECT_EQ(Corrente(l), "501");
    EXPECT_EQ(Corrente(l, 1), "DKS");
    EXPECT_EQ(Corrente(l, 2), "Tastiera");
    EXPECT_EQ(Corrente(l, 5), "");
    test::Controllo<QPushButton>(l, "cmdSalva")->click();
    // Registro reads the file, so the save must come first. The untouched 500/TX shows that just
    // the chosen row was changed.
    EXPECT_EQ(p.Registro(), QStringList({"500/TX", "501/DKS"}));
}

// Adds a run of transmitters from a count and a starting code. Keys are checked as they are typed
// and the values again at OK; refusals appear in the window's own label, not in a message box.
TEST(Precodificati, FiltriELimiti)
{
    ProgrammaConUtenti p({});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    test::Controllo<QPushButton>(l, "cmdPrecod")->click();
    frmAddCod *f = Aperta<frmAddCod>(*p.w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), msgNewPrecoded2);
    // the starting code needs the count first
    QTest::keyClicks(f->findChild<QLineEdit *>("txtCodPart"), "5");
    EXPECT_EQ(f->findChild<QLineEdit *>("txtCodPart")->text(), "");
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgInsertNumberTransmitters);
    QTest::keyClicks(f->findChild<QLineEdit *>("txtNumTrasm"), "1x0");
    EXPECT_EQ(f->findChild<QLineEdit *>("txtNumTrasm")->text(), "10");
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), "");   // a key clears the message
    QTest::keyClicks(f->findChild<QLineEdit *>("txtCodPart"), "25165823");
    // With a count of 10, a last digit 0 would make 251658230, and 251658230 + 10 = 251658240
    // passes the limit. The key is refused and the eight digits stay.
    QTest::keyClicks(f->findChild<QLineEdit *>("txtCodPart"), "0");
    EXPECT_EQ(f->findChild<QLineEdit *>("txtCodPart")->text(), "25165823");
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgMaximumNumberCodesExceeded + "251658239!");
    // Backspace leaves 2516582 and 29 completes 251658229; adding 10 gives 251658239, which is
    // still accepted.
    QTest::keyClick(f->findChild<QLineEdit *>("txtCodPart"), Qt::Key_Backspace);
    QTest::keyClicks(f->findChild<QLineEdit *>("txtCodPart"), "29");
    EXPECT_EQ(f->findChild<QLineEdit *>("txtCodPart")->text(), "251658229");
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), "");
    // A count raised after the starting code meets the same limit.
    QTest::keyClicks(f->findChild<QLineEdit *>("txtNumTrasm"), "0");
    EXPECT_EQ(f->findChild<QLineEdit *>("txtNumTrasm")->text(), "10");
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgMaximumNumberCodesExceeded + "251658239!");
    // Values past the limit that reached the boxes anyway: OK says so and keeps the window.
    {
        // While the blocker lives the box emits no signals, so the window's check on change does
        // not see the 11. The sum is now 251658240, and OK has to catch it alone.
        const QSignalBlocker b(f->findChild<QLineEdit *>("txtNumTrasm"));
        f->findChild<QLineEdit *>("txtNumTrasm")->setText("11");
    }
    f->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgMaximumNumberCodesExceeded + "251658239!");
    EXPECT_EQ(p.Messaggi(), QStringList());
    EXPECT_EQ(Aperta<frmAddCod>(*p.w), f);
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 0);
    f->findChild<QLineEdit *>("txtNumTrasm")->setText("0");
    f->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgNumberTransmittersMustGreater);
    f->findChild<QLineEdit *>("txtNumTrasm")->setText("2");
    f->findChild<QLineEdit *>("txtCodPart")->setText("0");
    f->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_EQ(f->findChild<QLabel *>("lblMessage")->text(), msgNumberCodesMustGreater);
    EXPECT_EQ(Aperta<frmAddCod>(*p.w), f);
    f->findChild<QPushButton *>("cmdAnnulla")->click();
    EXPECT_TRUE(l->Sotto()->isEnabled());
    EXPECT_FALSE(l->Lista().Modificato);
}

// A run covers consecutive codes from the first one; those already registered, as TX or DKS, are
// skipped and not replaced by codes further on. From 100 with a count of 4 and 100 and 101 taken,
// 102 and 103 are added: 2 + 2 gives 4 rows.
TEST(Precodificati, CorsaCheIncontraCodiciRegistrati)
{
    struct Caso {
        const char *nome;
        QVector<Utente> registrati;
        const char *numero, *primo;
        bool avviso;   // not every code could be added
        const char *corrente;
        int righe;
    } casi[] = {
        {"three new codes", {}, "3", "100", false, "100", 3},
        {"codes of either type skipped", {{"100", "TX"}, {"101", "DKS"}}, "4", "100", true, "102", 4},
        {"every code registered", {{"7", "TX"}, {"8", "DKS"}}, "2", "7", true, nullptr, 2},
    };
    for (const auto &c : casi) {
        ProgrammaConUtenti p(c.registrati);
        frmLstUtenti *l = p.ApriLista();
        ASSERT_TRUE(l);
        test::Controllo<QPushButton>(l, "cmdPrecod")->click();
        frmAddCod *f = Aperta<frmAddCod>(*p.w);
        ASSERT_TRUE(f);
        QTest::keyClicks(f->findChild<QLineEdit *>("txtNumTrasm"), c.numero);
        QTest::keyClicks(f->findChild<QLineEdit *>("txtCodPart"), c.primo);
        f->findChild<QPushButton *>("cmdOK")->click();
        EXPECT_EQ(p.Messaggi(), c.avviso ? QStringList({msgNotAllRequestedCodes}) : QStringList())
            << c.nome;
        EXPECT_FALSE(Aperta<frmAddCod>(*p.w)) << c.nome;
        EXPECT_TRUE(l->Sotto()->isEnabled());
        EXPECT_TRUE(l->Lista().Modificato) << c.nome;
        EXPECT_EQ(test::Griglia(l)->model()->rowCount(), c.righe) << c.nome;
        if (c.corrente) {
            EXPECT_EQ(Corrente(l), QString(c.corrente)) << c.nome;
            EXPECT_EQ(Corrente(l, 1), "TX");
        }
    }
}

// Recognition moves the grid to the user owning the next received code. Pressing the button starts
// the wait and disables it; a code or the timeout enables it again.
TEST(RiconoscimentoTx, SelezionaIlProprietarioDelCodiceRicevuto)
{
    ProgrammaConUtenti p({{"100", "TX", "Rossi"}, {"200", "DKS", "Bianchi"}, {"300", "TX", "Verdi"}});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    test::Controllo<QPushButton>(l, "cmdRicTx")->setEnabled(true);   // as with the interface on line
    struct Caso {
        const char *codice, *tipo;
        QStringList messaggi;
        const char *corrente;
    } casi[] = {
        {"300", "TX", {}, "300"},
        {"200", "TX", {}, "200"},   // the type is not compared
        {"999", "DKS", {msgTheCode + " DKS 999 " + msgStillNotDataList}, "200"},
    };
    // The order of the cases matters: the unknown 999 leaves the current row where the case before
    // put it, on 200.
    for (const auto &c : casi) {
        test::Controllo<QPushButton>(l, "cmdRicTx")->click();
        EXPECT_FALSE(test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled());
        QTest::qWait(250);
        Ricevi(p, c.codice, c.tipo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled(); }, 5000)) << c.codice;
        EXPECT_EQ(p.Messaggi(), c.messaggi) << c.codice;
        EXPECT_EQ(Corrente(l), QString(c.corrente)) << c.codice;
        EXPECT_EQ(test::Griglia(l)->currentIndex().column(), 0);
    }
    // nothing received: the button comes back after 99 ticks, without a message
    test::Controllo<QPushButton>(l, "cmdRicTx")->click();
    // The ticks are called directly, without returning to the event loop, so a running timer
    // cannot add one and the count is exact: 98 calls leave the wait on, the next ends it.
    for (int i = 0; i < 98; ++i)
        l->tmrRicOn_Timer();
    EXPECT_FALSE(test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled());
    l->tmrRicOn_Timer();
    EXPECT_TRUE(test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled());
    EXPECT_FALSE(l->RiconoscimentoInAttesa());
    EXPECT_TRUE(p.Messaggi().isEmpty());
}

// Follows a new code from its capture to the archive. A code in the list's working copy does not
// count as registered for the reception, so 4321 is not stored until the list has been saved.
TEST(RicezioneDopoIlSalvataggio, CodiceAggiuntoRegistratoDallaRigaSuccessiva)
{
    // Declared before the program, so it is destroyed after it and the device named in the COM1
    // line outlasts the program's use of it.
    Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    ProgrammaConUtenti p({{"100", "TX"}}, {"COM1=" + sim.dispositivo()});
    ASSERT_TRUE(sim.attendi("IC"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatoInterfaccia == 0; }, 10000));
    // the events of the day archive on disk, as "code/channel"
    auto eventi = [&] {
        QStringList r;
        Archivio db;
        // The archive is opened anew on each call, so a repeated call sees what has been written
        // since. One that cannot be opened gives an empty list, which lets the waits below try
        // again.
        if (!db.Apri(PercorsoGiorno(p.dir.contesto(), p.w->Link().GiornoCorrente()), p.dir.password()))
            return r;
        Recordset rs;
        rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot);
        for (; !rs.FineSet(); rs.VaiAlSuccessivo())
            r << rs.Campo("Codice") + "/" + rs.Campo("Canale");
        return r;
    };
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    EXPECT_TRUE(test::Controllo<QPushButton>(l, "cmdRicTx")->isEnabled());
    frmInsCodice *f = Nuovo(p, l);
    ASSERT_TRUE(f);
    // the code is captured from the interface
    sim.comando("R A 4321 X .");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Codice(f)->text() == "4321"; }, 10000));
    Premi(f, "cmdOk");
    // a registered code before the save: stored; the new one is not yet
    sim.comando("R C 100 X .");
    // Comparing the whole list also shows that 4321, received earlier on channel A, was not
    // stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventi() == QStringList({"100/C"}); }, 10000));
    test::Controllo<QPushButton>(l, "cmdSalva")->click();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    sim.comando("R B 4321 X .");
    // Waiting on the size and comparing afterwards gives a readable difference if the second event
    // is wrong. 4321 appears with channel B: its earlier arrival on A is not added later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventi().size() == 2; }, 10000));
    EXPECT_EQ(eventi(), QStringList({"100/C", "4321/B"}));
}
