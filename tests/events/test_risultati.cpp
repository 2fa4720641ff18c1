// The result archive as the grid reads it: the stored order, the order by a
// column with ties kept in the stored order, one row by its id.
#include "archive/archivio.h"
#include "events/risultati.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

class Risultati : public ::testing::Test {
protected:
    Risultati()
    {
        EXPECT_TRUE(QFile::copy(cartella.percorso("Archivi/Eventitmp.orv"), percorso));
        Archivio db;
        EXPECT_TRUE(db.Apri(percorso, cartella.password()));
        Recordset rs;
        EXPECT_TRUE(rs.Apri(db, QStringLiteral("SELECT * FROM Eventi"), Recordset::Dynaset));
        // Cognome, DataOrd, Ora, Codice; stored out of the day-and-time order.
        const char *righe[][4] = {
            {"rossi", "2024-03-02", "08:00:00", "3"}, {"Bianchi", "2024-03-01", "09:00:00", "2"},
            {"Rossi", "2024-03-01", "07:00:00", "1"}, {"bianchi", "2024-03-02", "07:30:00", "4"},
            {"", "2024-03-03", "06:00:00", "5"},
        };
        for (const auto &r : righe) {
            EXPECT_TRUE(rs.Aggiungi());
            rs.Imposta("Cognome", r[0]);
            rs.Imposta("DataOrd", r[1]);
            rs.Imposta("Data", QString(r[1]).mid(8, 2) + "-03-2024");
            rs.Imposta("Ora", r[2]);
            rs.Imposta("Codice", r[3]);
            rs.Imposta("Tipo", "TX");
            EXPECT_TRUE(rs.Aggiorna()) << rs.UltimoErrore().toStdString();
        }
    }
    // The codes of the rows in the order given.
    QStringList Codici(const std::vector<qint64> &ordine)
    {
        QStringList c;
        for (qint64 id : ordine) {
            RigaEvento r;
            EXPECT_TRUE(lettura.Riga(id, &r));
            c << r.Codice;
        }
        return c;
    }
    test::CartellaTemp cartella;
    QString percorso = cartella.percorso("Archivi/Risultati.orv");
    LetturaRisultati lettura;
};

TEST_F(Risultati, OrdineMemorizzatoEPerColonna)
{
    ASSERT_TRUE(lettura.Apri(percorso, cartella.password()));
    std::vector<qint64> ordine;
    ASSERT_TRUE(lettura.Ordine(&ordine));
    EXPECT_EQ(Codici(ordine), QStringList({"1", "2", "4", "3", "5"}));

    struct Caso {
        Campo campo;
        bool crescente;
        QStringList codici;
    } casi[] = {
        // Case is ignored; equal names keep the day-and-time order.
        {Campo::Cognome, true, {"5", "2", "4", "1", "3"}},
        {Campo::Cognome, false, {"1", "3", "2", "4", "5"}},
        {Campo::Data, false, {"5", "4", "3", "1", "2"}},
        {Campo::Ora, true, {"5", "1", "4", "3", "2"}},
        // A column the grid does not sort by: the stored order.
        {Campo::Codice, false, {"1", "2", "4", "3", "5"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << int(c.campo) << c.crescente);
        ASSERT_TRUE(lettura.Ordine(c.campo, c.crescente, &ordine));
        EXPECT_EQ(Codici(ordine), c.codici);
    }

    RigaEvento r;
    ASSERT_TRUE(lettura.Riga(ordine.front(), &r));
    EXPECT_EQ(r.Cognome, "Rossi");
    EXPECT_EQ(r.Data, "01-03-2024");
    EXPECT_EQ(r.Ora, "07:00:00");
    EXPECT_EQ(r.Tipo, "TX");
    EXPECT_FALSE(lettura.Riga(9999, &r));
}

TEST_F(Risultati, UnArchivioIllegibileSiDice)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    std::vector<qint64> ordine{1, 2};
    EXPECT_FALSE(lettura.Apri(percorso, cartella.password()) && lettura.Ordine(&ordine));
    EXPECT_FALSE(lettura.UltimoErrore().isEmpty());
    EXPECT_EQ(ordine, (std::vector<qint64>{1, 2}));
}

} // namespace
