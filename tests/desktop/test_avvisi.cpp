// The desktop's notices: each outage told once, in the status bar's words,
// told again only after it ended; the tray's picture and tooltip follow.
#include "app/avvisi.h"
#include "lang/messaggi.h"

#include <gtest/gtest.h>

using namespace ztr;

TEST(Avvisi, UnaVoltaPerGuasto)
{
    CaricaMessaggi(2);
    Avvisi a;
    a.Stato(0);
    EXPECT_EQ(a.NonRisponde(), QStringLiteral("multiprotocol interface not on line"));
    EXPECT_EQ(a.NonRisponde(), QString());   // every later check of the same silence
    a.Stato(1);
    EXPECT_EQ(a.NonRisponde(), QString());
    a.Stato(0);                               // back on line: the next silence is news
    EXPECT_EQ(a.NonRisponde(), QStringLiteral("multiprotocol interface not on line"));

    EXPECT_EQ(a.PortaPerduta(), QStringLiteral("The configured serial port is not available"));
    a.Stato(2);
    EXPECT_EQ(a.PortaPerduta(), QString());
    a.Stato(1);                               // reopened
    EXPECT_EQ(a.PortaPerduta(), QStringLiteral("The configured serial port is not available"));

    EXPECT_EQ(a.RegistrazioneGuasta(), QStringLiteral("The received events cannot be stored."));
    a.EventiSospesi(3);
    EXPECT_EQ(a.RegistrazioneGuasta(), QString());
    a.EventiSospesi(0);                       // all stored
    EXPECT_EQ(a.RegistrazioneGuasta(), QStringLiteral("The received events cannot be stored."));
}

TEST(Avvisi, FiguraESuggerimentoSeguonoLoStato)
{
    CaricaMessaggi(1);
    Avvisi a;
    a.Stato(0);
    EXPECT_EQ(a.Immagine(), QStringLiteral("Immagini/Led_V.bmp"));
    EXPECT_EQ(a.Suggerimento(), QStringLiteral("Interfaccia Multiprotocollo\nInterfaccia multiprotocollo in linea"));
    a.Stato(1);
    EXPECT_EQ(a.Immagine(), QStringLiteral("Immagini/Led_R.bmp"));
    a.PortaPerduta();
    EXPECT_EQ(a.Immagine(), QStringLiteral("Immagini/Led_R.bmp"));
    EXPECT_TRUE(a.Suggerimento().endsWith(QLatin1String("Porta seriale configurata non disponibile")));
    a.Stato(0);
    a.EventiSospesi(4);
    EXPECT_EQ(a.Immagine(), QStringLiteral("Immagini/Attenzione.bmp"));
    EXPECT_TRUE(a.Suggerimento().endsWith(QLatin1String("\nEventi in attesa: 4"))) << a.Suggerimento().toStdString();
    a.EventiSospesi(0);
    EXPECT_EQ(a.Immagine(), QStringLiteral("Immagini/Led_V.bmp"));
}

// The forwarder in the tooltip: the destinations not reached by their names
// in the language shown, and the events not yet forwarded; nothing when all
// is well.
TEST(Avvisi, IlSuggerimentoDiceLeDestinazioniNonRaggiunteEGliEventiDaInoltrare)
{
    CaricaMessaggi(2);
    Avvisi a;
    a.Stato(0);
    const QString quiete = a.Suggerimento();
    a.Inoltro({"postgresql", "mqtt"}, 12);
    EXPECT_EQ(a.Suggerimento(), quiete + "\nNot reachable: Central database (PostgreSQL), Live feed (MQTT)"
                                         "\nEvents not yet forwarded: 12");
    CaricaMessaggi(4);
    EXPECT_TRUE(a.Suggerimento().endsWith("\nNicht erreichbar: Zentrale Datenbank (PostgreSQL), Live-Meldungen (MQTT)"
                                          "\nNoch nicht weitergeleitete Ereignisse: 12"))
        << a.Suggerimento().toStdString();
    a.Inoltro({}, 0);
    CaricaMessaggi(2);
    EXPECT_EQ(a.Suggerimento(), quiete);
    a.Inoltro({}, 3);
    EXPECT_EQ(a.Suggerimento(), quiete + "\nEvents not yet forwarded: 3");
}
