// The link object over the interface played on a pseudo-terminal: its
// state, its signals, the check countdown and its guard, a lost port.
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "link/collegamento.h"
#include "link/portaseriale.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "util/orologio.h"

#include "interfaccia_finta.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::AttendiFinche;

const QByteArray kRisposta = "VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -\r\n"
                             "WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1\r\nVERSION:103\r\n";

// The order of the members matters at the end: the spy goes first, then the link, then the
// interface on which the link has its port, and the folder with the archives last.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 12345 is the only code in the register, which is why the first test finds one stored
        // event out of two. A fatal failure inside the helper only leaves the helper, so the macro
        // is needed to stop SetUp.
        ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"),
            dir.percorso("Archivi/Anagrafico.orv"), dir.password(), {{"12345", "", "", ""}}));
        link.ImpostaContesto(dir.contesto());
        QString errore;
        ASSERT_TRUE(link.ApriAnagrafica(&errore)) << errore.toStdString();
        ASSERT_TRUE(link.ApriArchivioGiorno(&errore)) << errore.toStdString();
        finta.ImpostaRisposte({kRisposta});
        ASSERT_TRUE(link.ApriPorta(finta.Dispositivo()));
    }
    test::CartellaTemp dir;
    test::InterfacciaFinta finta;
    Collegamento link;
    QSignalSpy stati{&link, &Collegamento::StatoCambiato};
};

TEST_F(LinkTest, IdentificazioneRicezioneERichiestaDiIdentificarsi)
{
    QSignalSpy protocolli(&link, &Collegamento::ProtocolloLetto);
    QSignalSpy codici(&link, &Collegamento::CodiceRicevuto);
    QSignalSpy richieste(&link, &Collegamento::IdentificazioneRichiesta);
    link.ImpostaMinutiControllo(5);
    ASSERT_TRUE(link.Identifica().Risposta);
    EXPECT_EQ(link.Stato(), Collegamento::InLinea);
    // The spy has listened since before the port was opened in SetUp, so a count of 1 also means
    // that opening it signalled no change of state.
    ASSERT_EQ(stati.count(), 1);
    EXPECT_EQ(stati.at(0).at(0).value<int16_t>(), Collegamento::InLinea);
    ASSERT_EQ(protocolli.count(), 1);
    EXPECT_EQ(protocolli.at(0).at(0).value<int16_t>(), 3);
    EXPECT_TRUE(link.ControlliAttivi());
    EXPECT_EQ(link.MinutiAlControllo(), 5);

    // A registered and an unregistered code: both published, one stored.
    finta.Invia("R/A-000012345X..\r\nK/B-000000999.D.\r\n");
    ASSERT_TRUE(AttendiFinche([&] { return codici.count() == 2; }));
    // The nine digits 000012345 come out without their leading zeros.
    EXPECT_EQ(codici.at(0).at(0).value<EventoDecodificato>().codice, "12345");
    EXPECT_EQ(codici.at(1).at(0).value<EventoDecodificato>().tipo, "DKS");
    Archivio giorno;
    ASSERT_TRUE(giorno.Apri(link.PercorsoGiorno(), dir.password()));
    Recordset eventi;
    ASSERT_TRUE(eventi.Apri(giorno, sql::EventiPerDataOra, Recordset::Snapshot));
    EXPECT_EQ(eventi.NumeroRecord(), 1);

    finta.Invia(QByteArray(1, char(128)));
    ASSERT_TRUE(AttendiFinche([&] { return richieste.count() == 1; }));
}

TEST_F(LinkTest, ConteggioDelControlloESilenzio)
{
    QSignalSpy silenzi(&link, &Collegamento::NonRisponde);
    link.ImpostaMinutiControllo(2);
    ASSERT_TRUE(link.Identifica().Risposta);
    const int prima = finta.Interrogazioni();
    // With an interval of 2 the first beat only brings the count to 1; the second makes the query
    // and starts the count again.
    link.BattitoControllo();
    EXPECT_EQ(finta.Interrogazioni(), prima);   // one minute left
    EXPECT_EQ(link.MinutiAlControllo(), 1);
    link.BattitoControllo();
    EXPECT_EQ(finta.Interrogazioni(), prima + 1);
    EXPECT_EQ(silenzi.count(), 0);
    EXPECT_TRUE(link.ControlliAttivi());

    // With no answers ready the interface keeps silent, and two more beats are needed to come to
    // the next query.
    finta.ImpostaRisposte({});
    link.BattitoControllo();
    link.BattitoControllo();
    EXPECT_EQ(silenzi.count(), 1);
    EXPECT_FALSE(link.ControlliAttivi());
    EXPECT_EQ(link.Stato(), Collegamento::InLinea);   // the notice decides

    // No checks at all with an interval of 0.
    link.ImpostaMinutiControllo(0);
    const int dopo = finta.Interrogazioni();
    for (int i = 0; i < 3; ++i)
        link.BattitoControllo();
    EXPECT_EQ(finta.Interrogazioni(), dopo);
}

