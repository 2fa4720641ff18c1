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

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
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
        r.SuGuasto([this](const QString &e) { guasti << e; });
        r.SuSospesiCambiati([this](int n) { conteggi << n; });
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

// Every waiting event is in the recovery file at once; past the limit the
// oldest leave memory and are read back from the file, in order, once
// storing works again.
TEST_F(Sospesi, OgniEventoInAttesaVaSubitoNelFileDiRecupero)
{
    r.ImpostaLimiteSospesi(2);
    Guasta(Operazione::Inserisci, "Eventi_");
    for (const char *c : {"1", "2", "3", "4", "5"})
        Riceve(c);
    EXPECT_EQ(r.Sospesi(), 5);
    EXPECT_EQ(r.InMemoria(), 2);
    EXPECT_EQ(r.NelRecupero(), 5);
    EXPECT_EQ(conteggi, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(QString::fromUtf8(test::Contenuto(r.PercorsoRecupero())),
              "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n"
              "1;28-02-2024;10:00:01;TX;A;;;20240228\r\n"
              "#;1;1\r\n"   // its next try announced (once) where it goes
              "2;28-02-2024;10:00:02;TX;A;;;20240228\r\n"
              "3;28-02-2024;10:00:03;TX;A;;;20240228\r\n"
              "4;28-02-2024;10:00:04;TX;A;;;20240228\r\n"
              "5;28-02-2024;10:00:05;TX;A;;;20240228\r\n");
    EXPECT_FALSE(QFile::permissions(r.PercorsoRecupero()) & QFile::WriteOther);

    // When the recovery file cannot be written either, memory keeps them.
    test::ImpostaGuasto([](Operazione o, const QString &p) {
        return o == Operazione::Accoda || (o == Operazione::Inserisci && p.contains("Eventi_"))
            ? QStringLiteral("No space left on device") : QString();
    });
    Riceve("1");
    EXPECT_EQ(r.Sospesi(), 6);
    EXPECT_EQ(r.NelRecupero(), 5);
    EXPECT_EQ(r.InMemoria(), 2);   // the one only memory holds, and the newest of the file

    test::ImpostaGuasto({});
    EXPECT_TRUE(r.Riprova());
    EXPECT_EQ(r.Sospesi(), 0);
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"),
              (QStringList{"1 28-02-2024 10:00:01", "2 28-02-2024 10:00:02", "3 28-02-2024 10:00:03",
                           "4 28-02-2024 10:00:04", "5 28-02-2024 10:00:05", "1 28-02-2024 10:00:06"}));
    // All stored: the file is set aside, never deleted.
    EXPECT_FALSE(QFile::exists(r.PercorsoRecupero()));
    const QStringList aParte = QDir(dir.percorso("Archivi")).entryList({"EventiNonRegistrati.txt.recuperato-*"});
    ASSERT_EQ(aParte.size(), 1);
    // A start that finds it finds nothing to store.
    Ricezione dopo;
    dopo.ImpostaContesto(ctx);
    EXPECT_EQ(dopo.Recupera(), 0);
}

