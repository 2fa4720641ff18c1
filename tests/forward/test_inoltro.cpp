// The forwarder with a destination whose answers the test decides: order,
// the cursor moved only on acknowledgement, outages, days, restarts, and
// the archives left as reception needs them.
#include <gtest/gtest.h>
#include "supporto.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "forward/inoltro.h"
#include "forward/lettura.h"
#include "support/archivi_prova.h"
#include "support/attesa.h"
#include "support/cartella_temp.h"
#include "util/orologio.h"

#include <QFileInfo>
#include <QTest>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

using namespace ztr;
using namespace ztr::test;

namespace {

const QString Sito = QStringLiteral("nord");

struct Prova {
    CartellaTemp dir;
    Lontano lontano;
    Inoltratore inoltratore;

    void Avvia(int lotto = 3)
    {
        inoltratore.Avvia(dir.contesto(), Sito, {{QStringLiteral("finta"), Finta(&lontano)}}, lotto);
    }
    void Cursore(const QString &giorno, qint64 prog)
    {
        QString e;
        ASSERT_TRUE(ScriviCursore(FileCursore(dir.contesto(), "finta"), {giorno, prog}, &e));
    }
    Posizione CursoreScritto()
    {
        Posizione p;
        QString e;
        LeggiCursore(FileCursore(dir.contesto(), "finta"), &p, &e);
        return p;
    }
    StatoDestinazione Stato() { return inoltratore.Stati().value(0); }
    bool Ricevuti(int n) { return AttendiFinche([&] { return lontano.Ricevuti().size() >= n; }); }
};

} // namespace

TEST(Inoltro, InOrdineAttraversoIGiorniESenzaDoppioniDopoIlRiavvio)
{
    Prova p;
    Registra(p.dir.contesto(), "01-03-2024", 4);
    Registra(p.dir.contesto(), "03-03-2024", 2);
    p.Cursore("20240301", 1);
    p.Avvia();
    ASSERT_TRUE(p.Ricevuti(5));
    EXPECT_EQ(p.lontano.Ricevuti(), Ids(Sito, "20240301", 2, 4) + Ids(Sito, "20240303", 1, 2));
    ASSERT_TRUE(AttendiFinche([&] { return p.Stato().inAttesa == 0 && !p.Stato().ultimoInviato.isEmpty(); }));
    EXPECT_EQ(p.Stato().ultimoInviato, Sito + "/20240303/2");
    EXPECT_EQ(p.CursoreScritto(), (Posizione{"20240303", 2}));

    // A new day, and the events of a running day, while the forwarder runs.
    Registra(p.dir.contesto(), "04-03-2024", 2);
    p.inoltratore.Notifica();
    ASSERT_TRUE(p.Ricevuti(7));
    // Stopped and started again (the program restarted): only what is new.
    p.inoltratore.Ferma();
    Registra(p.dir.contesto(), "04-03-2024", 1);
    p.Avvia();
    ASSERT_TRUE(p.Ricevuti(8));
    QTest::qWait(300);
    EXPECT_EQ(p.lontano.Ricevuti(),
              Ids(Sito, "20240301", 2, 4) + Ids(Sito, "20240303", 1, 2) + Ids(Sito, "20240304", 1, 3));
}

TEST(Inoltro, DestinazioneGiuIEventiAspettanoEArrivanoQuandoTorna)
{
    Prova p;
    p.lontano.giu = true;
    Registra(p.dir.contesto(), "10-05-2024", 3);
    p.Cursore("20240510", 0);
    p.Avvia(2);
    ASSERT_TRUE(AttendiFinche([&] { return p.Stato().ultimoErrore == "down" && p.Stato().inAttesa == 3; }));
    EXPECT_FALSE(p.Stato().connessa);
    // Reception goes on storing meanwhile, across midnight.
    Registra(p.dir.contesto(), "10-05-2024", 2, 2000);
    Registra(p.dir.contesto(), "11-05-2024", 2);
    p.inoltratore.Notifica();
    ASSERT_TRUE(AttendiFinche([&] { return p.Stato().inAttesa == 7; }));
    EXPECT_EQ(p.CursoreScritto(), (Posizione{"20240510", 0}));
    EXPECT_TRUE(p.lontano.Ricevuti().isEmpty());

    p.lontano.giu = false;
    ASSERT_TRUE(AttendiFinche([&] { return p.lontano.Ricevuti().size() >= 7; }, 60000));
    EXPECT_EQ(p.lontano.Ricevuti(), Ids(Sito, "20240510", 1, 5) + Ids(Sito, "20240511", 1, 2));
    ASSERT_TRUE(AttendiFinche([&] { return p.Stato().inAttesa == 0 && p.Stato().ultimoErrore.isEmpty(); }));
}

TEST(Inoltro, IlCursoreSiMuoveSoloDopoLaConferma)
{
    // The far side takes the batch and never answers: stopping (as a crash
    // would) leaves the cursor where it was, and the same events come again.
    Prova p;
    Registra(p.dir.contesto(), "01-06-2024", 5);
    p.Cursore("20240601", 0);
    p.lontano.muto = true;
    p.Avvia(2);
    ASSERT_TRUE(AttendiFinche([&] { return p.lontano.lotti >= 1; }));
    QTest::qWait(200);
    EXPECT_EQ(p.lontano.lotti, 1) << "a second batch before the first was acknowledged";
    p.inoltratore.Ferma();
    EXPECT_EQ(p.CursoreScritto(), (Posizione{"20240601", 0}));
    p.lontano.muto = false;
    p.Avvia(2);
    ASSERT_TRUE(p.Ricevuti(5));
    EXPECT_EQ(p.lontano.Ricevuti(), Ids(Sito, "20240601", 1, 5));
}

