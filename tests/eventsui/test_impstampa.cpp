// Printer choice over a given printer list.
#include "supporto.h"

#include "app/globali.h"
#include "lang/messaggi.h"
#include "print/stampanti.h"
#include "print/ui/frmimpstampa.h"
#include "ui/frmstampaincorso.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ztr;
using ztr::test::ScenaEventi;
using ztr::test::Figlio;

namespace {

// Holds a printer list in force for the life of one object: the destructor passes a null list, so
// a test that returns early still leaves none of its own behind.
struct Stampanti {
    explicit Stampanti(const QStringList &elenco, const QString &predefinita = {})
    {
        test::ImpostaElencoStampanti(&elenco, predefinita);
    }
    ~Stampanti() { test::ImpostaElencoStampanti(nullptr); }
};

TEST(Stampanti, IndiceEdEsistenza)
{
    const QStringList due = {QStringLiteral("Ufficio"), QStringLiteral("PDF")};
    EXPECT_EQ(IndiceStampanteIn(due, QStringLiteral("PDF")), 1);
    // An unknown name gives the size of the list, one past the last valid index, while an empty
    // list gives -1. StampanteEsiste(2) below must therefore be false for that result.
    EXPECT_EQ(IndiceStampanteIn(due, QStringLiteral("Altra")), 2);
    EXPECT_EQ(IndiceStampanteIn({}, QStringLiteral("PDF")), -1);
    Stampanti s(due);
    EXPECT_TRUE(StampanteEsiste(1));
    EXPECT_FALSE(StampanteEsiste(2));
}

TEST(ImpStampa, SceltaSalvataNelleImpostazioni)
{
    ScenaEventi a;
    Stampanti s({QStringLiteral("Ufficio"), QStringLiteral("PDF")}, QStringLiteral("Ufficio"));
    // The saved choice differs from the default printer, so the index 1 expected in the combo box
    // proves that the dialog starts from the saved one.
    IndiceStampante = 1;
    StampanteCorrente = QStringLiteral("PDF");
    auto *f = new frmImpStampa(a.m->Amb());
    f->Apri();
    EXPECT_EQ(f->windowTitle(), msgSetPrinter);
    ASSERT_EQ(Figlio<QComboBox>(f, "cmbStampanti")->count(), 2);
    EXPECT_EQ(Figlio<QComboBox>(f, "cmbStampanti")->currentIndex(), 1);
    Figlio<QComboBox>(f, "cmbStampanti")->setCurrentIndex(0);
    f->cmdOk_Click();
    EXPECT_EQ(IndiceStampante, 0);
    EXPECT_EQ(StampanteCorrente, QStringLiteral("Ufficio"));
    EXPECT_TRUE(a.dir.leggi(QStringLiteral("Impost.stp")).contains(QStringLiteral("PRN=0")));
    EXPECT_TRUE(a.messaggi.testi.isEmpty());
    // This global outlives the test, so it is cleared for the tests that run after it.
    StampanteCorrente.clear();
}

TEST(ImpStampa, NessunaSceltaONessunaStampante)
{
    ScenaEventi a;
    {
        // PRN -1 with printers: nothing selected, OK off until a choice.
        Stampanti s({QStringLiteral("Ufficio")});
        IndiceStampante = -1;
        auto *f = new frmImpStampa(a.m->Amb());
        f->Apri();
        EXPECT_EQ(f->focusWidget(), Figlio<QComboBox>(f, "cmbStampanti"));
        EXPECT_EQ(Figlio<QComboBox>(f, "cmbStampanti")->currentIndex(), -1);
        EXPECT_FALSE(Figlio<QPushButton>(f, "cmdOk")->isEnabled());
        // Called directly, the handler runs even with the button disabled. It must itself leave
        // the index at -1 when nothing is selected.
        f->cmdOk_Click();
        EXPECT_EQ(IndiceStampante, -1);
        Figlio<QComboBox>(f, "cmbStampanti")->setCurrentIndex(0);
        EXPECT_TRUE(Figlio<QPushButton>(f, "cmdOk")->isEnabled());
        // The combo box now stands at 0, but cancelling must not carry that into the global.
        f->cmdAnnulla_Click();
        EXPECT_EQ(IndiceStampante, -1);
    }
    // The block above has closed, so its list is already withdrawn. An empty list still goes in as
    // a non-null pointer, unlike the null of the destructor.
    Stampanti nessuna({});
    auto *f = new frmImpStampa(a.m->Amb());
    f->Apri();
    EXPECT_EQ(a.messaggi.testi, QStringList{msgNoPrinterInstalled});
    EXPECT_FALSE(Figlio<QPushButton>(f, "cmdOk")->isEnabled());
    EXPECT_EQ(f->focusWidget(), Figlio<QPushButton>(f, "cmdAnnulla"));
    f->cmdAnnulla_Click();
    EXPECT_TRUE(a.dir.leggi(QStringLiteral("Impost.stp")).contains(QStringLiteral("PRN=-1")));
}

} // namespace

namespace {

TEST(AvvisoStampa, SopraIlChiamanteFinoAlTimer)
{
    ScenaEventi a;
    auto *chiamante = new frmImpStampa(a.m->Amb());
    chiamante->Apri();
    QTimer tmrStampa;
    // The QPointer turns null if the notice is deleted, so the wait at the end can accept either a
    // deleted or a hidden window.
    QPointer<frmStampaInCorso> avviso = frmStampaInCorso::MostraSopra(chiamante, tmrStampa);
    ASSERT_TRUE(avviso);
    EXPECT_TRUE(avviso->isVisible());
    EXPECT_EQ(avviso->windowTitle(), msgPrinting);
    EXPECT_EQ(Figlio<QLabel>(avviso, "lblStampa")->text(), msgPrinting.toUpper());
    EXPECT_TRUE(Figlio<QLabel>(avviso, "lblStampa")->font().bold());
    const QRect c = chiamante->Sotto()->geometry(), n = avviso->Sotto()->geometry();
    // Centred across, a third of the spare height down: a 600 by 400 caller at 0,0 and a 200 by
    // 100 notice give left 200, top 100. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(n.left(), c.left() + (c.width() - n.width()) / 2, 1);
    EXPECT_NEAR(n.top(), std::max(0, c.top() + (c.height() - n.height()) / 3), 1);
    EXPECT_TRUE(tmrStampa.isActive());
    EXPECT_EQ(tmrStampa.interval(), 3000);
    // Restarting at 0 ms makes the timer expire on the next pass of the event loop instead of
    // after three seconds.
    tmrStampa.start(0);
    EXPECT_TRUE(ztr::test::AttendiFinche([&] { return !avviso || avviso->isHidden(); }));
    EXPECT_FALSE(tmrStampa.isActive());
}

} // namespace
