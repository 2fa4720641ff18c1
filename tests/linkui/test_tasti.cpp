// The link windows as the operator handles them: Enter, Escape and the close
// box, buttons that fit their text in every language, greyed ports, the
// cursor and the place of a message during the connection test.
#include "support/programma/principale.h"
#include "support/aspetto.h"
#include "support/trascina.h"

#include "app/globali.h"
#include "link/collegamento.h"
#include "lang/messaggi.h"
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "link/ui/frmutility.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ztr::test {
namespace {

// Handles the link windows the way an operator would, with a simulator behind COM3 where an
// interface is needed. Apri opens a window and waits until it is usable; the gesture test then
// sends it a key or a click and compares what stays open, what is stored and which message
// appeared with a table row. The remaining tests look at the diagnostic window's flag, button
// widths by language, greyed ports, and the cursor and message position. Message texts are global,
// so the language test reloads English after each pass.
enum class Finestra { ImpCom, ConfInt, Utility, Tempochk };
// Invio and Esc are sent as key presses to the control with the focus, while CasellaChiusura
// clicks the close box of the surrounding subwindow.
enum class Gesto { Invio, Esc, CasellaChiusura };

// Opens a window by the route the program itself offers and returns it ready for input. Null means
// that it did not open or, for the port and configuration windows, that it was not ready before
// the wait ran out.
FinestraFiglia *Apri(MDIForm1 &w, Finestra quale)
{
    switch (quale) {
    case Finestra::ImpCom: {
        // At a first run (COM=0) the main window has already opened this window, so the menu is
        // used only when it is absent.
        if (!w.Figlia(MDIForm1::Figlie::ImpCom))
            w.mnuImpCom_Click();
        auto *f = qobject_cast<frmImpCom *>(w.Figlia(MDIForm1::Figlie::ImpCom));
        return f && AttendiFinche([f] { return f->Pronta(); }) ? f : nullptr;
    }
    case Finestra::ConfInt: {
        w.mnuLetConfInt_Click();
        frmConfInt *f = Aperta<frmConfInt>(w);
        // The first reading has filled the fields.
        return f && AttendiFinche([f] {
                   return !f->findChild<QLineEdit *>(QStringLiteral("txtProtCom"))->text().isEmpty();
               })
            ? f
            : nullptr;
    }
    case Finestra::Utility:
        w.MostraDiagnostica();
        return Aperta<frmUtility>(w);
    case Finestra::Tempochk:
        w.mnuImpContZtr_Click();
        return Aperta<frmTempochk>(w);
    }
    // The four enumerators all return above; this line covers a value outside the enum.
    return nullptr;
}

// One gesture on one window and its expected outcome. A null comDopo skips the check of the
// setting, while a null messaggio means that no box may appear. messaggio points at the message
// variable instead of holding its text, so the comparison uses the text loaded when the test runs.
struct CasoGesto {
    const char *nome;
    Finestra finestra;
    const char *com;          // "COM" setting at start-up; 0 is the first run
    const char *fuoco;        // control with the focus
    Gesto gesto;
    bool resta;               // the window is still open afterwards
    const char *comDopo;      // "COM" setting afterwards, when it matters
    const QString *messaggio; // message box shown, if any
};

class Gesti : public ::testing::TestWithParam<CasoGesto> {};

TEST_P(Gesti, FannoCioCheDiceIlPulsante)
{
    const CasoGesto &c = GetParam();
    Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    Principale p({QStringLiteral("COM=") + QLatin1String(c.com), QStringLiteral("COM3=") + sim.dispositivo()});
    ASSERT_TRUE(p.errore.isEmpty());
    MDIForm1 &w = *p.w;
    w.activateWindow();
    // The gesture may delete the window; QPointer then turns null, where a plain pointer would
    // dangle in the checks below.
    QPointer<FinestraFiglia> f = Apri(w, c.finestra);
    ASSERT_TRUE(f);
    // Drops messages gathered while opening, so that the later comparison concerns the gesture
    // alone.
    p.operatore.prendi();
    auto *fuoco = f->findChild<QWidget *>(QLatin1String(c.fuoco));
    ASSERT_NE(fuoco, nullptr) << c.fuoco;
    // The focus decides what Enter does: on Com2 it confirms the port, on cmdProva it runs the
    // connection test.
    fuoco->setFocus();
    switch (c.gesto) {
    case Gesto::Invio: QTest::keyClick(fuoco, Qt::Key_Return); break;
    case Gesto::Esc: QTest::keyClick(fuoco, Qt::Key_Escape); break;
    case Gesto::CasellaChiusura: CliccaChiusura(f->Sotto()); break;
    }
    // An object passed to deleteLater goes only when its deferred delete event is handled. Sending
    // those events here removes a closed window now, without running a whole event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window counts as closed whether it was deleted or merely hidden.
    EXPECT_EQ(f && f->isVisible(), c.resta);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left behind";
    EXPECT_EQ(p.operatore.prendi(), c.messaggio ? QStringList{*c.messaggio} : QStringList());
    if (c.comDopo)
        EXPECT_EQ(p.impostazione(QStringLiteral("COM")), QLatin1String(c.comDopo));
    if (c.finestra == Finestra::ImpCom)
        EXPECT_EQ(w.Aperta(MDIForm1::Figlie::ImpCom), c.resta);
    if (c.finestra == Finestra::Utility)
        EXPECT_EQ(DiagnosticaAperta, c.resta);
    if (c.finestra == Finestra::Tempochk)
        EXPECT_EQ(w.Aperta(MDIForm1::Figlie::Tempochk), c.resta);
    // Once the configuration window is closed, the periodic checks of the link must be active.
    if (c.finestra == Finestra::ConfInt && !c.resta) {
        EXPECT_TRUE(w.Link().ControlliAttivi());
    }
}

// Two rows with the same start show the rule for a first run. PrimoAvvioInvioConferma starts from
// 0, and Enter on Com2 closes the window and stores 3, since index 2 is COM3.
// PrimoAvvioEscNonAnnulla also starts from 0, but Escape leaves the window open and the setting at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Casi, Gesti,
    ::testing::Values(
        CasoGesto{"PortaInvioConferma", Finestra::ImpCom, "3", "Com2", Gesto::Invio, false, "3", nullptr},
        CasoGesto{"PortaInvioSullaProvaProva", Finestra::ImpCom, "3", "cmdProva", Gesto::Invio, true, "3",
                  &msgOkConnectionCarriedOut},
        CasoGesto{"PortaEscAnnulla", Finestra::ImpCom, "3", "Com2", Gesto::Esc, false, "3", nullptr},
        CasoGesto{"PortaChiusuraAnnulla", Finestra::ImpCom, "3", "Com2", Gesto::CasellaChiusura, false, "3", nullptr},
        CasoGesto{"PrimoAvvioEscNonAnnulla", Finestra::ImpCom, "0", "Com2", Gesto::Esc, true, "0", nullptr},
        CasoGesto{"PrimoAvvioChiusuraRifiutata", Finestra::ImpCom, "0", "Com2", Gesto::CasellaChiusura, true, "0", nullptr},
        CasoGesto{"PrimoAvvioInvioConferma", Finestra::ImpCom, "0", "Com2", Gesto::Invio, false, "3", nullptr},
        CasoGesto{"ConfigurazioneInvioChiude", Finestra::ConfInt, "3", "cmdOk", Gesto::Invio, false, nullptr, nullptr},
        CasoGesto{"ConfigurazioneInvioSuRileggi", Finestra::ConfInt, "3", "cmdLeggi", Gesto::Invio, true, nullptr, nullptr},
        CasoGesto{"ConfigurazioneEscChiude", Finestra::ConfInt, "3", "cmdLeggi", Gesto::Esc, false, nullptr, nullptr},
        CasoGesto{"ConfigurazioneChiusura", Finestra::ConfInt, "3", "cmdOk", Gesto::CasellaChiusura, false, nullptr, nullptr},
        CasoGesto{"DiagnosticaInvioChiude", Finestra::Utility, "3", "cmdOk", Gesto::Invio, false, nullptr, nullptr},
        CasoGesto{"DiagnosticaEscChiude", Finestra::Utility, "3", "cmdOk", Gesto::Esc, false, nullptr, nullptr},
        CasoGesto{"DiagnosticaChiusura", Finestra::Utility, "3", "cmdOk", Gesto::CasellaChiusura, false, nullptr, nullptr},
        CasoGesto{"ControlloChiusuraAnnulla", Finestra::Tempochk, "3", "txtMinuti", Gesto::CasellaChiusura, false,
                  nullptr, nullptr}),
    [](const auto &i) { return std::string(i.param.nome); });

