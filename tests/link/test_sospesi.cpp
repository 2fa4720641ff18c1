// Reception when the archives fail: nothing received from a registered code
// is dropped; it waits, in order and with its reception time, and is stored
// once storing works again. Failures are forced through the archive seam.
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "link/ricezione.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "util/orologio.h"

#include <QFile>
#include <gtest/gtest.h>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace ztr {
namespace {

using test::Operazione;

QString Riga(const char *codice)
{
    return QStringLiteral("R/A-%1X..").arg(QString::fromLatin1(codice), 9, QLatin1Char('0')) + QChar(13);
}

// Code, date and time of every event of a day archive, in insertion order.
QStringList Memorizzati(const Contesto &ctx, const QString &giorno)
{
    QStringList r;
    Archivio db;
    if (!db.Apri(PercorsoGiorno(ctx, giorno), ctx.passwordArchivi))
        return {QStringLiteral("(not readable)")};
    Recordset rs;
    rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot);
    for (; !rs.FineSet(); rs.VaiAlSuccessivo())
        r << rs.Campo("Codice") + ' ' + rs.Campo("Data") + ' ' + rs.Campo("Ora");
    return r;
}

class Sospesi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"),
            dir.percorso("Archivi/Anagrafico.orv"), dir.password(),
            {{"1", "", "", ""}, {"2", "", "", ""}, {"3", "", "", ""}, {"4", "", "", ""}, {"5", "", "", ""}}));
        ImpostaOrologio([this] { return ora; });
        r.ImpostaContesto(ctx);
        r.Guasto = [this](const QString &e) { guasti << e; };
        r.SospesiCambiati = [this](int n) { conteggi << n; };
        ASSERT_TRUE(r.ApriAnagrafica());
        ASSERT_TRUE(r.ApriArchivioGiorno());
    }
    void TearDown() override
    {
        test::ImpostaGuasto({});
        ImpostaOrologio({});
    }
    // Every operation op on files whose path contains parte fails with ENOSPC's text.
    static void Guasta(Operazione op, const QString &parte)
    {
        test::ImpostaGuasto([op, parte](Operazione o, const QString &p) {
            return o == op && p.contains(parte) ? QStringLiteral("database or disk is full") : QString();
        });
    }
    // A line of the code, secondi after the previous one.
    void Riceve(const char *codice, int secondi = 1)
    {
        ora = ora.addSecs(secondi);
        r.RegistraEvento(Riga(codice));
    }

    test::CartellaTemp dir;
    Contesto ctx = dir.contesto();
    QDateTime ora{QDate(2024, 2, 28), QTime(10, 0, 0)};
    Ricezione r;
    QStringList guasti;
    QList<int> conteggi;
};

TEST_F(Sospesi, OgniGuastoTrattieneGliEventiELiRegistraInOrdineDopo)
{
    const struct {
        const char *nome;
        Operazione op;
        bool chiuso;   // the day archive is closed before (it must be opened again)
    } casi[] = {
        {"insert", Operazione::Inserisci, false},
        {"open", Operazione::Apri, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        guasti.clear();
        conteggi.clear();
        if (c.chiuso)
            r.ChiudiArchivioGiorno();
        Guasta(c.op, "Eventi_28-02-2024");
        Riceve("1");
        Riceve("2");
        Riceve("9");   // not registered: never kept
        Riceve("3");
        EXPECT_EQ(r.Sospesi(), 3);
        EXPECT_EQ(conteggi, (QList<int>{1, 2, 3}));
        // Told once, with the file and the system's words.
        ASSERT_EQ(guasti.size(), 1);
        EXPECT_TRUE(guasti[0].contains(PercorsoGiorno(ctx, "28-02-2024"))) << guasti[0].toStdString();
        EXPECT_TRUE(guasti[0].contains("disk is full"));
        EXPECT_TRUE(r.InGuasto());
        EXPECT_FALSE(r.Riprova());

        test::ImpostaGuasto({});
        // The next line stores the waiting ones first.
        Riceve("4", 60);
        EXPECT_EQ(r.Sospesi(), 0);
        EXPECT_EQ(conteggi.last(), 0);
        EXPECT_FALSE(r.InGuasto());
    }
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"),
              (QStringList{"1 28-02-2024 10:00:01", "2 28-02-2024 10:00:02", "3 28-02-2024 10:00:04",
                           "4 28-02-2024 10:01:04", "1 28-02-2024 10:01:05", "2 28-02-2024 10:01:06",
                           "3 28-02-2024 10:01:08", "4 28-02-2024 10:02:08"}));
    EXPECT_FALSE(QFile::exists(r.PercorsoRecupero()));
}

