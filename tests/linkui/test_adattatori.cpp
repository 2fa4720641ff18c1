// A USB adapter that goes and comes back, and a user without access to it.
#include "support/programma/principale.h"

#include "app/globali.h"
#include "app/impostazioni.h"
#include "lang/messaggi.h"
#include "link/dispositivi.h"
#include "link/ui/frmimpcom.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace ztr::test {
namespace {

enum class Assenza { AllAvvio, Staccato };

class DispositivoTornato : public ::testing::TestWithParam<Assenza> {};

TEST_P(DispositivoTornato, SiRiapreESiIdentificaDaSolo)
{
    QTemporaryDir cartella;
    const QString adattatore = cartella.filePath(QStringLiteral("ttyUSB0"));
    auto prima = std::make_unique<Simulatore>(QStringList{QStringLiteral("--link"), adattatore});
    ASSERT_TRUE(prima->avviato());
    if (GetParam() == Assenza::AllAvvio)
        prima.reset();   // its link goes with it
    Principale p({QStringLiteral("COM1=") + adattatore, QStringLiteral("CHECK=1")});
    MDIForm1 &w = *p.w;
    if (GetParam() == Assenza::AllAvvio) {
        EXPECT_EQ(p.operatore.prendi(), QStringList{msgSerialPortAlreadyOpen});
    } else {
        ASSERT_TRUE(prima->attendi(QStringLiteral("IC")));
        ASSERT_EQ(StatoInterfaccia, 0);
        prima.reset();   // pulled out
        ASSERT_TRUE(AttendiFinche([] { return StatoInterfaccia == 2; }));
        EXPECT_EQ(p.operatore.prendi(), QStringList{msgConfiguredSerialPortNot});
    }
    EXPECT_EQ(w.StatoMostrato(), msgConfiguredSerialPortNot.toUpper());

    // Plugged in again: the same path leads to an interface.
    Simulatore dopo({QStringLiteral("--link"), adattatore});
    ASSERT_TRUE(dopo.avviato());
    ASSERT_TRUE(dopo.attendi(QStringLiteral("IC"), 15000));
    ASSERT_TRUE(AttendiFinche([] { return StatoInterfaccia == 0; }));
    EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceLine.toUpper());
    EXPECT_TRUE(w.Link().ControlliAttivi());
    QString ultimoCodice;
    QObject::connect(&w.Link(), &Collegamento::CodiceRicevuto, &w,
                     [&](const EventoDecodificato &e) { ultimoCodice = e.codice; });
    dopo.comando(QStringLiteral("R A 12345 X ."));
    EXPECT_TRUE(AttendiFinche([&] { return ultimoCodice == QLatin1String("12345"); }));
    EXPECT_TRUE(p.operatore.testi.isEmpty()) << p.operatore.testi.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, DispositivoTornato, ::testing::Values(Assenza::AllAvvio, Assenza::Staccato),
                         [](const auto &i) { return i.param == Assenza::AllAvvio ? "AllAvvio" : "Staccato"; });

// The port window maps a COM number whose device is gone to another one;
// the number can be chosen at once, the line is stored by OK and read back,
// and CANCEL leaves the settings as they were.
TEST(Adattatore, LaFinestraDellaPortaAssociaUnNumeroAUnDispositivo)
{
    Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    Principale p({QStringLiteral("COM=2")});
    MDIForm1 &w = *p.w;
    p.operatore.prendi();
    const QString com5Prima = p.impostazione(QStringLiteral("COM5"));
    const auto apri = [&w] {
        w.mnuImpCom_Click();
        auto *f = qobject_cast<frmImpCom *>(w.Figlia(MDIForm1::Figlie::ImpCom));
        EXPECT_TRUE(f && AttendiFinche([f] { return f->Pronta(); }));
        return f;
    };

    frmImpCom *f = apri();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Associa(5, sim.dispositivo()));
    f->findChild<QAbstractButton *>(QStringLiteral("cmdAnnulla"))->click();
    EXPECT_EQ(p.impostazione(QStringLiteral("COM5")), com5Prima);
    EXPECT_NE(DispositivoCom(5), sim.dispositivo());
    p.operatore.prendi();   // what reopening the old port said

    f = apri();
    ASSERT_NE(f, nullptr);
    auto *com5 = f->findChild<QRadioButton *>(QStringLiteral("Com4"));
    auto *lbl5 = f->findChild<QLabel *>(QStringLiteral("lblDispositivo4"));
    EXPECT_FALSE(com5->isEnabled());
    EXPECT_FALSE(lbl5->isEnabled());
    ASSERT_TRUE(f->Associa(5, sim.dispositivo()));
    EXPECT_EQ(lbl5->text(), sim.dispositivo());
    EXPECT_TRUE(com5->isEnabled());
    EXPECT_TRUE(lbl5->isEnabled());
    EXPECT_EQ(p.impostazione(QStringLiteral("COM5")), com5Prima);   // not before OK

    // A path that would not stay one line is refused.
    EXPECT_FALSE(f->Associa(6, QStringLiteral("/dev/x\r\nCOM=1")));
    EXPECT_EQ(p.operatore.prendi(), QStringList{msgChooseComPort});

    com5->click();
    f->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_EQ(p.impostazione(QStringLiteral("COM5")), sim.dispositivo());
    EXPECT_EQ(DispositivoCom(5), sim.dispositivo());
    EXPECT_EQ(p.impostazione(QStringLiteral("COM6")), QStringLiteral("/dev/ztr-nessuna-porta-6"));
    EXPECT_TRUE(sim.attendi(QStringLiteral("IC")));
    EXPECT_TRUE(AttendiFinche([] { return StatoInterfaccia == 0; }));
}

TEST(Adattatore, SenzaAccessoSiDiceQualeGruppoServe)
{
    const struct passwd *nessuno = ::getpwnam("nobody");
    const struct group *dialout = ::getgrnam("dialout");
    if (!nessuno || !dialout || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a device away";
    // A device of another user and of the group dialout, closed to others.
    QTemporaryDir cartella;
    const QString dispositivo = cartella.filePath(QStringLiteral("ttyUSB7"));
    QFile(dispositivo).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(dispositivo).constData(), nessuno->pw_uid, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dispositivo).constData(), 0660), 0);

    Principale p({QStringLiteral("COM1=") + dispositivo});
    EXPECT_EQ(p.operatore.prendi(),
              QStringList{msgNoAccessSerialDevice.arg(dispositivo, QStringLiteral("dialout"), UtenteCorrente())});
    EXPECT_EQ(StatoInterfaccia, 2);
}

} // namespace
} // namespace ztr::test
