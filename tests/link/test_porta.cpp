/*
 * Drives PortaSeriale against a fake interface that sends bytes to it and can be unplugged. Bytes
 * leave the port in two ways: as Carattere signals from the event loop when the threshold is 1, or
 * through direct reads with LeggiCarattere while notifications are held back. The tests fix the
 * rules for switching between the two, above all that no handler is entered again while it runs.
 * Signals need the event loop, so the tests wait with AttendiFinche for what must come and call
 * processEvents before checking that nothing came. The remaining tests cover RTS, a lost device
 * and a failed opening.
 */
#include "link/portaseriale.h"
#include "link/rilevamento.h"

#include "interfaccia_finta.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using ztr::PortaSeriale;
using ztr::test::AttendiFinche;
using ztr::test::InterfacciaFinta;

TEST(PortaSeriale, ConsegnaUnCarattereAllaVolta)
{
    InterfacciaFinta finta;
    PortaSeriale porta;
    ASSERT_TRUE(porta.Apri(finta.Dispositivo())) << porta.UltimoErrore().toStdString();
    porta.ImpostaSoglia(1);

    QByteArray ricevuti;
    // profondita counts the handler calls now in progress and massima keeps the highest value, so
    // a final 1 proves that no character was delivered inside the handling of another.
    int profondita = 0, massima = 0;
    bool sogliaZeroRispettata = true;
    int dopoZero = -1;
    QObject::connect(&porta, &PortaSeriale::Carattere, [&](char c) {
        massima = std::max(massima, ++profondita);
        if (dopoZero >= 0 && ricevuti.size() > dopoZero && porta.Soglia() == 0)
            sogliaZeroRispettata = false;
        ricevuti += c;
        if (c == '\n') {
            // As after an event line: stop, handle, resume later.
            porta.ImpostaSoglia(0);
            dopoZero = int(ricevuti.size());
            // A zero timer fires once control is back in the event loop, so the threshold returns
            // to 1 after this handler has ended, not within it.
            QTimer::singleShot(0, &porta, [&] {
                dopoZero = -1;
                porta.ImpostaSoglia(1);
            });
        } else if (c == '#') {
            // A nested event loop (a message box) while the rest is arriving.
            finta.Invia("678");
            // This loop handles the port's events for 100 ms while the handler is still active. A
            // character delivered from it would raise massima to 2.
            QEventLoop ciclo;
            QTimer::singleShot(100, &ciclo, &QEventLoop::quit);
            ciclo.exec();
        } else if (c == '*') {
            // Off and on again inside the handler: nothing nested.
            porta.ImpostaSoglia(0);
            porta.ImpostaSoglia(1);
        }
        --profondita;
    });
    finta.Invia("R/A-000012345X.\r\n#*\n345");
    // "678" is sent while the handler of "#" runs, behind the "*\n345" sent earlier, so it must
    // come last even though the nested loop gave it time to arrive.
    const QByteArray flusso("R/A-000012345X.\r\n#*\n345678");
    ASSERT_TRUE(AttendiFinche([&] { return ricevuti.size() == flusso.size(); }))
        << ricevuti.toStdString();
    EXPECT_EQ(ricevuti, flusso);
    EXPECT_EQ(massima, 1);
    EXPECT_TRUE(sogliaZeroRispettata);
}

TEST(PortaSeriale, SogliaZeroTrattieneICaratteri)
{
    InterfacciaFinta finta;
    PortaSeriale porta;
    ASSERT_TRUE(porta.Apri(finta.Dispositivo()));
    QByteArray ricevuti;
    QObject::connect(&porta, &PortaSeriale::Carattere, [&](char c) { ricevuti += c; });

    finta.Invia("XYZ");
    // The direct read takes one byte and leaves "YZ" in the port, where they must stay without a
    // signal until the threshold is raised.
    EXPECT_EQ(porta.LeggiCarattere(5000), 'X');
    QCoreApplication::processEvents();
    EXPECT_TRUE(ricevuti.isEmpty());

    // Raising the threshold must not emit at once, since the caller may itself be a handler. The
    // waiting bytes come from the event loop later.
    porta.ImpostaSoglia(1);
    EXPECT_TRUE(ricevuti.isEmpty()) << "delivered inside ImpostaSoglia";
    ASSERT_TRUE(AttendiFinche([&] { return ricevuti.size() == 2; }));
    EXPECT_EQ(ricevuti, "YZ");
}

