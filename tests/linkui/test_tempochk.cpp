// Check settings: input rules of the minutes and what is stored.
#include "support/programma/principale.h"

#include "app/avvio.h"
#include "app/globali.h"
#include "lang/messaggi.h"
#include "link/ui/frmtempochk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace ztr::test {
namespace {

// The main window without its load: enough to hold the window.
class Tempochk : public ::testing::Test {
protected:
    // Opens the window with the given minutes already stored. The settings must be prepared before
    // the main window is made, and w holds a window only after Finestra(), which is why its use
    // comes last. The spy is attached after opening, so it counts signals from the operator's
    // actions on.
    void apri(int minuti)
    {
        QStringList righe = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"),
                             QStringLiteral("CHECK=") + QString::number(minuti)};
        ASSERT_TRUE(p.Prepara(righe));
        p.Finestra();
        QApplication::setActiveWindow(w.get());
        w->mnuImpContZtr_Click();
        f = qobject_cast<frmTempochk *>(w->Figlia(MDIForm1::Figlie::Tempochk));
        ASSERT_NE(f, nullptr);
        spia = std::make_unique<QSignalSpy>(f, &frmTempochk::ModificaMin);
        txt = f->findChild<QLineEdit *>(QStringLiteral("txtMinuti"));
        chk = f->findChild<QCheckBox *>(QStringLiteral("chkAutomatico"));
    }
    // Types key by key, because typed text goes through the field's input rules, while setText
    // would bypass a validator.
    void digita(const QString &testo)
    {
        txt->clear();
        QTest::keyClicks(txt, testo);
    }
    // Reads the minutes back from the settings file, not from memory. The text after "CHECK=" is
    // cut at the first carriage return: "CHECK=45\r\n" gives "45".
    QString check() const
    {
        return dir.leggi(QStringLiteral("Impost.stp")).section(QStringLiteral("CHECK="), 1).section('\r', 0, 0);
    }
    void ok() { f->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click(); }

    // Must stay the first member, since dir, operatore and w below are references into it.
    Principale p{{}, Principale::Cartella};
    CartellaProgramma &dir = *p.dir;
    RispostaMessaggi &operatore = p.operatore;
    std::unique_ptr<MDIForm1> &w = p.w;
    // Turns null when the window is deleted after closing, which the tests check.
    QPointer<frmTempochk> f;
    std::unique_ptr<QSignalSpy> spia;
    QLineEdit *txt = nullptr;
    QCheckBox *chk = nullptr;
};

TEST_F(Tempochk, CaricamentoDalleImpostazioni)
{
    apri(45);
    EXPECT_TRUE(chk->isChecked());
    EXPECT_EQ(txt->text(), QStringLiteral("45"));
    // The cursor stands after the second digit of "45".
    EXPECT_EQ(txt->cursorPosition(), 2);
    EXPECT_EQ(txt->toolTip(), msgMinutesMustBetween1);
    EXPECT_TRUE(txt->isEnabled());
    EXPECT_TRUE(w->Aperta(MDIForm1::Figlie::Tempochk));
    // This click clears the box, which must grey the field and both of its labels.
    chk->click();
    EXPECT_FALSE(txt->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel *>(QStringLiteral("lblCheck"))->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel *>(QStringLiteral("lblMinuti"))->isEnabled());
}

struct CasoMinuti {
    const char *nome;
    int iniziale;
    bool spunta;            // state of the box when confirming
    const char *digitato;   // nullptr: the text is left as loaded
    const char *mostrato;
    std::optional<int> esito;   // ModificaMin; none: the window stays open
};

// Adds the parameter to a fixture that already derives from Test; TestWithParam would bring in
// Test a second time.
class RegoleMinuti : public Tempochk, public ::testing::WithParamInterface<CasoMinuti> {};

TEST_P(RegoleMinuti, TestoEConferma)
{
    const CasoMinuti &c = GetParam();
    apri(c.iniziale);
    // A click toggles the box, so it is made only when the loaded state differs from the wanted
    // one.
    if (chk->isChecked() != c.spunta)
        chk->click();
    if (c.digitato)
        digita(QString::fromLatin1(c.digitato));
    EXPECT_EQ(txt->text(), QString::fromLatin1(c.mostrato));
    ok();
    if (c.esito) {
        ASSERT_EQ(spia->count(), 1);
        EXPECT_EQ(spia->at(0).at(0).value<int16_t>(), *c.esito);
        EXPECT_EQ(check(), QString::number(*c.esito));
        EXPECT_EQ(MinutiControllo, *c.esito);
        EXPECT_EQ(w->Link().MinutiAlControllo(), *c.esito);
        EXPECT_FALSE(w->Aperta(MDIForm1::Figlie::Tempochk));
        // The window is marked closed before its object is deleted, hence the wait.
        EXPECT_TRUE(AttendiFinche([&] { return f.isNull(); }));
        EXPECT_TRUE(operatore.testi.isEmpty());
    } else {
        EXPECT_EQ(operatore.prendi(), QStringList{msgMinutesMustBetween1});
        EXPECT_EQ(spia->count(), 0);
        // After a refusal the file and the global must both still hold the initial value.
        EXPECT_EQ(check(), QString::number(c.iniziale));
        EXPECT_EQ(MinutiControllo, c.iniziale);
        EXPECT_TRUE(w->Aperta(MDIForm1::Figlie::Tempochk));
        EXPECT_FALSE(f.isNull());
    }
}

// The rows separate what is shown from what is stored. Typing 2000 shows and stores 1440, and 1a2b
// loses its letters and becomes 12. 0007 stays on screen as typed but is stored as 7. With the box
// cleared, 30 stays visible while 0 is stored. An empty field or a 0 with the box ticked is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, RegoleMinuti,
    ::testing::Values(CasoMinuti{"OltreIlMassimo", 60, true, "2000", "1440", 1440},
                      CasoMinuti{"SoloCifre", 60, true, "1a2b", "12", 12},
                      CasoMinuti{"ZeriIniziali", 60, true, "0007", "0007", 7},
                      CasoMinuti{"NonSpuntato", 30, false, nullptr, "30", 0},
                      CasoMinuti{"SpuntatoVuoto", 0, true, nullptr, "", std::nullopt},
                      CasoMinuti{"SpuntatoZero", 10, true, "0", "0", std::nullopt}),
    [](const auto &i) { return std::string(i.param.nome); });

TEST_F(Tempochk, EscAnnullaSenzaCambiare)
{
    apri(30);
    digita(QStringLiteral("5"));
    QTest::keyClick(txt, Qt::Key_Escape);
    ASSERT_EQ(spia->count(), 1);
    // -1 is the signal's value for a cancel, so the typed 5 must reach neither the file nor the
    // global.
    EXPECT_EQ(spia->at(0).at(0).value<int16_t>(), -1);
    EXPECT_EQ(check(), QStringLiteral("30"));
    EXPECT_EQ(MinutiControllo, 30);
    EXPECT_FALSE(w->Aperta(MDIForm1::Figlie::Tempochk));
}

} // namespace
} // namespace ztr::test