// DiagnosticaAperta follows the diagnostic window: set while it is open (the
// menu then adds nothing), cleared when it closes, so that the menu opens it again.
TEST(Diagnostica, IlMenuLaRiapreDopoLaChiusura)
{
    Principale p(QStringList{});
    MDIForm1 &w = *p.w;
    // The second pass is the real check: it succeeds only if closing in the first pass cleared the
    // flag and let the menu open a window again.
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        w.mnuUtility_Click();
        QPointer<frmUtility> f = Aperta<frmUtility>(w);
        ASSERT_TRUE(f);
        EXPECT_TRUE(DiagnosticaAperta);
        w.mnuUtility_Click();
        EXPECT_EQ(Aperta<frmUtility>(w), f);
        ASSERT_TRUE(f->ChiudiFinestra());
        EXPECT_FALSE(DiagnosticaAperta);
        // Checked without a wait: a closed window must no longer be found, even if its object is
        // still to be deleted.
        EXPECT_EQ(Aperta<frmUtility>(w), nullptr);
    }
}

// Each window of the tools menu in each language: no button text touches its
// edges.
TEST(Aspetto, PulsantiLargiInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= 4; ++lingua) {
        SCOPED_TRACE(lingua);
        Principale p({QStringLiteral("LINGUA=%1").arg(lingua)});
        MDIForm1 &w = *p.w;
        w.mnuImpCom_Click();
        w.mnuLetConfInt_Click();
        w.MostraDiagnostica();
        w.mnuImpContZtr_Click();
        w.mnuLingua_Click();
        int viste = 0;
        for (QMdiSubWindow *s : w.Area()->subWindowList()) {
            // Hidden subwindows are neither measured nor counted.
            if (!s->isVisible())
                continue;
            ++viste;
            // Applies any pending layout now, so that the buttons have their final sizes before
            // they are measured.
            s->widget()->layout()->activate();
            EXPECT_EQ(PulsantiStretti(s->widget()), QStringList()) << s->widget()->objectName().toStdString();
        }
        // Five windows were opened above. Without this count the loop would also pass if some of
        // them had never appeared.
        EXPECT_EQ(viste, 5);
        // The texts outlive this main window, so English is loaded again before the next pass or
        // the next test.
        CaricaMessaggi(LinguaInglese);
    }
}

