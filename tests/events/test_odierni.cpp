// Today's events read while reception adds to the archive.
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "events/odierni.h"
#include "support/cartella_temp.h"

#include <gtest/gtest.h>

using namespace ztr;
using ztr::test::CartellaTemp;

namespace {

const QString Giorno = QStringLiteral("05-03-2004");

// Keeps a writing connection and its recordset open for the whole test, while each test reads
// through an EventiDelGiorno of its own, as when events arrive during reading.
class DelGiorno : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The day's archive starts as a copy of the empty template and must exist before the
        // writer opens it.
        percorso = PercorsoGiorno(dir.contesto(), Giorno);
        ASSERT_TRUE(CopiaFile(dir.percorso(QStringLiteral("Archivi/Eventiorg.orv")), percorso));
        ASSERT_TRUE(scrittore.Apri(percorso, dir.password()));
        ASSERT_TRUE(rs.Apri(scrittore, sql::EventiPerDataOra, Recordset::Dynaset));
    }
    // Stores an event as reception does, on its own connection.
    void Aggiungi(const QString &codice, const QString &ora, const QString &tipo = QStringLiteral("TX"))
    {
        // Aggiungi starts a new row, Imposta fills it and Aggiorna stores it. ProgEv is not set
        // here: the archive numbers the events itself.
        ASSERT_TRUE(rs.Aggiungi());
        rs.Imposta(QStringLiteral("Codice"), codice);
        rs.Imposta(QStringLiteral("Data"), QStringLiteral("05-03-2004"));
        rs.Imposta(QStringLiteral("Ora"), ora);
        rs.Imposta(QStringLiteral("Tipo"), tipo);
        rs.Imposta(QStringLiteral("Canale"), QStringLiteral("A"));
        ASSERT_TRUE(rs.Aggiorna());
    }
    void AggiungiN(int n, int da = 1)
    {
        // The minute changes only every 60 codes, so codes 1 to 59 all fall at 10:00:00 and their
        // order rests on ProgEv alone.
        for (int i = da; i < da + n; ++i)
            Aggiungi(QString::number(i), QStringLiteral("10:%1:00").arg(i / 60, 2, 10, QLatin1Char('0')));
    }
    static QStringList Codici(const QVector<RigaEvento> &v)
    {
        QStringList c;
        for (const auto &r : v)
            c << r.Codice;
        return c;
    }
    // Destroyed in reverse order: the recordset, then its connection, and the folder last.
    CartellaTemp dir;
    QString percorso;
    Archivio scrittore;
    Recordset rs;
};

TEST_F(DelGiorno, ContaSeguiGliEventiAggiunti)
{
    EventiDelGiorno g;
    ASSERT_TRUE(g.Apri(dir.contesto(), Giorno));
    // Starts at -1, so the 0 expected below must have been written by Conta.
    int n = -1;
    ASSERT_TRUE(g.Conta(&n));
    EXPECT_EQ(n, 0);
    AggiungiN(3);
    ASSERT_TRUE(g.Conta(&n));
    EXPECT_EQ(n, 3);
    // Counting again with nothing added must not count the same events twice.
    ASSERT_TRUE(g.Conta(&n));
    EXPECT_EQ(n, 3);
    AggiungiN(2, 4);
    ASSERT_TRUE(g.Conta(&n));
    EXPECT_EQ(n, 5);
    // A second reader opened later counts the same.
    EventiDelGiorno altro;
    ASSERT_TRUE(altro.Apri(dir.contesto(), Giorno));
    ASSERT_TRUE(altro.Conta(&n));
    EXPECT_EQ(n, 5);
}

TEST_F(DelGiorno, UltimeNellOrdineDellArchivio)
{
    // Out of time order, and two at the same time: Data, Ora, then ProgEv.
    Aggiungi(QStringLiteral("1"), QStringLiteral("10:00:05"));
    Aggiungi(QStringLiteral("2"), QStringLiteral("09:00:00"));
    Aggiungi(QStringLiteral("3"), QStringLiteral("10:00:05"));
    Aggiungi(QStringLiteral("4"), QStringLiteral("11:00:00"));
    EventiDelGiorno g;
    ASSERT_TRUE(g.Apri(dir.contesto(), Giorno));
    QVector<RigaEvento> v;
    // A request for more rows than exist returns them all, and 0 succeeds with an empty list. The
    // rows are the last ones but in ascending order, and as v is reused, each call must replace
    // its content.
    const std::pair<int, QStringList> casi[] = {
        {25, {"2", "1", "3", "4"}},
        {4, {"2", "1", "3", "4"}},
        {2, {"3", "4"}},
        {1, {"4"}},
        {0, {}},
    };
    for (const auto &[n, attesi] : casi) {
        ASSERT_TRUE(g.Ultime(n, &v)) << g.UltimoErrore().toStdString();
        EXPECT_EQ(Codici(v), attesi) << n;
    }
    ASSERT_TRUE(g.Ultime(1, &v));
    // The fourth event stored has number 4, so the numbering starts at 1.
    EXPECT_EQ(v[0].ProgEv, QStringLiteral("4"));
    EXPECT_EQ(v[0].Ora, QStringLiteral("11:00:00"));
}

TEST_F(DelGiorno, TrentaEventiVenticinqueRighe)
{
    AggiungiN(30);
    EventiDelGiorno g;
    ASSERT_TRUE(g.Apri(dir.contesto(), Giorno));
    QVector<RigaEvento> v;
    ASSERT_TRUE(g.Ultime(25, &v));
    ASSERT_EQ(v.size(), 25);
    // Of 30 events the last 25 are 6 to 30. All have the same time, so this also needs ProgEv
    // compared as a number: as text, 9 would come after 30.
    EXPECT_EQ(v.front().Codice, QStringLiteral("6"));
    EXPECT_EQ(v.back().Codice, QStringLiteral("30"));
}

TEST_F(DelGiorno, ArchivioMancanteODanneggiato)
{
    EventiDelGiorno g;
    EXPECT_FALSE(g.Apri(dir.contesto(), QStringLiteral("01-01-2000")));
    EXPECT_FALSE(g.UltimoErrore().isEmpty());
    ASSERT_TRUE(ScriviFileAtomico(PercorsoGiorno(dir.contesto(), QStringLiteral("02-01-2000")), QByteArray(4096, 'x')));
    int n = 0;
    // Content that is no database may be noticed on opening or only at the first read, so a
    // failure of either call will do.
    EXPECT_FALSE(g.Apri(dir.contesto(), QStringLiteral("02-01-2000")) && g.Conta(&n));
}

} // namespace
