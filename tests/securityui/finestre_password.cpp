// The password windows inside the main window, driven through their controls.
#include "app/avvio.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "link/portaseriale.h"
#include "link/ricezione.h"
#include "link/ui/frmutility.h"
#include "app/verificatori.h"
#include "security/passwords.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"
#include "security/ui/password_ui.h"
#include "support/programma/principale.h"
#include "support/messaggi.h"
#include "support/simulatore.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace ztr;
using test::Azione;
using test::Menu;
using test::Aperta;

namespace {

// Tests the condition before the deadline, so one that already holds returns at once and needs no
// events. Deferred deletions are sent by hand because processEvents does not deliver them, and a
// window closed with deleteLater would otherwise stay.
bool AttendiFinche(const std::function<bool()> &condizione, int ms = 5000)
{
    QDeadlineTimer limite(ms);
    while (!condizione()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Looks through the whole tree below w, by type and object name. A missing control is recorded as
// a failure that gives its name.
template <class T> T *Controllo(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(QLatin1String(nome));
    EXPECT_TRUE(c) << nome;
    return c;
}

// Clears the box first, so the text replaces what an earlier step left. It is typed key by key, so
// the limits of the box apply as they do for the operator.
void Digita(QWidget *w, const char *casella, const QString &testo)
{
    QLineEdit *t = Controllo<QLineEdit>(w, casella);
    t->clear();
    QTest::keyClicks(t, testo);
}

// Runs the event loop once after the click, so that queued work is done before the caller checks
// the result.
void Premi(QWidget *w, const char *pulsante)
{
    Controllo<QPushButton>(w, pulsante)->click();
    QCoreApplication::processEvents();
}

// A menu in the bar is greyed through its action, so that is where the state is read.
bool Abilitato(QMenu *menu)
{
    return menu->menuAction()->isEnabled();
}

// Maps a password type to its menu entry: 1 main, 2 user, anything else diagnostics.
QAction *Voce(MDIForm1 &m, int16_t tipo)
{
    return Azione(m, tipo == 1 ? "mnuAttPass" : tipo == 2 ? "mnuAttPassUte" : "mnuAttPassUty");
}

// Adds one user record for each code. The recordset is declared after the archive it reads, so it
// is destroyed first. A failed ASSERT leaves this helper only, not the test that called it.
void RegistraUtenti(const QString &archivio, const QStringList &codici)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(archivio, PasswordArchivi));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    for (const QString &c : codici) {
        ASSERT_TRUE(rs.Aggiungi());
        rs.Imposta("Codice", c);
        rs.Imposta("Tipo", "TX");
        ASSERT_TRUE(rs.Aggiorna()) << rs.UltimoErrore().toStdString();
    }
}

// Empties the passwords in memory and leaves the archive alone. Tests use this to prove that a
// password was really written: clear, read the archive again, then check.
void AzzeraPassword()
{
    PasswordPrincipale.clear();
    PasswordUtenti.clear();
    PasswordDiagnostica.clear();
}

// The main window with its menus and texts, without the start-up.
class FinestrePassword : public ::testing::Test {
protected:
    ~FinestrePassword() override
    {
        m.ChiudiDaProgramma();
        AzzeraPassword();
    }
    // Runs as the initializer of m, so p and cartella must already be built. The archive is put in
    // place and the passwords cleared before the window is made, and the texts are loaded before
    // they are set on the menus.
    MDIForm1 &Finestra()
    {
        QFile::copy(cartella.percorso("Archivi/Anagraficoorg.orv"),
                    cartella.percorso("Archivi/Anagrafico.orv"));
        AzzeraPassword();
        CaricaMessaggi(LinguaInglese);
        p.Finestra();
        p.w->ImpostaTestiPrincipale();
        return *p.w;
    }
    // The order of these members matters: cartella, messaggi and m all refer to p or to what it
    // owns.
    test::Principale p{{}, test::Principale::Cartella};
    test::CartellaProgramma &cartella = *p.dir;
    test::RispostaMessaggi &messaggi = p.operatore;
    MDIForm1 &m = Finestra();
};

TEST_F(FinestrePassword, OgniVoceImpostaERimuoveLaSuaPassword)
{
    // The four tables are indexed by tipo - 1, so type 2 takes entry 1, the user texts.
    const QString *titoliIns[] = {&msgInsertMainPassword, &msgInsertUserPassword,
                                  &msgInsertDiagnosticsPassword};
    const QString *titoliProg[] = {&msgMainPassword, &msgUserPassword, &msgDiagnosticsPassword};
    const QString *abilita[] = {&msgEnableMainPassword, &msgEnableUserPassword,
                                &msgEnableUtilityDiagnosticsPassword};
    const QString *disabilita[] = {&msgDisableMainPassword, &msgDisableUserPassword,
                                   &msgDisableUtilityDiagnosticsPassword};
    for (int16_t tipo = 1; tipo <= 3; ++tipo) {
        SCOPED_TRACE(tipo);
        const int i = tipo - 1;
        // The entry offers the opposite of the present state: "enable" while no password is set,
        // "disable" once there is one.
        ASSERT_EQ(Voce(m, tipo)->text(), *abilita[i]);

        m.mnuAttPass_Click(tipo);
        frmInsPass *ins = Aperta<frmInsPass>(m);
        ASSERT_TRUE(ins);
        EXPECT_EQ(ins->windowTitle(), *titoliIns[i]);
        // The menu stays disabled as long as a password window is open and comes back when it
        // closes.
        EXPECT_FALSE(Abilitato(Menu(m, "mnuAnagrafica")));
        // The box takes ten characters; the eleventh is refused.
        Digita(ins, "txtPass", "Ab cD67890X");
        EXPECT_EQ(Controllo<QLineEdit>(ins, "txtPass")->text(), "Ab cD67890");

        // A confirmation that differs stores nothing.
        Digita(ins, "txtConfPass", "Ab cd67890");
        // The two texts differ only in the case of one letter, D against d, so the comparison must
        // be case-sensitive.
        Premi(ins, "cmdOk");
        // value(0) gives an empty string when no message came, so the check fails instead of
        // reading past the end of the list.
        EXPECT_EQ(messaggi.testi.value(0), msgAttentionPasswordTypingError);
        messaggi.testi.clear();
        EXPECT_TRUE(ins->isVisible());
        EXPECT_FALSE(PasswordImpostata(tipo));

        // Spaces at both ends are dropped and the one inside is kept: " Ab cD " is stored as "Ab
        // cD", which is what verifies below.
        Digita(ins, "txtPass", " Ab cD ");
        Digita(ins, "txtConfPass", " Ab cD ");
        Premi(ins, "cmdOk");
        EXPECT_TRUE(messaggi.testi.isEmpty()) << messaggi.testi.join('|').toStdString();
        EXPECT_FALSE(Aperta<frmInsPass>(m));
        EXPECT_TRUE(Abilitato(Menu(m, "mnuAnagrafica")));
        EXPECT_EQ(Voce(m, tipo)->text(), *disabilita[i]);
        ASSERT_TRUE(PasswordImpostata(tipo));
        // With memory cleared, the password can only come back from the archive, so this proves
        // that OK wrote it there.
        AzzeraPassword();
        ASSERT_TRUE(LeggiPasswordArchivio());
        EXPECT_TRUE(VerificaPassword("Ab cD", VerificatoreInMemoria(tipo)));

        // Removal asks for the current password, as often as needed.
        m.mnuAttPass_Click(tipo);
        frmPassProg *prog = Aperta<frmPassProg>(m);
        ASSERT_TRUE(prog);
        // True marks a prompt opened to remove a password. The one shown at start-up has it false.
        EXPECT_TRUE(prog->DisattivaPW());
        EXPECT_EQ(prog->windowTitle(), *titoliProg[i]);
        EXPECT_FALSE(Abilitato(Menu(m, "mnuAnagrafica")));
        // Three near misses: another case, a longer text that begins with the right password, and
        // an empty box. Each must give the message and leave the same prompt open for a new try.
        for (const char *sbagliata : {"ab cD", "Ab cD67890", ""}) {
            Digita(prog, "txtPass", sbagliata);
            Premi(prog, "cmdOk");
            EXPECT_EQ(messaggi.testi.value(0), msgWrongPassword) << sbagliata;
            messaggi.testi.clear();
            ASSERT_EQ(Aperta<frmPassProg>(m), prog);
        }
        // Trailing spaces are dropped here too, so this counts as the right password.
        Digita(prog, "txtPass", "Ab cD  ");
        Premi(prog, "cmdOk");
        EXPECT_FALSE(Aperta<frmPassProg>(m));
        EXPECT_TRUE(Abilitato(Menu(m, "mnuAnagrafica")));
        EXPECT_EQ(Voce(m, tipo)->text(), *abilita[i]);
        EXPECT_FALSE(PasswordImpostata(tipo));
        // Reading the archive again shows that the removal was stored and not just made in memory.
        ASSERT_TRUE(LeggiPasswordArchivio());
        EXPECT_FALSE(PasswordImpostata(tipo));
    }
}

TEST_F(FinestrePassword, AnnullareNonCambiaNulla)
{
    // Sets the password without going through a window, so the menu texts must be refreshed by the
    // next call before the entry offers removal.
    ASSERT_TRUE(ImpostaPassword(PassUtenti, "Vecchia"));
    m.Password().AggiornaVoci();
    // Kept in its stored form, to show later that cancelling left it exactly as it was.
    const QString prima = PasswordUtenti;

    // Removal cancelled.
    m.mnuAttPass_Click(PassUtenti);
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    // The right password is in the box, so only the cancel button can be the reason that nothing
    // is removed.
    Digita(prog, "txtPass", "Vecchia");
    Premi(prog, "cmdAnnulla");
    EXPECT_FALSE(Aperta<frmPassProg>(m));
    EXPECT_EQ(PasswordUtenti, prima);
    EXPECT_EQ(Azione(m, "mnuAttPassUte")->text(), msgDisableUserPassword);

    // Setting cancelled with Escape.
    m.mnuAttPass_Click(PassDiagnostica);
    frmInsPass *ins = Aperta<frmInsPass>(m);
    ASSERT_TRUE(ins);
    Digita(ins, "txtPass", "Nuova");
    Digita(ins, "txtConfPass", "Nuova");
    QTest::keyClick(Controllo<QLineEdit>(ins, "txtConfPass"), Qt::Key_Escape);
    // Waits for the window to go, since its closing may need a few turns of the event loop after
    // the key.
    EXPECT_TRUE(AttendiFinche([&] { return !Aperta<frmInsPass>(m); }));
    EXPECT_FALSE(PasswordImpostata(PassDiagnostica));
    EXPECT_TRUE(Abilitato(Menu(m, "mnuAnagrafica")));
    EXPECT_TRUE(messaggi.testi.isEmpty());
}

// Enter answers the prompt; Escape does not cancel it.
TEST_F(FinestrePassword, IlPromptRispondeAInvioNonAEsc)
{
    ASSERT_TRUE(ImpostaPassword(PassUtenti, "Vecchia"));
    m.Password().AggiornaVoci();
    m.mnuAttPass_Click(PassUtenti);
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    Digita(prog, "txtPass", "Vecchia");
    QLineEdit *casella = Controllo<QLineEdit>(prog, "txtPass");
    // The right password is already typed, so if Escape either cancelled or confirmed, one of the
    // next two checks would show it.
    QTest::keyClick(casella, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(Aperta<frmPassProg>(m), prog);
    EXPECT_TRUE(PasswordImpostata(PassUtenti));
    QTest::keyClick(casella, Qt::Key_Return);
    EXPECT_TRUE(AttendiFinche([&] { return !Aperta<frmPassProg>(m); }));
    EXPECT_FALSE(PasswordImpostata(PassUtenti));
    EXPECT_TRUE(messaggi.testi.isEmpty());
}

TEST_F(FinestrePassword, UnaPasswordVuotaNonSiImpostaMaLaVoceLaOffreDaTogliere)
{
    m.mnuAttPass_Click(PassUtenti);
    frmInsPass *ins = Aperta<frmInsPass>(m);
    ASSERT_TRUE(ins);
    // Three spaces are trimmed to nothing. Both boxes agree, so no typing error is reported, yet
    // no password counts as set.
    Digita(ins, "txtPass", "   ");
    Digita(ins, "txtConfPass", "   ");
    Premi(ins, "cmdOk");
    EXPECT_FALSE(PasswordImpostata(PassUtenti));
    // The entry changes to "disable" although nothing is set, so the text of the entry and
    // PasswordImpostata disagree at this point.
    EXPECT_EQ(Azione(m, "mnuAttPassUte")->text(), msgDisableUserPassword);

    // The entry now asks for the current password, which is empty.
    m.mnuAttPass_Click(PassUtenti);
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    // The box is left empty, which matches the empty password, so the prompt closes without a
    // message and the entry returns to "enable".
    Premi(prog, "cmdOk");
    EXPECT_FALSE(Aperta<frmPassProg>(m));
    EXPECT_EQ(Azione(m, "mnuAttPassUte")->text(), msgEnableUserPassword);
    EXPECT_TRUE(messaggi.testi.isEmpty()) << messaggi.testi.join('|').toStdString();
}

TEST_F(FinestrePassword, IlPromptUtentiAnnullatoLasciaAnagraficaAbilitata)
{
    ASSERT_TRUE(ImpostaPassword(PassUtenti, "Lista"));
    // As the user list entry does.
    Menu(m, "mnuAnagrafica")->menuAction()->setEnabled(false);
    // False opens the prompt to grant access, not to remove the password, which is why the
    // password must still be set at the end.
    m.ApriPassProg(PassUtenti, false);
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    // The lookup by kind of child must give the same window that Aperta finds by type.
    EXPECT_EQ(m.Figlia(MDIForm1::Figlie::PassProg), prog);

    // The close box is refused.
    prog->Sotto()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Aperta<frmPassProg>(m), prog);
    EXPECT_FALSE(Abilitato(Menu(m, "mnuAnagrafica")));

    // Cancelling gives the menu back but must not open the user list that the prompt was guarding.
    Premi(prog, "cmdAnnulla");
    EXPECT_FALSE(Aperta<frmPassProg>(m));
    EXPECT_TRUE(Abilitato(Menu(m, "mnuAnagrafica")));
    EXPECT_FALSE(m.Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_TRUE(PasswordImpostata(PassUtenti));
}

TEST_F(FinestrePassword, LaDiagnosticaSiApreSoloConLaPassword)
{
    ASSERT_TRUE(ImpostaPassword(PassDiagnostica, "Diag"));
    // The cancelled round comes first, while no diagnostics window is open yet. The other way
    // round, the window left by the right password would hide a wrong result.
    for (bool giusta : {false, true}) {
        SCOPED_TRACE(giusta);
        Azione(m, "mnuUtility")->setEnabled(false);   // as the diagnostics entry does
        m.ApriPassProg(PassDiagnostica, false);
        frmPassProg *prog = Aperta<frmPassProg>(m);
        ASSERT_TRUE(prog);
        EXPECT_EQ(prog->windowTitle(), msgDiagnosticsPassword);
        if (giusta) {
            Digita(prog, "txtPass", "Diag");
            Premi(prog, "cmdOk");
        } else {
            Premi(prog, "cmdAnnulla");
        }
        EXPECT_FALSE(Aperta<frmPassProg>(m));
        // The entry is enabled again in both rounds, whether or not the password was given.
        EXPECT_TRUE(Azione(m, "mnuUtility")->isEnabled());
        EXPECT_EQ(Aperta<frmUtility>(m) != nullptr, giusta);
    }
    EXPECT_TRUE(messaggi.testi.isEmpty()) << messaggi.testi.join('|').toStdString();
}

TEST_F(FinestrePassword, UnErroreDelRegistroLasciaTuttoComEra)
{
    ASSERT_TRUE(ImpostaPassword(PassPrincipale, "Princ"));
    m.Password().AggiornaVoci();
    const QString prima = PasswordPrincipale;
    // With the file gone, the next write of a password must fail, while the copy in memory still
    // lets the prompt accept the right one.
    ASSERT_TRUE(QFile::remove(cartella.percorso("Archivi/Anagrafico.orv")));

    // Removal: right password, archive gone.
    m.mnuAttPass_Click(PassPrincipale);
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    Digita(prog, "txtPass", "Princ");
    Premi(prog, "cmdOk");
    // Just one message, with some text in it. The wording is left open because it comes from the
    // failed write.
    ASSERT_EQ(messaggi.testi.size(), 1);
    EXPECT_FALSE(messaggi.testi[0].isEmpty());
    // Memory must not run ahead of the archive: when the write fails, the password and the menu
    // text stay as they were.
    EXPECT_EQ(PasswordPrincipale, prima);
    EXPECT_EQ(Azione(m, "mnuAttPass")->text(), msgDisableMainPassword);

    // Setting: the window stays open, nothing changes.
    messaggi.testi.clear();
    m.mnuAttPass_Click(PassUtenti);
    frmInsPass *ins = Aperta<frmInsPass>(m);
    ASSERT_TRUE(ins);
    Digita(ins, "txtPass", "Ute");
    Digita(ins, "txtConfPass", "Ute");
    Premi(ins, "cmdOk");
    ASSERT_EQ(messaggi.testi.size(), 1);
    EXPECT_TRUE(PasswordUtenti.isEmpty());
    EXPECT_EQ(Azione(m, "mnuAttPassUte")->text(), msgEnableUserPassword);
    // The window stays open after the failure, so the operator can try again or cancel.
    EXPECT_TRUE(ins->isVisible());
}

#ifdef ZTR_SIM_PATH
// The whole start-up with a main password, the interface on ztr-sim.
class AvvioBloccato : public ::testing::Test {
protected:
    // The settings must be in the folder before a main window is made. The simulator is already
    // running here, being declared first, so its device name can be written as COM1.
    AvvioBloccato()
    {
        cartella.impostazioni({"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1",
                               "COM1=" + sim.dispositivo()});
        AzzeraPassword();
    }
    ~AvvioBloccato() override
    {
        // Destroys the main window first, while the simulator and the folder it uses are still
        // there.
        p.w.reset();
        AzzeraPassword();
    }
    // Start-up up to the password prompt.
    void Avvia()
    {
        p.w = std::make_unique<MDIForm1>();
        MDIForm1 &m = *p.w;
        ASSERT_TRUE(sim.avviato());
        ASSERT_TRUE(PreparaAvvio());
        ASSERT_TRUE(ImpostaPassword(PassPrincipale, "Apriti"));
        RegistraUtenti(Percorso("Archivi/Anagrafico.orv"), {"12345", "67890"});
        // Clears memory after storing, so that the start-up has to find the password in the
        // archive.
        AzzeraPassword();
        // Carica returns before the start-up is over. The wait then runs the event loop until
        // Avviata is emitted, for at most 30 seconds.
        QSignalSpy avviata(&m, &MDIForm1::Avviata);
        ASSERT_TRUE(m.Carica());
        ASSERT_TRUE(avviata.wait(30000));
    }
    // Today's stored events of the code (of any code when empty), read
    // through a connection of their own.
    int Eventi(MDIForm1 &m, const QString &codice = {})
    {
        Archivio db;
        Recordset rs;
        // An archive or recordset that does not open counts as no events, so the function can be
        // polled before anything has been stored.
        if (!db.Apri(m.Link().PercorsoGiorno(), PasswordArchivi)
            || !rs.Apri(db, sql::EventiPerDataOra, Recordset::Snapshot))
            return 0;
        int n = 0;
        // Each record adds 1 when the code matches or no code was asked for, and 0 otherwise.
        for (; !rs.FineSet(); rs.VaiAlSuccessivo())
            n += codice.isEmpty() || rs.Campo("Codice") == codice;
        return n;
    }
    test::Simulatore sim;   // outlives the main window
    test::Principale p{{}, test::Principale::Cartella};
    test::CartellaProgramma &cartella = *p.dir;
    test::RispostaMessaggi &messaggi = p.operatore;
};

TEST_F(AvvioBloccato, NienteSiRiceveFinoAllaPasswordGiusta)
{
    // An ASSERT inside Avvia returns only from Avvia; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(Avvia());
    MDIForm1 &m = *p.w;
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->TipoPass(), 1);
    // This prompt unlocks the program and leaves the password set.
    EXPECT_FALSE(prog->DisattivaPW());
    EXPECT_EQ(Azione(m, "mnuAttPass")->text(), msgDisableMainPassword);
    for (const char *nome : {"mnuFile", "mnuAnagrafica", "mnuConsult", "mnuStrumenti", "mnuHelp"})
        EXPECT_FALSE(Abilitato(Menu(m, nome))) << nome;
    // The port stays closed until the password is right, and this is what keeps events out while
    // locked.
    EXPECT_FALSE(m.Link().PortaAperta());

    // An event while locked: written to the line, never read or stored.
    sim.comando("R A 12345");
    // The code is padded to nine digits: 12345 goes out as 000012345.
    ASSERT_TRUE(sim.attendi("> R/A-000012345"));
    // Differs from "Apriti" only in the first letter, so it must be refused.
    Digita(prog, "txtPass", "apriti");
    Premi(prog, "cmdOk");
    EXPECT_EQ(messaggi.testi.value(0), msgWrongPassword);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.Link().PortaAperta());
    EXPECT_EQ(Eventi(m), 0);
    // With a limit of 0 this does not wait; it looks only at what was already reported. No
    // identification query may have reached the interface yet.
    EXPECT_FALSE(sim.attendi("IC", 0));
    ASSERT_EQ(Aperta<frmPassProg>(m), prog);