TEST_F(LinkTest, LaGuardiaSospendeIControlliERiprendeSoloInLinea)
{
    ASSERT_TRUE(link.Identifica().Risposta);
    const struct {
        int16_t stato;
        bool riprende;
    } casi[] = {{Collegamento::InLinea, true}, {Collegamento::NonInLinea, false},
                {Collegamento::PortaNonDisponibile, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.stato);
        // The checks are started again for each case, because the one before may have left them
        // stopped.
        link.AvviaControlli();
        {
            Collegamento::ControlliSospesi sospesi(link);
            EXPECT_FALSE(link.ControlliAttivi());
            // The state is set while the guard lives, because its destructor decides at the end of
            // the block: only InLinea starts the checks again.
            link.ImpostaStato(c.stato);
        }
        EXPECT_EQ(link.ControlliAttivi(), c.riprende);
    }
}

TEST_F(LinkTest, PortaPerduta)
{
    QSignalSpy perdite(&link, &Collegamento::PortaPerduta);
    ASSERT_TRUE(link.Identifica().Risposta);
    finta.Stacca();
    ASSERT_TRUE(AttendiFinche([&] { return perdite.count() == 1; }));
    EXPECT_EQ(link.Stato(), Collegamento::PortaNonDisponibile);
    EXPECT_FALSE(link.PortaAperta());
    EXPECT_FALSE(link.ControlliAttivi());
    EXPECT_FALSE(link.Identifica().Risposta);
}

// The folder of a LinkTest on /dev/shm when there is one: a disk's sync time
// under load, not what LinkInMemoria measures, stays out of its figures.
struct CartellaInMemoria {
    // The member is initialised before the body, so it holds the old TMPDIR and not the one set
    // here.
    CartellaInMemoria() : prima(qgetenv("TMPDIR"))
    {
        if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
            qputenv("TMPDIR", "/dev/shm");
    }
    void Ripristina() const
    {
        if (prima.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", prima);
    }
    QByteArray prima;
};

// Bases are built in the order listed: CartellaInMemoria sets TMPDIR before LinkTest creates its
// folder, and the constructor body puts the variable back once that is done.
class LinkInMemoria : private CartellaInMemoria, public LinkTest {
protected:
    LinkInMemoria() { Ripristina(); }
};

// Lines come in while the thread that holds the link is kept for 5 s by one
// of its slots: each is stored meanwhile, with the time it was sent.
TEST_F(LinkInMemoria, RigheRegistrateAlLoroArrivoConIlFiloPrincipaleOccupato)
{
    // The reception's clock: one second of it per 10 ms since the start.
    QElapsedTimer t0;
    t0.start();
    // Starting from midnight of today, 4000 ms of the test become 400 s, or 00:06:40, so the whole
    // run stays within one day and one daily archive.
    const QDateTime base(QDate::currentDate(), QTime(0, 0));
    ImpostaOrologio([base, t0] { return base.addSecs(t0.elapsed() / 10); });
    link.Sincronizza();
    std::vector<qint64> inviate;
    QStringList ore;
    bool finito = false;
    QTimer::singleShot(0, &link, [&] {
        std::thread mittente([&] {
            for (int i = 0; i < 16; ++i) {
                // Sixteen lines at 250 ms take about 4 s, inside the 5 s for which the slot holds
                // the thread.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                // The vector is written by the sender alone and read after the join, so it needs
                // no lock.
                inviate.push_back(t0.elapsed());
                finta.Invia("R/A-000012345X..\r\n");
            }
        });
        const QDeadlineTimer fine(5000);
        // The loop runs no events, so nothing that depends on this thread's event loop can store a
        // line.
        while (!fine.hasExpired()) {
        }
        mittente.join();
        // Still inside the slot: what is in the archive was stored without it.
        Archivio giorno;
        Recordset eventi;
        if (giorno.Apri(PercorsoGiorno(dir.contesto(), base.toString("dd-MM-yyyy")), dir.password())
            && eventi.Apri(giorno, sql::EventiPerDataOraProg, Recordset::Snapshot))
            for (; !eventi.FineSet(); eventi.VaiAlSuccessivo())
                ore << eventi.Campo("Ora");
        finito = true;
    });
    ASSERT_TRUE(AttendiFinche([&] { return finito; }, 20000));
    ImpostaOrologio({});
    ASSERT_EQ(ore.size(), int(inviate.size()));
    for (int i = 0; i < ore.size(); ++i) {
        // Back to milliseconds on the scale of t0: 00:06:40 is 400 s and gives 4000.
        const qint64 registrata = qint64(QTime(0, 0).secsTo(QTime::fromString(ore[i], "HH:mm:ss"))) * 10;
        // The stored time has whole seconds, each worth 10 ms, so it may lie up to 10 below the
        // sending: 255 ms gives 25 s, hence 250. The upper bound allows 100 ms, far less than the
        // 5 s of waiting.
        EXPECT_GE(registrata, inviate[size_t(i)] - 10) << i;
        EXPECT_LE(registrata, inviate[size_t(i)] + 100) << i;
    }
}

// Needs neither archives nor an interface, so it does without the LinkTest fixture.
TEST(Link, PortaCheNonSiApre)
{
    Collegamento link;
    QSignalSpy stati(&link, &Collegamento::StatoCambiato);
    EXPECT_FALSE(link.ApriPorta(QStringLiteral("/dev/ztr-nessuna-porta")));
    EXPECT_EQ(link.Stato(), Collegamento::PortaNonDisponibile);
    EXPECT_EQ(stati.count(), 1);
}

} // namespace
} // namespace ztr