TEST(Inoltro, SenzaCursoreSiParteDaOggiEUnCursoreGuastoEDetto)
{
    ImpostaOrologio([] { return QDateTime(QDate(2024, 7, 2), QTime(9, 0)); });
    {
        Prova p;
        Registra(p.dir.contesto(), "01-07-2024", 2);
        Registra(p.dir.contesto(), "02-07-2024", 2);
        p.Avvia();
        ASSERT_TRUE(p.Ricevuti(2));
        QTest::qWait(200);
        EXPECT_EQ(p.lontano.Ricevuti(), Ids(Sito, "20240702", 1, 2));
    }
    {
        Prova p;
        ASSERT_TRUE(ScriviFileAtomico(FileCursore(p.dir.contesto(), "finta"), "rubbish\n"));
        p.Avvia();
        ASSERT_TRUE(AttendiFinche([&] { return p.Stato().ultimoErrore.contains("not a cursor"); }));
    }
    ImpostaOrologio({});
}

// Reception stores late events into days the stream has left (an outage
// across midnight, the recovery file): they go out once each, also after a
// restart, and count as waiting; a day a week behind is done.
TEST(Inoltro, GliEventiTardiviDeiGiorniLasciatiPartonoUnaVolta)
{
    Prova p;
    const Contesto ctx = p.dir.contesto();
    // A cursor of the first line only, as written before days were looked back at.
    ASSERT_TRUE(ScriviFileAtomico(FileCursore(ctx, "finta"), "20240901 0\n"));
    Registra(ctx, "01-09-2024", 2);
    Registra(ctx, "03-09-2024", 2);
    p.Avvia();
    ASSERT_TRUE(p.Ricevuti(4));
    ASSERT_TRUE(AttendiFinche([&] { return p.CursoreScritto() == Posizione{"20240903", 2}; }));
    EXPECT_EQ(p.CursoreScritto().passati, (QMap<QString, qint64>{{"20240901", 2}, {"20240902", 0}}));

    // Into the day left and into a day between that had no archive, while
    // the destination is down: waiting, then sent.
    p.lontano.giu = true;
    Registra(ctx, "01-09-2024", 2, 5000);
    Registra(ctx, "02-09-2024", 1);
    p.inoltratore.Notifica();
    ASSERT_TRUE(AttendiFinche([&] { return p.Stato().inAttesa == 3; }));
    p.lontano.giu = false;
    ASSERT_TRUE(AttendiFinche([&] { return p.lontano.Ricevuti().size() >= 7; }, 60000));
    // Restarted: nothing again, and a day left is still looked at.
    p.inoltratore.Ferma();
    p.Avvia();
    Registra(ctx, "02-09-2024", 1);
    p.inoltratore.Notifica();
    ASSERT_TRUE(p.Ricevuti(8));
    // A week on, the first days are done.
    Registra(ctx, "10-09-2024", 1);
    p.inoltratore.Notifica();
    ASSERT_TRUE(p.Ricevuti(9));
    ASSERT_TRUE(AttendiFinche([&] { return p.CursoreScritto() == Posizione{"20240910", 1}; }));
    EXPECT_EQ(p.CursoreScritto().passati.size(), GiorniOsservati);
    EXPECT_EQ(p.CursoreScritto().passati.firstKey(), "20240903");
    Registra(ctx, "01-09-2024", 1, 7000);
    p.inoltratore.Notifica();
    QTest::qWait(2500);
    EXPECT_EQ(p.lontano.Ricevuti(), Ids(Sito, "20240901", 1, 2) + Ids(Sito, "20240903", 1, 2)
                                        + Ids(Sito, "20240901", 3, 4) + Ids(Sito, "20240902", 1, 2)
                                        + Ids(Sito, "20240910", 1, 1));
    EXPECT_EQ(p.Stato().inAttesa, 0);
}

TEST(Inoltro, LeggeSenzaLasciareRegistriEReceptionLasciaIlGiorno)
{
    Prova p;
    const Contesto ctx = p.dir.contesto();
    // A past day made from the template (in WAL mode, without a log beside it).
    CreaGiorno(p.dir.percorso(), p.dir.password(), "01-08-2024", {{"1"}, {"2"}});
    // Today's archive, held by reception as it adds to it.
    Archivio ricezione;
    QString errore;
    ASSERT_TRUE(ApriOCreaGiorno(ctx, "02-08-2024", ricezione, nullptr, &errore));
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(ricezione, sql::AggiungiEvento));
    ASSERT_TRUE(ins.Esegui({"7", "02-08-2024", "10:00:00", "TX", "A", "", "", "20240802"}));
    p.Cursore("20240801", 0);
    p.Avvia(100);
    ASSERT_TRUE(p.Ricevuti(3));
    ASSERT_TRUE(ins.Esegui({"8", "02-08-2024", "10:00:01", "TX", "A", "", "", "20240802"}));
    p.inoltratore.Notifica();
    ASSERT_TRUE(p.Ricevuti(4));
    const QString passato = PercorsoGiorno(ctx, "01-08-2024");
    for (const char *coda : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(passato + coda)) << coda;
    // Midnight: reception leaves the day and it goes back to a plain journal.
    ins.Chiudi();
    // Once the forwarder is idle it holds no connection and looks at the
    // archives' attributes only.
    QTest::qWait(3200);
    LasciaGiorno(ricezione);
    const QString oggi = PercorsoGiorno(ctx, "02-08-2024");
    Archivio db;
    ASSERT_TRUE(db.Apri(oggi, p.dir.password()));
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Connessione(), sql::ModoRegistro, -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
}
