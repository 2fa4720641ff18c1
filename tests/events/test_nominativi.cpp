// The names of a registry copy, by an event's code and type.
#include <gtest/gtest.h>

#include "archive/archivio.h"
#include "events/nominativi.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"

using namespace ztr;

TEST(Nominativi, PerCodiceETipoDallaCopiaDellAnagrafica)
{
    test::CartellaTemp dir;
    const QString copia = dir.percorso("Archivi/AnaCon.orv");
    test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"), copia, dir.password(),
                         {{"12345", "TX", "Rossi", "Mario"}, {"12345", "DKS", "Bianchi", "Anna"},
                          {"7", "DKS", "Verdi", ""}, {"7", "DKS", "Doppio", "X"}});
    using Nomi = std::pair<QString, QString>;
    Nominativi perPercorso, perArchivio;
    QString errore;
    ASSERT_TRUE(perPercorso.Carica(copia, dir.password(), &errore)) << errore.toStdString();
    Archivio db;
    ASSERT_TRUE(db.Apri(copia, dir.password()));
    ASSERT_TRUE(perArchivio.Carica(db, &errore)) << errore.toStdString();
    for (const Nominativi *n : {&perPercorso, &perArchivio}) {
        // One code, two types, two people.
        EXPECT_EQ(n->CercaNominativo("12345", "TX"), (Nomi{"Rossi", "Mario"}));
        EXPECT_EQ(n->CercaNominativo("12345", "DKS"), (Nomi{"Bianchi", "Anna"}));
        // A code and type registered twice: both names of the first.
        EXPECT_EQ(n->CercaNominativo("7", "DKS"), (Nomi{"Verdi", ""}));
        // No name by code alone, nor for the code written another way.
        EXPECT_EQ(n->CercaNominativo("7", "TX"), Nomi{});
        EXPECT_EQ(n->CercaNominativo("012345", "TX"), Nomi{});
        RigaEvento r;
        r.Codice = "12345";
        r.Tipo = "DKS";
        n->Completa(r);
        EXPECT_EQ((Nomi{r.Cognome, r.Nome}), (Nomi{"Bianchi", "Anna"}));
    }
    db.Chiudi();
    EXPECT_FALSE(perArchivio.Carica(db, &errore));
    errore.clear();
    EXPECT_FALSE(perPercorso.Carica(dir.percorso("Archivi/nessuno.orv"), dir.password(), &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_EQ(perPercorso.Numero(), 0);
}
