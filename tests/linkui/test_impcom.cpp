// Port selection: scan, first run, connection test, confirm and cancel.
#include "support/programma/principale.h"
#include "support/trascina.h"

#include "app/globali.h"
#include "lang/messaggi.h"
#include "link/ui/frmimpcom.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace ztr::test {
namespace {

// Drives the port window through its own buttons, inside a main window whose COM3 and COM4
// normally lead to simulators. The tests start the program with a stored port, where 0 means a
// first run that cannot be cancelled and 4 a change that can. They then wait for the port scan,
// click, and check the stored setting, the global port number and the link. Control names count
// from 0, so Com2 stands for COM3 and is stored as 3.
QRadioButton *Com(frmImpCom *f, int i)
{
    return f->findChild<QRadioButton *>(QStringLiteral("Com%1").arg(i));
}

QAbstractButton *Pulsante(QWidget *f, const char *nome)
{
    return f->findChild<QAbstractButton *>(QString::fromLatin1(nome));
}

// Two interfaces, on COM3 and COM4; the other numbers lead nowhere.
class SceltaPorta : public ::testing::Test {
protected:
    // The simulators must be up first, because their device paths go into the settings the main
    // window starts from. It returns void because the ASSERT macros need that, and a failed one
    // ends this function only.
    void avvia(const QString &com, const QStringList &argomentiCom4 = {})
    {
        sim4 = std::make_unique<Simulatore>(argomentiCom4);
        ASSERT_TRUE(sim3.avviato() && sim4->avviato());
        p = std::make_unique<Principale>(QStringList{QStringLiteral("COM=") + com,
                                                     QStringLiteral("COM3=") + sim3.dispositivo(),
                                                     QStringLiteral("COM4=") + sim4->dispositivo()});
        ASSERT_TRUE(p->errore.isEmpty()) << p->errore.toStdString();
    }
    // Gives the port window only once its scan is over, since the ports are not enabled before
    // that. Null means that the window is not there or that the wait ran out.
    frmImpCom *finestra()
    {
        auto *f = qobject_cast<frmImpCom *>(p->w->Figlia(MDIForm1::Figlie::ImpCom));
        if (f && !AttendiFinche([f] { return f->Pronta(); }))
            return nullptr;
        return f;
    }
    // Members are destroyed in reverse order, so the main window goes before the simulators it is
    // connected to.
    Simulatore sim3;
    std::unique_ptr<Simulatore> sim4;
    std::unique_ptr<Principale> p;
};

TEST_F(SceltaPorta, PrimoAvvioPreselezionaLaPrimaPortaENonSiAnnulla)
{
    avvia(QStringLiteral("0"));
    MDIForm1 &w = *p->w;
    frmImpCom *f = finestra();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(w.MenuPrincipaliAbilitati());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Index 2 is COM3 and index 3 is COM4: both can be opened, and the lower one is
        // preselected.
        EXPECT_EQ(Com(f, i)->isEnabled(), i == 2 || i == 3);
        EXPECT_EQ(Com(f, i)->isChecked(), i == 2);
    }
    EXPECT_EQ(Com(f, 2)->text(), QStringLiteral("COM3"));
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("lblDispositivo3"))->text(), sim4->dispositivo());
    EXPECT_FALSE(Pulsante(f, "cmdAnnulla")->isEnabled());

    // Neither the close control of the window nor that of the main window works.
    QMdiSubWindow *sub = f->Sotto();
    EXPECT_FALSE(sub->close());
    EXPECT_FALSE(w.close());
    ASSERT_TRUE(w.Figlia(MDIForm1::Figlie::ImpCom));

    // A drag on the title bar leaves the window where it is.
    const QPoint prima = sub->pos();
    TrascinaTitolo(sub, QPoint(60, 40));
    EXPECT_EQ(sub->pos(), prima);

    Pulsante(f, "cmdOk")->click();
    EXPECT_EQ(p->impostazione(QStringLiteral("COM")), QStringLiteral("3"));
    EXPECT_EQ(PortaCom, 3);
    EXPECT_TRUE(w.MenuPrincipaliAbilitati());
    EXPECT_FALSE(w.Aperta(MDIForm1::Figlie::ImpCom));
    EXPECT_TRUE(sim3.attendi(QStringLiteral("IC")));
    EXPECT_EQ(StatoInterfaccia, 0);
    EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_V.bmp"));
    // Aperta is false at once, but the window object itself goes later, so its disappearance has
    // to be waited for.
    EXPECT_TRUE(AttendiFinche([&] { return !w.Figlia(MDIForm1::Figlie::ImpCom); }));
    EXPECT_TRUE(p->operatore.testi.isEmpty()) << p->operatore.testi.join('|').toStdString();
}