    Digita(prog, "txtPass", "Apriti");
    Premi(prog, "cmdOk");
    EXPECT_FALSE(Aperta<frmPassProg>(m));
    EXPECT_TRUE(m.MenuPrincipaliAbilitati());
    EXPECT_TRUE(Abilitato(Menu(m, "mnuAnagrafica")));
    EXPECT_TRUE(m.Link().PortaAperta());
    // The query arrives now because the right password opened the port.
    EXPECT_TRUE(sim.attendi("IC"));

    // Unlocked: events are stored.
    sim.comando("R B 67890");
    // Counts only the code sent after unlocking, so no other event can satisfy it. The wait is
    // needed because the line has to be received and stored first.
    EXPECT_TRUE(AttendiFinche([&] { return Eventi(m, "67890") > 0; }));
    m.ChiudiDaProgramma();
}

TEST_F(AvvioBloccato, AnnullareAllAvvioChiudeIlProgramma)
{
    ASSERT_NO_FATAL_FAILURE(Avvia());
    MDIForm1 &m = *p.w;
    frmPassProg *prog = Aperta<frmPassProg>(m);
    ASSERT_TRUE(prog);
    // The operator cannot close the main window meanwhile.
    m.close();
    EXPECT_TRUE(m.isVisible());
    Premi(prog, "cmdAnnulla");
    EXPECT_FALSE(m.isVisible());
    EXPECT_FALSE(m.Link().PortaAperta());
}
#endif

} // namespace
