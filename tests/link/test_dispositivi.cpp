// USB serial adapters: their stable names, the COM mapping, access and the
// watch for a device that comes back.
#include "link/collegamento.h"
#include "link/dispositivi.h"
#include "link/rilevamento.h"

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
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    // This directory stands in for the system's directory of stable names, so the result does not
    // depend on the adapters plugged into the machine.
    QTemporaryDir byId;
    const QString stabile = byId.filePath(QLatin1String(kAdattatore));
    ASSERT_TRUE(QFile::link(sim.dispositivo(), stabile));

    // A device with a link in the directory becomes that link, a path that is already the link
    // stays as it is, and a device without a link keeps its own path.
    EXPECT_EQ(PercorsoStabile(sim.dispositivo(), byId.path()), stabile);
    EXPECT_EQ(PercorsoStabile(stabile, byId.path()), stabile);
    EXPECT_EQ(PercorsoStabile(QStringLiteral("/dev/null"), byId.path()), QStringLiteral("/dev/null"));

    QString errore;
    const QString riga = RigaCom(3, sim.dispositivo(), &errore, byId.path());
    EXPECT_EQ(riga, "COM3=" + stabile) << errore.toStdString();
    // The first five characters are "COM3=", which holds for port numbers of one digit; the rest
    // must be a path that can be opened.
    EXPECT_TRUE(PortaDisponibile(riga.mid(5)));
    EXPECT_EQ(RigaCom(8, QStringLiteral(" /dev/ttyACM0 "), &errore, byId.path()), "COM8=/dev/ttyACM0");

    // Numbers just outside the accepted 3 and 8 are tried with 0 and 9. The device texts refused
    // are the empty one, one with a line break, which would put a second line into the mapping,
    // and one with "=", the separator of the line.
    for (const auto &[n, d] : {std::pair{0, QStringLiteral("/dev/ttyUSB0")}, {9, QStringLiteral("/dev/ttyUSB0")},
                               {2, QString()}, {2, QStringLiteral("/dev/x\r\nCOM=7")}, {2, QStringLiteral("/dev/a=b")}}) {
        // Cleared for each row, so that a message left by the row before cannot pass for a new
        // one.
        errore.clear();
        EXPECT_EQ(RigaCom(n, d, &errore, byId.path()), QString()) << n << " " << d.toStdString();
        EXPECT_FALSE(errore.isEmpty());
    }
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
    // Giving a file to another owner takes root, so without it the first three rows could not be
    // set up.
    if (!nessuno || !dialout || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString f = d.filePath(QString::fromLatin1(c.nome));
        QFile(f).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), c.altroProprietario ? nessuno->pw_uid : ::geteuid(),
                          dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), mode_t(c.modo)), 0);
        // Root passes ordinary access checks, so the answer has to come from the file's owner,
        // group and mode. With mode 0660 and another owner the group would open the file; with
        // 0666 it is not needed, and with 0600 it would not help.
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
    // Removing the link leaves the simulator running, so the same device can be linked again
    // below.
    ASSERT_TRUE(QFile::remove(link));   // the adapter is pulled out

    AttesaDispositivo attesa;
    QSignalSpy tornato(&attesa, &AttesaDispositivo::Tornato);
    attesa.Attendi(link, 50);
    EXPECT_FALSE(tornato.wait(400));
    EXPECT_TRUE(attesa.Attiva());

    ASSERT_TRUE(QFile::link(sim.dispositivo(), link));   // and plugged in again
    ASSERT_TRUE(tornato.wait(10000));
    EXPECT_EQ(tornato.at(0).at(0).toString(), link);
    // The watch ends with its signal; the further wait shows that a device which stays present is
    // not reported again.
    EXPECT_FALSE(attesa.Attiva());
    EXPECT_FALSE(tornato.wait(300));
}

} // namespace

namespace {

TEST(Dispositivi, IlCollegamentoAttendeIlDispositivoFinoAUnaChiusuraVoluta)
{
    Collegamento link;
    // A failed opening already starts the wait for the device, with no earlier success needed.
    // Closing on purpose must end it, or the old port could come back after another was chosen.
    EXPECT_FALSE(link.ApriPorta(QStringLiteral("/dev/ztr-nessuna-porta")));
    EXPECT_TRUE(link.InAttesaDelDispositivo());
    link.ChiudiPorta();   // the operator chooses another port
    EXPECT_FALSE(link.InAttesaDelDispositivo());
}

} // namespace
