// USB serial adapters: their stable names, the COM mapping, access and the
// watch for a device that comes back.
#include "app/impostazioni.h"
#include "link/dispositivi.h"
#include "link/rilevamento.h"

#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace ztr;

namespace {

constexpr char kAdattatore[] = "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";

TEST(Dispositivi, LaCorrispondenzaComUsaIlNomeStabileERestaLeggibile)
{
    test::CartellaTemp cartella;
    cartella.impostazioni({"COM=3", "LINGUA=2"});
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    QTemporaryDir byId;
    const QString stabile = byId.filePath(QLatin1String(kAdattatore));
    ASSERT_TRUE(QFile::link(sim.dispositivo(), stabile));

    EXPECT_EQ(PercorsoStabile(sim.dispositivo(), byId.path()), stabile);
    EXPECT_EQ(PercorsoStabile(stabile, byId.path()), stabile);
    EXPECT_EQ(PercorsoStabile(QStringLiteral("/dev/null"), byId.path()), QStringLiteral("/dev/null"));

    QString errore;
    ASSERT_TRUE(AssociaCom(3, sim.dispositivo(), &errore, byId.path())) << errore.toStdString();
    ASSERT_TRUE(AssociaCom(5, QStringLiteral("/dev/ttyACM0"), &errore, byId.path()));
    ASSERT_TRUE(AssociaCom(3, sim.dispositivo(), &errore, byId.path()));   // again: one line
    const QByteArray file = test::Contenuto(PercorsoImpostazioni());
    EXPECT_EQ(file.count("COM3="), 1);
    EXPECT_TRUE(file.contains(("COM3=" + stabile + "\r\n").toLocal8Bit()));
    EXPECT_TRUE(file.contains("COM=3\r\n"));
    EXPECT_EQ(DispositivoCom(3), stabile);
    EXPECT_EQ(DispositivoCom(5), QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(PortaDisponibile(DispositivoCom(3)));

    for (const auto &[n, d] : {std::pair{0, QStringLiteral("/dev/ttyUSB0")}, {9, QStringLiteral("/dev/ttyUSB0")},
                               {2, QString()}, {2, QStringLiteral("/dev/x\r\nCOM=7")}, {2, QStringLiteral("/dev/a=b")}}) {
        EXPECT_FALSE(AssociaCom(n, d, &errore, byId.path())) << n << " " << d.toStdString();
    }
    EXPECT_EQ(LeggiImpostazione(QStringLiteral("COM")), QStringLiteral("3"));
    EXPECT_EQ(DispositivoCom(2), QStringLiteral("/dev/ttyS1"));
}

TEST(Dispositivi, GruppoDaAggiungerePerUnDispositivoSenzaAccesso)
{
    QTemporaryDir d;
    struct Caso {
        const char *nome;
        int modo;
        bool altroProprietario;
        bool atteso;
    } casi[] = {
        {"group read-write, another owner, not our group", 0660, true, true},
        {"open to everybody", 0666, true, false},
        {"owner only", 0600, true, false},
        {"ours", 0660, false, false},
    };
    const struct passwd *nessuno = ::getpwnam("nobody");
    const struct group *dialout = ::getgrnam("dialout");
    if (!nessuno || !dialout || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString f = d.filePath(QString::fromLatin1(c.nome));
        QFile(f).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), c.altroProprietario ? nessuno->pw_uid : ::geteuid(),
                          dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), mode_t(c.modo)), 0);
        EXPECT_EQ(GruppoMancante(f), c.atteso ? QStringLiteral("dialout") : QString());
    }
    EXPECT_EQ(GruppoMancante(d.filePath(QStringLiteral("assente"))), QString());
}

TEST(Dispositivi, UnDispositivoTornatoVieneSegnalatoUnaVolta)
{
    QTemporaryDir d;
    const QString link = d.filePath(QStringLiteral("ttyUSB0"));
    test::Simulatore sim({QStringLiteral("--link"), link});
    ASSERT_TRUE(sim.avviato());
    ASSERT_TRUE(QFile::remove(link));   // the adapter is pulled out

    AttesaDispositivo attesa;
    QSignalSpy tornato(&attesa, &AttesaDispositivo::Tornato);
    attesa.Attendi(link, 50);
    EXPECT_FALSE(tornato.wait(400));
    EXPECT_TRUE(attesa.Attiva());

    ASSERT_TRUE(QFile::link(sim.dispositivo(), link));   // and plugged in again
    ASSERT_TRUE(tornato.wait(10000));
    EXPECT_EQ(tornato.at(0).at(0).toString(), link);
    EXPECT_FALSE(attesa.Attiva());
    EXPECT_FALSE(tornato.wait(300));
}

} // namespace