TEST_F(SceltaPorta, SenzaPorteNonSiConfermaNeSiProva)
{
    // Nothing can be opened: COM3 and COM4 lead nowhere as well.
    p = std::make_unique<Principale>(QStringList{QStringLiteral("COM=0")});
    // avvia is not called in this test, so sim4 stays null and no device path reaches the
    // settings.
    frmImpCom *f = finestra();
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Com(f, i)->isEnabled()) << i;
        EXPECT_FALSE(Com(f, i)->isChecked()) << i;
    }
    Pulsante(f, "cmdOk")->click();
    Pulsante(f, "cmdProva")->click();
    // One message from each button, in the order of the clicks.
    EXPECT_EQ(p->operatore.prendi(), QStringList({msgChooseComPort, msgChooseComPort}));
    EXPECT_TRUE(p->w->Figlia(MDIForm1::Figlie::ImpCom));
    EXPECT_TRUE(p->w->Aperta(MDIForm1::Figlie::ImpCom));
    EXPECT_EQ(p->impostazione(QStringLiteral("COM")), QStringLiteral("0"));
    EXPECT_FALSE(p->w->MenuPrincipaliAbilitati());
}

TEST_F(SceltaPorta, ProvaConnessione)
{
    // COM4 exists but its interface is switched off.
    avvia(QStringLiteral("0"), {QStringLiteral("--silent")});
    frmImpCom *f = finestra();
    ASSERT_NE(f, nullptr);
    Pulsante(f, "cmdProva")->click();
    // prendi also empties the list, so the check after the second click sees only the second
    // answer.
    EXPECT_EQ(p->operatore.prendi(), QStringList{msgOkConnectionCarriedOut});
    Com(f, 3)->click();
    Pulsante(f, "cmdProva")->click();
    EXPECT_EQ(p->operatore.prendi(), QStringList{msgCannotConnectInterface});
    // The test leaves the choice open.
    EXPECT_TRUE(p->w->Figlia(MDIForm1::Figlie::ImpCom));
    EXPECT_EQ(p->impostazione(QStringLiteral("COM")), QStringLiteral("0"));
}

TEST_F(SceltaPorta, AnnullareUnCambioRiapreLaPortaDiPrima)
{
    avvia(QStringLiteral("4"));
    MDIForm1 &w = *p->w;
    ASSERT_TRUE(sim4->attendi(QStringLiteral("IC")));
    ASSERT_EQ(StatoInterfaccia, 0);

    w.mnuImpCom_Click();
    // Opening the window from the menu has to release the port and stop the periodic checks;
    // cancelling below brings both back.
    EXPECT_FALSE(w.Link().PortaAperta());
    EXPECT_FALSE(w.Link().ControlliAttivi());
    frmImpCom *f = finestra();
    ASSERT_NE(f, nullptr);
    // Chosen again while open: still the one window.
    w.mnuImpCom_Click();
    EXPECT_EQ(w.Figlia(MDIForm1::Figlie::ImpCom), f);
    EXPECT_TRUE(Pulsante(f, "cmdAnnulla")->isEnabled());
    EXPECT_TRUE(Com(f, 3)->isChecked());
    EXPECT_FALSE(Com(f, 2)->isChecked());

    Pulsante(f, "cmdAnnulla")->click();
    EXPECT_TRUE(sim4->attendi(QStringLiteral("IC")));
    // The link may give the device without its directory, so only the end of the path is compared.
    EXPECT_TRUE(sim4->dispositivo().endsWith(w.Link().Dispositivo()));
    EXPECT_EQ(StatoInterfaccia, 0);
    EXPECT_TRUE(w.Link().ControlliAttivi());
    EXPECT_FALSE(w.Aperta(MDIForm1::Figlie::ImpCom));
    EXPECT_EQ(p->impostazione(QStringLiteral("COM")), QStringLiteral("4"));
    EXPECT_TRUE(AttendiFinche([&] { return !w.Figlia(MDIForm1::Figlie::ImpCom); }));

    // The close control of a change also cancels it.
    w.mnuImpCom_Click();
    f = finestra();
    ASSERT_NE(f, nullptr);
    // A different port is picked before closing, so that PortaCom staying at 4 shows the pick was
    // dropped.
    Com(f, 2)->click();
    EXPECT_TRUE(f->Sotto()->close());
    EXPECT_TRUE(sim4->attendi(QStringLiteral("IC")));
    EXPECT_EQ(PortaCom, 4);
    EXPECT_FALSE(w.Aperta(MDIForm1::Figlie::ImpCom));
    EXPECT_TRUE(p->operatore.testi.isEmpty()) << p->operatore.testi.join('|').toStdString();
}

} // namespace
} // namespace ztr::test