// A recovery file left by an earlier run: every event is stored once, in
// the archive of its own day with its own time, and the file is set aside.
// An event whose ProgEv was announced is stored again only when the archive
// does not hold it there (the run ended between the announcement and the
// insert).
TEST_F(Sospesi, IlFileDiRecuperoSiRileggeAllAvvioUnaVoltaSola)
{
    r.ChiudiArchivioGiorno();
    // Event 1 was stored as ProgEv 1 before the end; event 2 was announced as
    // ProgEv 2 but never stored; ProgEv 3 holds another event than event 3.
    test::CreaGiorno(dir.percorso(), dir.password(), "28-02-2024", {{"1", "23:59:58"}, {"4", "23:59:59"}});
    const QByteArray file = "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n"
                            "1;28-02-2024;23:59:58;TX;A;;;20240228\r\n"
                            "#;1;1\r\n"
                            "2;28-02-2024;23:59:59;TX;A;;;20240228\r\n"
                            "#;2;3\r\n"
                            "3;29-02-2024;00:00:01;DKS;B;X;X;20240229\r\n"
                            "#;3;2\r\n"
                            "5;29-02-2024;00:00:02;TX;C;;;20240229\r\n";
    const struct {
        const char *nome;
        QByteArray contenuto;
        int recuperati;
        QStringList giorno28, giorno29;
    } casi[] = {
        {"marks", file, 3, {"1 28-02-2024 23:59:58", "4 28-02-2024 23:59:59", "2 28-02-2024 23:59:59"},
         {"3 29-02-2024 00:00:01", "5 29-02-2024 00:00:02"}},
        {"no header, a last line cut by a crash", "5;28-02-2024;10:00:00;TX;A;;;20240228\r\n5;28-02-20", 1,
         {"5 28-02-2024 10:00:00", "1 28-02-2024 23:59:58", "4 28-02-2024 23:59:59"}, {}},
        {"zero bytes", "", 0, {"1 28-02-2024 23:59:58", "4 28-02-2024 23:59:59"}, {}},
    };
    ora = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        test::CreaGiorno(dir.percorso(), dir.password(), "28-02-2024", {{"1", "23:59:58"}, {"4", "23:59:59"}});
        QFile::remove(PercorsoGiorno(ctx, "29-02-2024"));
        ASSERT_TRUE(ScriviFileAtomico(r.PercorsoRecupero(), c.contenuto));
        for (const QString &f : QDir(dir.percorso("Archivi")).entryList({"EventiNonRegistrati.txt.*"}))
            QFile::remove(dir.percorso("Archivi/" + f));
        Ricezione avvio;
        avvio.ImpostaContesto(ctx);
        QString aParte;
        EXPECT_EQ(avvio.Recupera(&aParte), c.recuperati);
        EXPECT_EQ(avvio.Sospesi(), 0);
        EXPECT_EQ(Memorizzati(ctx, "28-02-2024"), c.giorno28);
        if (!c.giorno29.isEmpty())
            EXPECT_EQ(Memorizzati(ctx, "29-02-2024"), c.giorno29);
        EXPECT_FALSE(QFile::exists(r.PercorsoRecupero()));
        EXPECT_TRUE(aParte.startsWith(r.PercorsoRecupero() + ".recuperato-")) << aParte.toStdString();
        EXPECT_TRUE(test::Contenuto(aParte).startsWith(c.contenuto.left(c.contenuto.lastIndexOf('\n') + 1)));
    }
}

// The end: one more try, then the recovery file; what no file takes is
// given back as the file's lines, with the archives it was to go to.
TEST_F(Sospesi, AllaFineCioCheNessunFilePrendeSiRestituisce)
{
    Guasta(Operazione::Inserisci, "Eventi_");
    Riceve("1");
    test::ImpostaGuasto([](Operazione o, const QString &) {
        return o == Operazione::Accoda || o == Operazione::Inserisci ? QStringLiteral("No space left on device")
                                                                     : QString();
    });
    Riceve("2");
    EXPECT_EQ(r.UltimoTentativo(), QStringList{"2;28-02-2024;10:00:02;TX;A;;;20240228"});
    EXPECT_EQ(r.DestinazioniNonSalvate(), QStringList{PercorsoGiorno(ctx, "28-02-2024")});
    // The file can be written again, the archive not yet.
    Guasta(Operazione::Inserisci, "Eventi_");
    EXPECT_EQ(r.UltimoTentativo(), QStringList{});
    EXPECT_EQ(r.NelRecupero(), 2);
    // Space freed at the very end: everything stored, nothing left behind.
    test::ImpostaGuasto({});
    EXPECT_EQ(r.UltimoTentativo(), QStringList{});
    EXPECT_EQ(r.Sospesi(), 0);
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"), (QStringList{"1 28-02-2024 10:00:01", "2 28-02-2024 10:00:02"}));
    EXPECT_FALSE(QFile::exists(r.PercorsoRecupero()));
}

// Killed (SIGKILL) while events wait: the recovery file holds them, and the
// next start stores each of them once.
TEST_F(Sospesi, UccisoMentreGliEventiAspettanoIlFileLiConserva)
{
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        ::close(tubo[0]);
        Guasta(Operazione::Inserisci, "Eventi_");
        Riceve("1");
        Riceve("2");
        Riceve("3");
        const char fatto = r.NelRecupero() == 3 ? 'y' : 'n';
        (void)!::write(tubo[1], &fatto, 1);
        for (;;)
            ::pause();
    }
    ::close(tubo[1]);
    char fatto = 0;
    ASSERT_EQ(::read(tubo[0], &fatto, 1), 1);
    ::close(tubo[0]);
    ::kill(figlio, SIGKILL);
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    ASSERT_EQ(fatto, 'y');

    r.ChiudiArchivioGiorno();
    Ricezione avvio;
    avvio.ImpostaContesto(ctx);
    EXPECT_EQ(avvio.Recupera(), 3);
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"),
              (QStringList{"1 28-02-2024 10:00:01", "2 28-02-2024 10:00:02", "3 28-02-2024 10:00:03"}));
}

