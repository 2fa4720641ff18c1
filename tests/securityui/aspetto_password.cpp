// The password windows as the operator sees them: asterisks in the boxes,
// buttons that fit their text in every language, the wrong-password message
// over the prompt.
#include "app/ui/mdiform1.h"
#include "lang/messaggi.h"
#include "security/passwords.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"
#include "security/ui/password_ui.h"
#include "support/aspetto.h"
#include "support/programma/principale.h"
#include "support/trascina.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;
using test::Azione;
using test::Aperta;

namespace {

// Holds a main window with its texts in English and no start-up. The destructor loads English
// again because the message strings are shared by the whole process and one test leaves another
// language in them.
class AspettoPassword : public ::testing::Test {
protected:
    AspettoPassword()
    {
        CaricaMessaggi(LinguaInglese);
        m.ImpostaTestiPrincipale();
    }
    ~AspettoPassword() override
    {
        m.ChiudiDaProgramma();
        CaricaMessaggi(LinguaInglese);
    }
    test::CartellaProgramma cartella;
    // Declared before m, which is bound to the window that p owns.
    test::Principale p{{}, test::Principale::SoloFinestra};
    MDIForm1 &m = *p.w;
};

TEST_F(AspettoPassword, OgniCaselleMostraAsterischi)
{
    m.mnuAttPass_Click(PassUtenti);
    m.ApriPassProg(PassDiagnostica, false);
    int caselle = 0;
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget *f : {static_cast<QWidget *>(Aperta<frmInsPass>(m)), static_cast<QWidget *>(Aperta<frmPassProg>(m))}) {
        ASSERT_NE(f, nullptr);
        for (QLineEdit *t : f->findChildren<QLineEdit *>()) {
            SCOPED_TRACE(t->objectName().toStdString());
            ++caselle;
            EXPECT_EQ(t->echoMode(), QLineEdit::Password);
            // Seven characters typed must show as seven asterisks, while text() still holds what
            // was typed.
            QTest::keyClicks(t, QStringLiteral("s3gr3to"));
            EXPECT_EQ(t->displayText(), QStringLiteral("*******"));
            EXPECT_EQ(t->text(), QStringLiteral("s3gr3to"));
        }
    }
    // Two boxes in the setting window and one in the prompt. Without the count the loop would also
    // pass if it found no boxes.
    EXPECT_EQ(caselle, 3);
}

TEST_F(AspettoPassword, PulsantiLargiInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= 4; ++lingua) {
        SCOPED_TRACE(lingua);
        CaricaMessaggi(lingua);
        m.ImpostaTestiPrincipale();
        // Both windows are opened after the texts of the round are loaded and closed at its end,
        // so Aperta finds windows built in the language under test.
        m.mnuAttPass_Click(PassPrincipale);
        m.ApriPassProg(PassUtenti, false);
        for (QWidget *f : {static_cast<FinestraFiglia *>(Aperta<frmInsPass>(m)),
                           static_cast<FinestraFiglia *>(Aperta<frmPassProg>(m))}) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(test::PulsantiStretti(f), QStringList()) << f->objectName().toStdString();
            static_cast<FinestraFiglia *>(f)->ChiudiFinestra();
        }
    }
}

TEST_F(AspettoPassword, PasswordErrataSopraLaFinestra)
{
    m.ApriPassProg(PassDiagnostica, false);
    frmPassProg *f = Aperta<frmPassProg>(m);
    ASSERT_NE(f, nullptr);
    // Away from the centre of the main window, once the main window has
    // settled where the window system put it.
    f->Sotto()->move(200, 150);
    // Lets the move take effect before the position of the message is compared with the window.
    QApplication::processEvents();
    QTest::keyClicks(f->findChild<QLineEdit *>(QStringLiteral("txtPass")), QStringLiteral("no"));
    // Must exist before the click, because the message comes up and is answered while the click is
    // being handled.
    test::PosizioneMessaggi posizione;
    f->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_EQ(p.operatore.testi, QStringList{msgWrongPassword});
    const int distanza = test::DistanzaDalCentro(posizione, f);
    // A negative distance fails too; up to 4 is accepted.
    EXPECT_TRUE(distanza >= 0 && distanza <= 4) << distanza;
}

// The prompt refuses its close box; the setting window closes by it and
// changes nothing.
TEST_F(AspettoPassword, CaselleDiChiusura)
{
    m.ApriPassProg(PassDiagnostica, false);
    m.mnuAttPass_Click(PassUtenti);
    frmPassProg *prompt = Aperta<frmPassProg>(m);
    frmInsPass *ins = Aperta<frmInsPass>(m);
    ASSERT_TRUE(prompt && ins);
    // The two boxes agree, so OK would have a password to store. Closing by the box must drop it,
    // which the unchanged menu text shows.
    QTest::keyClicks(ins->findChild<QLineEdit *>(QStringLiteral("txtPass")), QStringLiteral("abc"));
    QTest::keyClicks(ins->findChild<QLineEdit *>(QStringLiteral("txtConfPass")), QStringLiteral("abc"));

    test::CliccaChiusura(prompt->Sotto());
    EXPECT_EQ(Aperta<frmPassProg>(m), prompt);
    test::CliccaChiusura(ins->Sotto());
    EXPECT_EQ(Aperta<frmInsPass>(m), nullptr);
    EXPECT_EQ(Azione(m, "mnuAttPassUte")->text(), msgEnableUserPassword);
    EXPECT_TRUE(p.operatore.testi.isEmpty());
}

} // namespace
