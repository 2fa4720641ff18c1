// The "&IC" exchange against the interface played on a pseudo-terminal.
#include "link/configurazione.h"
#include "link/portaseriale.h"
#include "link/rilevamento.h"

#include "interfaccia_finta.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ztr::ConfigInt;
using ztr::PortaSeriale;
using ztr::RisultatoConfig;
using ztr::test::AttendiFinche;
using ztr::test::InterfacciaFinta;

const QByteArray kBanner = "VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -\r\n";
const QByteArray kConfig = "WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1\r\n";
const QByteArray kVersione = "VERSION:103\r\n";
// Differs from kBanner in the last character before the line end, "_" for "-", so a comparison of
// just the beginning would accept it.
const QByteArray kBannerErrato = "VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO _\r\n";

struct Scenario
{
    const char *nome;
    // Answers to successive queries: in the second scenario the first query gets the wrong banner
    // and the next one the good answer. An empty list means silence.
    QVector<QByteArray> risposte;
    QString nomeAtteso;
    QString versioneAttesa;
    // How many queries the exchange is expected to send; it gives up after three.
    int interrogazioni;
    bool risposta = true;   // the interface answered
};

class Scambio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(porta.Apri(finta.Dispositivo())) << porta.UltimoErrore().toStdString();
        porta.ImpostaSoglia(1);
        // Connected for the whole test, so bytes of the answer that leak out as signals during an
        // exchange are caught in ricevuti.
        QObject::connect(&porta, &PortaSeriale::Carattere, [this](char c) { ricevuti += c; });
    }

    // Notifications come back after the exchange: an event line is delivered.
    void RicezioneRipresa()
    {
        // The exchange must leave notifications on even if it found them off: InputVecchioScartato
        // sets the threshold to 0 before it and still expects 1 here.
        EXPECT_EQ(porta.Soglia(), 1);
        ricevuti.clear();
        finta.Invia("R/A-000012345X.\r\n");
        // Compares just the end, because the line feed left over from the version line can be
        // delivered ahead of the event line.
        EXPECT_TRUE(AttendiFinche([&] { return ricevuti.endsWith("R/A-000012345X.\r\n"); }))
            << ricevuti.toStdString();
    }

    InterfacciaFinta finta;
    PortaSeriale porta;
    QByteArray ricevuti;
};

TEST_F(Scambio, Scenari)
{
    // Once the banner is right there is no further query, whatever follows: the banner alone gives
    // the name "-1" after one query. A nameless line gives an empty Nome but Risposta true, so an
    // empty name by itself does not mean that the interface was silent. Without the version line,
    // or without the line feed before it, the version is "--".
    const Scenario scenari[] = {
        {"good answer", {kBanner + kConfig + kVersione}, "WIEGAND 26 BIT", "103", 1},
        {"wrong banner, then good", {kBannerErrato, kBanner + kConfig + kVersione},
         "WIEGAND 26 BIT", "103", 2},
        {"banner wrong in one character three times", {kBannerErrato}, "", "", 3, false},
        {"no answer", {}, "", "", 3, false},
        {"empty configuration line", {kBanner + "\r\n" + kVersione}, "-1", "", 1},
        {"no version line", {kBanner + kConfig}, "WIEGAND 26 BIT", "--", 1},
        {"configuration line without line feed", {kBanner + kConfig.chopped(1)},
         "WIEGAND 26 BIT", "--", 1},
        {"banner only", {kBanner}, "-1", "", 1},
        // The interface answered, even if the line names no protocol.
        {"configuration line without a name", {kBanner + "CH:ABCD ENABLE\r\n" + kVersione}, "",
         "103", 1},
        {"only the site mark", {kBanner + "SITO +CH CH:AB\r\n" + kVersione}, "", "103", 1},
    };
    for (const Scenario &s : scenari) {
        SCOPED_TRACE(s.nome);
        finta.ImpostaRisposte(s.risposte);
        ricevuti.clear();
        const RisultatoConfig r = ConfigInt(porta);
        EXPECT_TRUE(ricevuti.isEmpty()) << "delivered during the exchange";
        EXPECT_EQ(r.Nome, s.nomeAtteso);
        EXPECT_EQ(r.Risposta, s.risposta);
        EXPECT_EQ(r.Versione, s.versioneAttesa);
        EXPECT_EQ(finta.Interrogazioni(), s.interrogazioni);
        if (s.nomeAtteso == QLatin1String("WIEGAND 26 BIT")) {
            EXPECT_EQ(r.Canali, "ABCD");
            EXPECT_EQ(r.Sito, 1);
            EXPECT_EQ(r.InfoCanale, 1);
            EXPECT_EQ(r.J1, "0N");
        }
        if (!r.Risposta) {
            // A failed exchange gives back an untouched default result, with nothing kept from the
            // wrong banners.
            EXPECT_EQ(r, RisultatoConfig{});
        }
        RicezioneRipresa();
    }
}

