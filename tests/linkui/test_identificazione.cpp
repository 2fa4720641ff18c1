// Identification when the main window opens its port.
#include "support/programma/principale.h"

#include "app/globali.h"
#include "lang/messaggi.h"

#include <gtest/gtest.h>

namespace ztr::test {
namespace {

// Opens the main window on a simulated interface once per row and checks what the operator is
// shown and what is stored, first with the simulator's default banner and then with an altered
// one. A row gives the simulator's arguments and the expected lamp; inLinea selects which of the
// two sets of expectations in the test body applies.
struct CasoBanner {
    const char *nome;
    QStringList argomenti;
    const char *lampada;
    bool inLinea;
};

class Identificazione : public ::testing::TestWithParam<CasoBanner> {};

TEST_P(Identificazione, LampadaStatoEProtocollo)
{
    const CasoBanner &c = GetParam();
    Simulatore sim(c.argomenti);
    ASSERT_TRUE(sim.avviato());
    // PRTC starts at 0, so the 3 expected after a good identification must have been written by
    // it, and the 0 expected after a refusal shows that no protocol was stored.
    Principale p({QStringLiteral("COM1=") + sim.dispositivo(), QStringLiteral("PRTC=0")});
    ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
    MDIForm1 &w = *p.w;

    EXPECT_EQ(w.Immagine(6), QString::fromLatin1(c.lampada));
    if (c.inLinea) {
        EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceLine.toUpper());
        EXPECT_EQ(StatoInterfaccia, 0);
        EXPECT_TRUE(w.Link().ControlliAttivi());
        EXPECT_EQ(w.Link().MinutiAlControllo(), 60);
        // WIEGAND 26 BIT SITO +CH is protocol 3.
        EXPECT_EQ(Protocollo, 3);
        EXPECT_EQ(p.impostazione(QStringLiteral("PRTC")), QStringLiteral("3"));
        EXPECT_TRUE(p.operatore.testi.isEmpty()) << p.operatore.testi.join('|').toStdString();
    } else {
        EXPECT_EQ(w.StatoMostrato(), msgMultiprotocolInterfaceNotLine.toUpper());
        EXPECT_EQ(StatoInterfaccia, 1);
        EXPECT_FALSE(w.Link().ControlliAttivi());
        EXPECT_EQ(p.impostazione(QStringLiteral("PRTC")), QStringLiteral("0"));
        // The whole list is compared: three refusals must still give a single message box.
        EXPECT_EQ(p.operatore.testi, QStringList{msgMultiprotocolInterfaceNotCorrectly});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Banner, Identificazione,
    ::testing::Values(
        CasoBanner{"Esatto", {}, "Immagini/Led_V.bmp", true},
        // One character differs: refused three times.
        CasoBanner{"UnCarattereDiverso",
                   {QStringLiteral("--banner"),
                    QStringLiteral("VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO +")},
                   "Immagini/Led_R.bmp", false}),
    [](const auto &i) { return std::string(i.param.nome); });

} // namespace
} // namespace ztr::test