TEST(PortaSeriale, LetturaSvuotaEByte)
{
    InterfacciaFinta finta;
    PortaSeriale porta;
    ASSERT_TRUE(porta.Apri(finta.Dispositivo()));
    EXPECT_EQ(porta.LeggiCarattere(20), -1);

    finta.Invia("ABC");
    // Reading "A" first shows that the data has begun to arrive; emptying the port before that
    // would leave nothing to discard.
    ASSERT_EQ(porta.LeggiCarattere(5000), 'A');
    porta.Svuota();
    EXPECT_EQ(porta.LeggiCarattere(50), -1);

    finta.Invia("\x80");
    // Bytes come back as 0 to 255, so 0x80 is 128 and not a negative number, and -1 stays free to
    // mean that nothing was read.
    EXPECT_EQ(porta.LeggiCarattere(5000), 128);
    // Built with an explicit length, because a zero byte in a plain C string would end it and
    // nothing would be sent.
    finta.Invia(QByteArray(1, '\0'));
    EXPECT_EQ(porta.LeggiCarattere(5000), 0);
}

TEST(PortaSeriale, RtsSuPseudoTerminale)
{
    InterfacciaFinta finta;
    PortaSeriale porta;
    QSignalSpy perduta(&porta, &PortaSeriale::Perduta);
    // RTS is set before opening to check that the port remembers the wanted state. A
    // pseudo-terminal has no modem lines, so setting them is refused; that must neither change the
    // remembered state nor count as an error or a lost port.
    porta.ImpostaRTS(true);
    EXPECT_TRUE(porta.RTS());
    ASSERT_TRUE(porta.Apri(finta.Dispositivo()));
    EXPECT_TRUE(porta.RTS());
    porta.ImpostaRTS(false);
    EXPECT_FALSE(porta.RTS());
    porta.ImpostaRTS(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(porta.RTS());
    EXPECT_TRUE(porta.Aperta());
    EXPECT_TRUE(porta.UltimoErrore().isEmpty()) << porta.UltimoErrore().toStdString();
    EXPECT_EQ(perduta.count(), 0);

    // The port still works after the refused ioctl.
    finta.Invia("K");
    EXPECT_EQ(porta.LeggiCarattere(5000), 'K');

    porta.Chiudi();
    // A change made while closed must survive the next opening too.
    porta.ImpostaRTS(false);
    EXPECT_FALSE(porta.RTS());
    ASSERT_TRUE(porta.Apri(finta.Dispositivo()));
    EXPECT_FALSE(porta.RTS());
}

TEST(PortaSeriale, PortaPerduta)
{
    InterfacciaFinta finta;
    PortaSeriale porta;
    QSignalSpy perduta(&porta, &PortaSeriale::Perduta);
    ASSERT_TRUE(porta.Apri(finta.Dispositivo()));
    porta.ImpostaSoglia(1);
    finta.Stacca();
    ASSERT_TRUE(AttendiFinche([&] { return perduta.count() > 0; }));
    EXPECT_EQ(perduta.count(), 1);
    EXPECT_FALSE(porta.Aperta());
    // A lost port answers at once in the same way as a closed one: -1 for a read, false for a
    // write, and no second Perduta.
    EXPECT_EQ(porta.LeggiCarattere(5000), -1);
    EXPECT_FALSE(porta.Scrivi("&IC"));
    QCoreApplication::processEvents();
    EXPECT_EQ(perduta.count(), 1);
}

TEST(PortaSeriale, PerdutaDuranteUnaLettura)
{
    auto finta = std::make_unique<InterfacciaFinta>();
    PortaSeriale porta;
    QSignalSpy perduta(&porta, &PortaSeriale::Perduta);
    ASSERT_TRUE(porta.Apri(finta->Dispositivo()));
    // The main thread is blocked in the read, so the unplugging has to come from another thread;
    // its pause lets the read begin first.
    std::thread stacca([&] {
        QThread::msleep(100);
        finta->Stacca();
    });
    // The read ends at the hang-up, not at its own (far) deadline.
    const QDeadlineTimer scadenza(60000);
    EXPECT_EQ(porta.LeggiCarattere(scadenza), -1);
    EXPECT_FALSE(scadenza.hasExpired());
    stacca.join();
    EXPECT_FALSE(porta.Aperta());
    // The signal may come after the read has returned, so it is awaited instead of checked at
    // once.
    ASSERT_TRUE(AttendiFinche([&] { return perduta.count() > 0; }));
}

TEST(PortaSeriale, AperturaFallita)
{
    PortaSeriale porta;
    EXPECT_FALSE(porta.Apri(QStringLiteral("/dev/ztr-nessuna-porta")));
    EXPECT_FALSE(porta.Aperta());
    EXPECT_FALSE(porta.UltimoErrore().isEmpty());
    EXPECT_EQ(porta.LeggiCarattere(10), -1);
    EXPECT_FALSE(porta.Scrivi("&IC"));

    EXPECT_FALSE(ztr::PortaDisponibile(QStringLiteral("/dev/ztr-nessuna-porta")));
    EXPECT_FALSE(ztr::ProvaInterfaccia(QStringLiteral("/dev/ztr-nessuna-porta")));
    InterfacciaFinta finta;
    EXPECT_TRUE(ztr::PortaDisponibile(finta.Dispositivo()));
}

} // namespace