TEST_F(Scambio, InputVecchioScartato)
{
    finta.ImpostaRisposte({kBanner + kConfig + kVersione});
    porta.ImpostaSoglia(0);
    finta.Invia("R/A-0000");
    // Reading one byte proves that the old input has arrived. The "/A-0000" left behind must be
    // thrown away before the query; taken as the start of the banner it would spoil the first
    // attempt, and the count below would not be 1.
    ASSERT_EQ(porta.LeggiCarattere(5000), 'R'); // the rest is waiting
    const RisultatoConfig r = ConfigInt(porta);
    EXPECT_EQ(r.Nome, "WIEGAND 26 BIT");
    EXPECT_EQ(finta.Interrogazioni(), 1);
    RicezioneRipresa();
}

TEST_F(Scambio, DaUnGestoreDiCarattere)
{
    // A 128 from the interface starts an identification inside the handler.
    finta.ImpostaRisposte({kBanner + kConfig + kVersione});
    RisultatoConfig r;
    int profondita = 0, massima = 0;
    QByteArray riga;
    QObject::connect(&porta, &PortaSeriale::Carattere, [&](char c) {
        massima = std::max(massima, ++profondita);
        // Plain char may be signed, and then 0x80 would be -128 and never equal 128; the cast
        // makes the comparison work either way. The exchange runs inside the handler and reads its
        // answer directly, so none of it may reach riga as nested signals.
        if (static_cast<unsigned char>(c) == 128)
            r = ConfigInt(porta);
        else
            riga += c;
        --profondita;
    });
    finta.Invia("R/A-\x80");
    // The name is filled when ConfigInt returns in the handler, which makes it the sign that the
    // exchange is over.
    ASSERT_TRUE(AttendiFinche([&] { return !r.Nome.isEmpty(); }));
    EXPECT_EQ(r.Nome, "WIEGAND 26 BIT");
    EXPECT_EQ(porta.Soglia(), 1);
    finta.Invia("000012345X.\r\n");
    ASSERT_TRUE(AttendiFinche([&] { return riga.endsWith("\r\n"); }));
    // The line feed that follows the version line arrives as a character.
    EXPECT_EQ(riga, "R/A-\n000012345X.\r\n");
    EXPECT_EQ(massima, 1);
}

TEST_F(Scambio, PortaChiusa)
{
    porta.Chiudi();
    porta.ImpostaSoglia(0);
    // With the port closed the exchange ends with the default result and no query reaches the
    // interface.
    EXPECT_EQ(ConfigInt(porta), RisultatoConfig{});
    EXPECT_EQ(finta.Interrogazioni(), 0);
}

TEST_F(Scambio, PerdutaDuranteLoScambio)
{
    QSignalSpy perduta(&porta, &PortaSeriale::Perduta);
    finta.ImpostaRisposte({});
    // Unplugged before the exchange, which therefore has to notice the loss itself and end without
    // an answer.
    finta.Stacca();
    EXPECT_EQ(ConfigInt(porta), RisultatoConfig{});
    EXPECT_TRUE(AttendiFinche([&] { return perduta.count() == 1; }));
    EXPECT_FALSE(porta.Aperta());
}

struct CasoProva
{
    const char *nome;
    QVector<QByteArray> risposte;
    bool atteso;
    // A failed probe sends four queries, one more than the exchange above.
    int interrogazioni;
};

TEST(ProvaInterfaccia, Casi)
{
    // The probe is satisfied by "VELMOR" without the rest of the banner or a line end. "VEL" is
    // too short and leads to a second query, while "VELMOX" has the length but fails on its sixth
    // character.
    const CasoProva casi[] = {
        {"only the first six characters", {"VELMOR"}, true, 1},
        {"whole banner", {kBanner + kConfig + kVersione}, true, 1},
        {"short answer, then good", {"VEL", "VELMOR"}, true, 2},
        {"wrong sixth character", {"VELMOX ELETTRONICA"}, false, 4},
        {"no answer", {}, false, 4},
    };
    for (const CasoProva &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new fake for each row, because the probe is given a path and opens the device itself;
        // the query count also starts from zero.
        InterfacciaFinta finta;
        finta.ImpostaRisposte(c.risposte);
        EXPECT_EQ(ztr::ProvaInterfaccia(finta.Dispositivo()), c.atteso);
        EXPECT_EQ(finta.Interrogazioni(), c.interrogazioni);
    }
}

} // namespace