// Ports that cannot be opened grey their device path with their number.
TEST(Aspetto, PorteNonDisponibiliGrigieConIlDispositivo)
{
    Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    Principale p({QStringLiteral("COM=0"), QStringLiteral("COM3=") + sim.dispositivo()});
    auto *f = qobject_cast<frmImpCom *>(p.w->Figlia(MDIForm1::Figlie::ImpCom));
    ASSERT_NE(f, nullptr);
    auto etichetta = [f](int i) { return f->findChild<QLabel *>(QStringLiteral("lblDispositivo%1").arg(i)); };
    // This has to come before the wait, which lets the scan finish. Until then no port may look
    // available, not even COM3.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(etichetta(i)->isEnabled()) << "before the scan " << i;
    ASSERT_TRUE(AttendiFinche([f] { return f->Pronta(); }));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(etichetta(i)->isEnabled(), i == 2);
        EXPECT_EQ(f->findChild<QRadioButton *>(QStringLiteral("Com%1").arg(i))->isEnabled(), i == 2);
    }
}

// The answer to the connection test opens over the port window, with the
// busy cursor of the test gone.
TEST(Aspetto, ProvaConnessioneCursoreERisposta)
{
    // One pass with an interface that answers and one with a silent interface, because both
    // answers must appear in the same place.
    for (const bool risponde : {true, false}) {
        SCOPED_TRACE(risponde);
        Simulatore sim(risponde ? QStringList() : QStringList{QStringLiteral("--silent")});
        ASSERT_TRUE(sim.avviato());
        Principale p({QStringLiteral("COM=0"), QStringLiteral("COM3=") + sim.dispositivo()});
        MDIForm1 &w = *p.w;
        w.resize(1200, 900);
        auto *f = qobject_cast<frmImpCom *>(Apri(w, Finestra::ImpCom));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "after the scan";
        // Away from the centre of the main window, so that the two places differ.
        f->Sotto()->move(20, 20);

        // Must exist before the click: the message box opens and is answered inside click(), and
        // the object records it meanwhile.
        PosizioneMessaggi messaggio;
        f->findChild<QPushButton *>(QStringLiteral("cmdProva"))->click();
        EXPECT_FALSE(messaggio.cursoreOccupato);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Distances from 0 to 4 pass; 5 fails, and so does a negative value.
        const int distanza = DistanzaDalCentro(messaggio, f);
        EXPECT_TRUE(distanza >= 0 && distanza <= 4) << distanza;
        EXPECT_EQ(p.operatore.prendi(),
                  QStringList{risponde ? msgOkConnectionCarriedOut : msgCannotConnectInterface});
    }
}

} // namespace
} // namespace ztr::test