TEST_F(Sospesi, IlNuovoGiornoNonSiCreaIlGuastoSiDiceEIlRefreshRecupera)
{
    ora = QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59));
    Guasta(Operazione::Crea, "Eventi_29-02-2024");
    ora = ora.addSecs(2);
    EXPECT_FALSE(r.CambioGiorno());
    ASSERT_EQ(guasti.size(), 1);   // told at the tick, before any event
    EXPECT_TRUE(guasti[0].contains(PercorsoGiorno(ctx, "29-02-2024")));
    Riceve("5", 0);
    EXPECT_FALSE(r.CambioGiorno());
    EXPECT_EQ(r.Sospesi(), 1);
    EXPECT_EQ(guasti.size(), 1);

    test::ImpostaGuasto({});
    ora = ora.addSecs(600);
    // A refresh tick: the day's archive, then the waiting event with its own time.
    EXPECT_TRUE(r.CambioGiorno());
    EXPECT_TRUE(r.Riprova());
    EXPECT_EQ(Memorizzati(ctx, "29-02-2024"), QStringList{"5 29-02-2024 00:00:01"});
}

TEST_F(Sospesi, OltreIlLimiteIPiuVecchiVannoNelFileDiRecupero)
{
    r.ImpostaLimiteSospesi(2);
    Guasta(Operazione::Inserisci, "Eventi_");
    for (const char *c : {"1", "2", "3", "4", "5"})
        Riceve(c);
    EXPECT_EQ(r.Sospesi(), 2);
    EXPECT_EQ(r.NelRecupero(), 3);
    EXPECT_EQ(QString::fromUtf8(test::Contenuto(r.PercorsoRecupero())),
              "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n"
              "1;28-02-2024;10:00:01;TX;A;;;20240228\r\n"
              "2;28-02-2024;10:00:02;TX;A;;;20240228\r\n"
              "3;28-02-2024;10:00:03;TX;A;;;20240228\r\n");
    EXPECT_FALSE(QFile::permissions(r.PercorsoRecupero()) & QFile::WriteOther);

    // When the recovery file cannot be written either, memory keeps them.
    ASSERT_TRUE(QFile::remove(r.PercorsoRecupero()));
    ASSERT_TRUE(QDir().mkpath(r.PercorsoRecupero()));
    Riceve("1");
    EXPECT_EQ(r.Sospesi(), 3);
    EXPECT_EQ(r.NelRecupero(), 3);

    test::ImpostaGuasto({});
    EXPECT_TRUE(r.Riprova());
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"),
              (QStringList{"4 28-02-2024 10:00:04", "5 28-02-2024 10:00:05", "1 28-02-2024 10:00:06"}));
}

// The connection to today's archive stops writing, or the archive turns out
// damaged while events are added: the next attempt opens the archive again
// (a damaged one is set aside intact and a fresh one takes the events).
TEST_F(Sospesi, DopoUnInserimentoFallitoLArchivioSiRiapre)
{
    QStringList accantonati;
    r.Accantonato = [&](const QString &p) { accantonati << p; };
    const QString file = PercorsoGiorno(ctx, "28-02-2024");
    Riceve("1");
    // A connection that refuses every write, as one opened on a read-only file.
    ASSERT_TRUE(r.dbEventi.Esegui("PRAGMA query_only=1"));
    Riceve("2");
    EXPECT_EQ(r.Sospesi(), 1);
    Riceve("3");
    EXPECT_EQ(r.Sospesi(), 0);
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"),
              (QStringList{"1 28-02-2024 10:00:01", "2 28-02-2024 10:00:02", "3 28-02-2024 10:00:03"}));
    EXPECT_TRUE(accantonati.isEmpty());

    // Every page but the first damaged on disk behind the open connection,
    // whose cache is emptied: the next insert reads a damaged page.
    r.ChiudiArchivioGiorno();
    ASSERT_TRUE(r.ApriArchivioGiorno());
    QByteArray contenuto = test::Contenuto(file);
    ASSERT_GT(contenuto.size(), 2048);
    for (qsizetype p = 1024; p < contenuto.size(); p += 1024)
        for (int k = 0; k < 16; ++k)
            contenuto[p + 200 + k] = char(0xff);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(contenuto);
    }
    sqlite3_db_release_memory(r.dbEventi.Connessione());
    Riceve("4");
    EXPECT_EQ(r.Sospesi(), 0) << r.UltimoErrore().toStdString();
    ASSERT_EQ(accantonati.size(), 1);
    EXPECT_TRUE(accantonati[0].startsWith(file));
    EXPECT_EQ(test::Contenuto(accantonati[0]).size(), contenuto.size());
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"), QStringList{"4 28-02-2024 10:00:04"});
}

TEST_F(Sospesi, SenzaCopiaDiRicezioneICodiciSiRiconosconoDalRegistro)
{
    Guasta(Operazione::Crea, "Anagrafica.evn");
    EXPECT_FALSE(r.ApriAnagrafica());
    EXPECT_TRUE(r.UltimoErrore().contains(dir.percorso("Archivi/Anagrafica.evn")));
    EXPECT_TRUE(r.UtenteRegistrato("3"));
    EXPECT_FALSE(r.UtenteRegistrato("9"));
}

} // namespace
} // namespace ztr
