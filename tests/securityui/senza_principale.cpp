// The password windows on their own: built with a flow over verifiers in
// memory and no main window, they show, report to the flow and close.
#include "lang/messaggi.h"
#include "security/flusso.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"
#include "security/ui/password_ui.h"
#include "support/cartella_temp.h"
#include "support/custode_password.h"
#include "support/messaggi.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

// Joins a flow to a keeper of passwords over a temporary folder, with no main window. The signals
// that would drive the menus are written to segnali as text, with 1 for true and 0 for false, so a
// test can compare both their values and their order.
class SenzaPrincipale : public ::testing::Test {
protected:
    SenzaPrincipale()
    {
        QFile::copy(cartella.percorso("Archivi/Anagraficoorg.orv"),
                    cartella.percorso("Archivi/Anagrafico.orv"));
        CaricaMessaggi(LinguaInglese);
        QObject::connect(&flusso, &FlussoPassword::Anagrafica,
                         [this](bool a) { segnali << QStringLiteral("Anagrafica%1").arg(a); });
        QObject::connect(&flusso, &FlussoPassword::Voce, [this](int16_t t, bool r) {
            segnali << QStringLiteral("Voce%1:%2").arg(t).arg(r);
        });
    }
    // Static and void because ASSERT can only return from a function without a result.
    static void Scrivi(QWidget *w, const char *casella, const QString &testo)
    {
        auto *t = w->findChild<QLineEdit *>(QLatin1String(casella));
        ASSERT_TRUE(t) << casella;
        t->clear();
        QTest::keyClicks(t, testo);
    }
    static void Premi(QWidget *w, const char *pulsante)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(pulsante));
        ASSERT_TRUE(b) << pulsante;
        b->click();
        // Delivers pending deletions, so a window closed with deleteLater is really gone and its
        // QPointer is null at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A window counts as closed whether it was deleted or only hidden.
    static bool Aperta(const QPointer<QWidget> &w) { return w && w->isVisible(); }

    // The order is needed: custode is built on the folder and flusso on custode.
    test::CartellaTemp cartella;
    test::CustodeProva custode{cartella.contesto()};
    FlussoPassword flusso{custode};
    test::RispostaMessaggi messaggi;
    QStringList segnali;
};

TEST_F(SenzaPrincipale, ImpostaEPoiTogliLaPassword)
{
    QPointer<QWidget> ins = ApriInsPass(flusso, nullptr, PassUtenti);
    ASSERT_TRUE(Aperta(ins));
    EXPECT_EQ(ins->windowTitle(), msgInsertUserPassword);
    Scrivi(ins, "txtPass", "Lista");
    Scrivi(ins, "txtConfPass", "Lista");
    Premi(ins, "cmdOk");
    EXPECT_FALSE(Aperta(ins));
    EXPECT_TRUE(custode.Impostata(PassUtenti));
    // The menu goes off when the window opens, entry 2 is reported as set, and the menu comes back
    // on. No other signal may appear in between.
    EXPECT_EQ(segnali, QStringList({"Anagrafica0", "Voce2:1", "Anagrafica1"}));
    segnali.clear();

    QPointer<QWidget> prog = ApriPassProg(flusso, PassUtenti, true);
    ASSERT_TRUE(Aperta(prog));
    EXPECT_EQ(prog->windowTitle(), msgUserPassword);
    // Wrong only in its case. The prompt stays, and the list checked at the end shows that the
    // failed try sent no signal.
    Scrivi(prog, "txtPass", "lista");
    Premi(prog, "cmdOk");
    EXPECT_EQ(messaggi.prendi(), QStringList(msgWrongPassword));
    ASSERT_TRUE(Aperta(prog));
    // Typed into the same prompt, so a refusal must leave it ready for another try.
    Scrivi(prog, "txtPass", "Lista");
    Premi(prog, "cmdOk");
    EXPECT_FALSE(Aperta(prog));
    EXPECT_FALSE(custode.Impostata(PassUtenti));
    EXPECT_EQ(segnali, QStringList({"Anagrafica0", "Voce2:0", "Anagrafica1"}));
    EXPECT_TRUE(messaggi.prendi().isEmpty());
}

TEST_F(SenzaPrincipale, UnaRimozioneNonScrittaSiDiceELaPasswordResta)
{
    // Set before the archive is removed, since this write has to succeed.
    ASSERT_TRUE(custode.Imposta(PassDiagnostica, "Diag"));
    ASSERT_TRUE(QFile::remove(cartella.percorso("Archivi/Anagrafico.orv")));
    QPointer<QWidget> prog = ApriPassProg(flusso, PassDiagnostica, true);
    ASSERT_TRUE(Aperta(prog));
    Scrivi(prog, "txtPass", "Diag");
    Premi(prog, "cmdOk");
    const QStringList testi = messaggi.prendi();
    ASSERT_EQ(testi.size(), 1);
    EXPECT_FALSE(testi[0].isEmpty());
    EXPECT_TRUE(custode.Impostata(PassDiagnostica));
    // No Voce signal between the two: the entry keeps its state because the password was not
    // removed. The menu still comes back.
    EXPECT_EQ(segnali, QStringList({"Anagrafica0", "Anagrafica1"}));
}

} // namespace
