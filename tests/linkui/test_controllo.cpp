// Periodic check, driven tick by tick, and a port that is lost or missing.
#include "support/programma/principale.h"

#include "app/globali.h"
#include "help/ui/frmmessage.h"
#include "lang/messaggi.h"
#include "link/ui/frmimpcom.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <thread>
#include <gtest/gtest.h>

namespace ztr::test {
namespace {

frmMessage *Avviso(MDIForm1 &w)
{
    return qobject_cast<frmMessage *>(w.Figlia(MDIForm1::Figlie::Message));
}

// On line over the simulator, with one check a minute.
class Controllo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.avviato());
        p = std::make_unique<Principale>(
            QStringList{QStringLiteral("COM1=") + sim.dispositivo(), QStringLiteral("CHECK=1")});
        ASSERT_TRUE(p->errore.isEmpty());
        ASSERT_TRUE(sim.attendi(QStringLiteral("IC")));
        ASSERT_EQ(StatoInterfaccia, 0);
    }
    // Switches the interface off and lets a tick find it silent.
    void controlloSenzaRisposta()
    {
        sim.comando(QStringLiteral("silent on"));
        ASSERT_TRUE(sim.attendi(QStringLiteral("= silent")));
        p->w->tmrCheck_Timer();
        ASSERT_NE(Avviso(*p->w), nullptr);
    }
    Simulatore sim;
    std::unique_ptr<Principale> p;
};

TEST_F(Controllo, OgniTickInterrogaERiparte)
{
    MDIForm1 &w = *p->w;
    for (int i = 0; i < 2; ++i) {
        w.tmrCheck_Timer();
        EXPECT_TRUE(sim.attendi(QStringLiteral("IC"))) << i;
        EXPECT_TRUE(w.Link().ControlliAttivi());
        EXPECT_EQ(w.Link().MinutiAlControllo(), 1);
    }
    EXPECT_EQ(Avviso(w), nullptr);
    EXPECT_TRUE(p->operatore.testi.isEmpty());
}

TEST_F(Controllo, ConUnIntervalloDiDueMinutiInterrogaUnTickSuDue)
{
    MDIForm1 &w = *p->w;
    auto domande = [&] { return sim.righe().filter(QRegularExpression(QStringLiteral("^IC$"))).size(); };
    w.objTempochk_ModificaMin(2);
    const auto prima = domande();
    w.tmrCheck_Timer();
    // A query would have been answered before the marker.
    sim.comando(QStringLiteral("echo segno"));
    ASSERT_TRUE(sim.attendi(QStringLiteral("= echo segno")));
    EXPECT_EQ(domande(), prima);
    EXPECT_EQ(w.Link().MinutiAlControllo(), 1);
    w.tmrCheck_Timer();
    EXPECT_TRUE(sim.attendi(QStringLiteral("IC")));
    EXPECT_EQ(w.Link().MinutiAlControllo(), 2);
}

TEST_F(Controllo, SenzaRispostaAvvisoELampeggio)
{
    MDIForm1 &w = *p->w;
    controlloSenzaRisposta();
    EXPECT_TRUE(MessaggioAperto);
    EXPECT_TRUE(Timer(w, "tmrFlash")->isActive());
    EXPECT_FALSE(w.Link().ControlliAttivi());
    // Until the operator answers, the status bar still shows the last identification.
    EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_V.bmp"));
    EXPECT_EQ(StatoInterfaccia, 0);
    // A tick of the flash gives the notice the focus again.
    w.tmrFlash_Timer();
    EXPECT_EQ(w.Area()->activeSubWindow(), Avviso(w)->Sotto());
}

TEST_F(Controllo, IlCarattere128ChiudeLAvvisoERiprendeIControlli)
{
    MDIForm1 &w = *p->w;
    controlloSenzaRisposta();
    sim.comando(QStringLiteral("silent off"));
    sim.comando(QStringLiteral("char 128"));
    ASSERT_TRUE(AttendiFinche([] { return !MessaggioAperto; }));
    EXPECT_TRUE(sim.attendi(QStringLiteral("IC")));
    EXPECT_TRUE(AttendiFinche([&] { return !w.Figlia(MDIForm1::Figlie::Message); }));
    EXPECT_FALSE(Timer(w, "tmrFlash")->isActive());
    EXPECT_TRUE(w.Link().ControlliAttivi());
    EXPECT_FALSE(ChiusuraDaProgramma);
    EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_V.bmp"));
    EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceLine.toUpper());
    EXPECT_EQ(StatoInterfaccia, 0);
    // Checks go on.
    w.tmrCheck_Timer();
    EXPECT_TRUE(sim.attendi(QStringLiteral("IC")));
    EXPECT_TRUE(p->operatore.testi.isEmpty());
}

TEST_F(Controllo, LOperatoreChiudeLAvviso)
{
    MDIForm1 &w = *p->w;
    controlloSenzaRisposta();
    Avviso(w)->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(MessaggioAperto);
    EXPECT_FALSE(Timer(w, "tmrFlash")->isActive());
    EXPECT_FALSE(w.Link().ControlliAttivi());
    EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_R.bmp"));
    EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceNotLine.toUpper());
    EXPECT_EQ(StatoInterfaccia, 1);
    EXPECT_TRUE(AttendiFinche([&] { return !w.Figlia(MDIForm1::Figlie::Message); }));
    // Back on line when the interface announces itself.
    sim.comando(QStringLiteral("silent off"));
    sim.comando(QStringLiteral("char 0"));
    ASSERT_TRUE(AttendiFinche([] { return StatoInterfaccia == 0; }));
    EXPECT_TRUE(w.Link().ControlliAttivi());
    EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_V.bmp"));
}