// The connection to today's archive stops writing, or the archive turns out
// damaged while events are added: the next attempt opens the archive again
// (a damaged one is set aside intact and a fresh one takes the events).
TEST_F(Sospesi, DopoUnInserimentoFallitoLArchivioSiRiapre)
{
    QStringList accantonati;
    r.SuAccantonato([&](const QString &p) { accantonati << p; });
    const QString file = PercorsoGiorno(ctx, "28-02-2024");
    Riceve("1");
    // A connection that refuses every write, as one opened on a read-only file.
    ASSERT_TRUE(r.ArchivioGiorno().Esegui("PRAGMA query_only=1"));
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
    sqlite3_db_release_memory(r.ArchivioGiorno().Connessione());
    Riceve("4");
    EXPECT_EQ(r.Sospesi(), 0) << r.UltimoErrore().toStdString();
    ASSERT_EQ(accantonati.size(), 1);
    EXPECT_TRUE(accantonati[0].startsWith(file));
    EXPECT_EQ(test::Contenuto(accantonati[0]).size(), contenuto.size());
    EXPECT_EQ(Memorizzati(ctx, "28-02-2024"), QStringList{"4 28-02-2024 10:00:04"});
}

// A day archive made anew after damage never gives a ProgEv again: found
// damaged at its opening or while adding, past reading, it goes on above the
// last number reception gave; after a restart, above a forwarder's mark.
TEST_F(Sospesi, UnArchivioRifattoNonRidaINumeri)
{
    const QString file = PercorsoGiorno(ctx, "28-02-2024");
    const auto numeri = [&] {
        QStringList n;
        Archivio db;
        Recordset rs;
        if (db.Apri(file, ctx.passwordArchivi) && rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot))
            for (; !rs.FineSet(); rs.VaiAlSuccessivo())
                n << rs.Campo("ProgEv") + '/' + rs.Campo("Codice");
        return n;
    };
    const auto rovina = [&](qsizetype da) {
        QByteArray contenuto = test::Contenuto(file);
        for (qsizetype p = da; p < contenuto.size(); ++p)
            contenuto[p] = char(p * 7);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(contenuto);
    };
    QStringList accantonati;
    r.SuAccantonato([&](const QString &p) { accantonati << p; });
    Riceve("1");
    Riceve("2");
    Riceve("3");
    // Found at the opening.
    r.ChiudiArchivioGiorno();
    rovina(0);
    ASSERT_TRUE(r.ApriArchivioGiorno());
    Riceve("4");
    EXPECT_EQ(numeri(), QStringList{"4/4"});
    // Found while adding: every page but the first behind the connection
    // (its log brought into the file first).
    r.ChiudiArchivioGiorno();
    ASSERT_TRUE(r.ApriArchivioGiorno());
    rovina(1024);
    sqlite3_db_release_memory(r.ArchivioGiorno().Connessione());
    Riceve("5");
    EXPECT_EQ(r.Sospesi(), 0) << r.UltimoErrore().toStdString();
    EXPECT_EQ(numeri(), QStringList{"5/5"});
    EXPECT_EQ(accantonati.size(), 2);
    // Started again with nothing readable left: a forwarder had sent up to 9.
    r.ChiudiArchivioGiorno();
    rovina(0);
    Ricezione avvio;
    avvio.ImpostaContesto(ctx);
    avvio.SuNumeriInoltrati([](const QString &giorno) { return giorno == "28-02-2024" ? 9 : 0; });
    ASSERT_TRUE(avvio.ApriAnagrafica());
    ASSERT_TRUE(avvio.ApriArchivioGiorno());
    ora = ora.addSecs(1);
    ASSERT_TRUE(avvio.RegistraEvento(Riga("1")));
    EXPECT_EQ(numeri(), QStringList{"10/1"});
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