TEST_F(Controllo, UnaPortaPersaConLAvvisoApertoRestaMostrataComeTale)
{
    MDIForm1 &w = *p->w;
    controlloSenzaRisposta();
    ASSERT_TRUE(sim.termina());
    ASSERT_TRUE(AttendiFinche([] { return StatoInterfaccia == 2; }));
    Avviso(w)->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(MessaggioAperto);
    EXPECT_EQ(StatoInterfaccia, 2);
    EXPECT_EQ(w.StatoMostrato(), msgConfiguredSerialPortNot.toUpper());
    EXPECT_EQ(p->operatore.prendi(), QStringList{msgConfiguredSerialPortNot});
}

// A port that is missing at the start, or lost while open or in the middle
// of a check: the program goes on, says so, and receives again once a port
// is chosen.
enum class Porta { Mancante, Persa, PersaDuranteUnControllo };

std::string NomePorta(Porta p)
{
    return p == Porta::Mancante ? "Mancante" : p == Porta::Persa ? "Persa" : "PersaDuranteUnControllo";
}

class PortaNonDisponibile : public ::testing::TestWithParam<Porta> {};

TEST_P(PortaNonDisponibile, SiSegnalaESiRiprendeConUnaNuovaPorta)
{
    // The first interface is reached through a link of its own: once it is
    // gone the link is gone too, even if another process is given the same
    // pseudo-terminal number meanwhile.
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString collegamento = cartella.filePath(QStringLiteral("com1"));
    auto prima = std::make_unique<Simulatore>(QStringList{QStringLiteral("--link"), collegamento});
    Simulatore nuova;
    ASSERT_TRUE(prima->avviato() && nuova.avviato());
    const Porta caso = GetParam();
    Principale p({QStringLiteral("COM1=")
                      + (caso == Porta::Mancante ? QStringLiteral("/dev/ztr-nessuna-porta") : collegamento),
                  QStringLiteral("COM2=") + nuova.dispositivo(), QStringLiteral("CHECK=1")});
    MDIForm1 &w = *p.w;
    if (caso == Porta::Mancante) {
        EXPECT_EQ(StatoInterfaccia, 2);
        EXPECT_EQ(p.operatore.prendi(), QStringList{msgSerialPortAlreadyOpen});
        EXPECT_EQ(w.Immagine(6), QStringLiteral("Immagini/Led_G.bmp"));
    } else {
        ASSERT_EQ(StatoInterfaccia, 0);
        if (caso == Porta::Persa) {
            prima.reset();
            QFile::remove(collegamento);
        } else {
            // The interface is silent, and goes away while the check waits for it.
            prima->comando(QStringLiteral("silent on"));
            ASSERT_TRUE(prima->attendi(QStringLiteral("= silent")));
            const qint64 pid = prima->processo().processId();
            std::thread stacca([pid] {
                QThread::msleep(300);
                ::kill(pid_t(pid), SIGKILL);
            });
            w.tmrCheck_Timer();
            stacca.join();
            // Killed, it could not take its link away.
            QFile::remove(collegamento);
        }
        ASSERT_TRUE(AttendiFinche([] { return StatoInterfaccia == 2; }));
        EXPECT_EQ(p.operatore.prendi(), QStringList{msgConfiguredSerialPortNot});
        EXPECT_FALSE(w.Link().PortaAperta());
        EXPECT_FALSE(w.Link().ControlliAttivi());
        EXPECT_EQ(Avviso(w), nullptr);
        EXPECT_FALSE(Timer(w, "tmrFlash")->isActive());
    }
    EXPECT_EQ(w.StatoMostrato(), msgConfiguredSerialPortNot.toUpper());
    EXPECT_TRUE(w.MenuPrincipaliAbilitati());

    w.mnuImpCom_Click();
    auto *f = qobject_cast<frmImpCom *>(w.Figlia(MDIForm1::Figlie::ImpCom));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(AttendiFinche([f] { return f->Pronta(); }));
    EXPECT_FALSE(f->findChild<QRadioButton *>(QStringLiteral("Com0"))->isEnabled());
    f->findChild<QRadioButton *>(QStringLiteral("Com1"))->click();
    f->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_TRUE(nuova.attendi(QStringLiteral("IC")));
    EXPECT_EQ(StatoInterfaccia, 0);
    EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceLine.toUpper());

    QString ultimoCodice;
    QObject::connect(&w.Link(), &Collegamento::CodiceRicevuto, &w,
                     [&](const EventoDecodificato &e) { ultimoCodice = e.codice; });
    nuova.comando(QStringLiteral("R A 12345 X ."));
    EXPECT_TRUE(AttendiFinche([&] { return ultimoCodice == QLatin1String("12345"); }));
    EXPECT_TRUE(p.operatore.testi.isEmpty()) << p.operatore.testi.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, PortaNonDisponibile,
                         ::testing::Values(Porta::Mancante, Porta::Persa, Porta::PersaDuranteUnControllo),
                         [](const auto &i) { return NomePorta(i.param); });

} // namespace
} // namespace ztr::test
