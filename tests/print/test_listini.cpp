// Text rules of the listings: fitting, header split, row composition.
#include "events/righe.h"
#include "lang/messaggi.h"
#include "events/listini.h"
#include "registry/listini.h"
#include "registry/righe.h"

#include <gtest/gtest.h>

using namespace ztr;

namespace {

// One case: testo fitted by regola into n characters must give atteso.
struct CasoAdatta {
    const char *testo;
    Regola regola;
    int n;
    const char *atteso;
};

TEST(Listini, RegoleDiAdattamento)
{
    // Sinistra pads on the right and cuts the tail; Destra pads on the left and keeps the last n
    // characters, so 12345678 in 7 becomes 2345678. Centro puts the odd blank on the right: TX in
    // 5 leaves three blanks, one before and two after. It does not cut, so ABCDEFG stays seven
    // long in a field of 5. Vuoto gives blanks whatever the text.
    const CasoAdatta casi[] = {
        {"abc", Regola::Sinistra, 5, "abc  "},
        {"Abcdefghijklmnopqrst", Regola::Sinistra, 16, "Abcdefghijklmnop"},
        {"", Regola::Sinistra, 3, "   "},
        {"123", Regola::Destra, 10, "       123"},
        {"12345678", Regola::Destra, 7, "2345678"},
        {"TX", Regola::Centro, 5, " TX  "},
        {"DKS", Regola::Centro, 5, " DKS "},
        {"A", Regola::Centro, 3, " A "},
        {"ABCDEFG", Regola::Centro, 5, "ABCDEFG"},
        {"xyz", Regola::Vuoto, 4, "    "},
    };
    for (const auto &c : casi)
        EXPECT_EQ(Adatta(QString::fromUtf8(c.testo), c.regola, c.n), QString::fromUtf8(c.atteso))
            << c.testo << " " << c.n;
}

TEST(Listini, DivisioneIntestazioni)
{
    // The split falls at the first blank, which is dropped, and later blanks stay in the second
    // part, as in First name. A hyphen stays with the first part, and one at either end of the
    // word does not split it.
    const std::pair<const char *, std::pair<const char *, const char *>> casi[] = {
        {"Cognome Utente", {"Cognome", "Utente"}},
        {"User First name", {"User", "First name"}},
        {"Tipo", {"Tipo", ""}},
        {"", {"", ""}},
        // one word: after its hyphen; a blank still comes first
        {"Benutzer-Nachname", {"Benutzer-", "Nachname"}},
        {"Multi-Kanal Code", {"Multi-Kanal", "Code"}},
        {"-Code", {"-Code", ""}},
        {"Code-", {"Code-", ""}},
    };
    for (const auto &[testo, parti] : casi) {
        const auto [a, b] = DividiIntestazione(QString::fromUtf8(testo));
        EXPECT_EQ(a, QString::fromUtf8(parti.first)) << testo;
        EXPECT_EQ(b, QString::fromUtf8(parti.second)) << testo;
    }
}

// The width test runs over this list, so a listing added here is held to the same rules.
const DescrizioneListino *const Tutti[] = {&ListinoEventiOdierni, &ListinoRicercaEventi,
                                           &ListinoUltimiEventi, &ListinoUtenti};

// French headers longer than their column are not cut (centre rule), so
// only Italian, English and German are held to W here.
TEST(Listini, OgniRigaEOgniIntestazioneHaLaLarghezzaDelListino)
{
    for (int lingua : {LinguaItaliano, LinguaInglese, LinguaTedesco}) {
        // Header texts depend on the loaded language, so the messages are loaded before the header
        // lines are built.
        CaricaMessaggi(lingua);
        for (const DescrizioneListino *d : Tutti) {
            const auto [uno, due] = RigheIntestazione(*d);
            EXPECT_EQ(uno.size(), d->larghezza) << lingua << " " << uno.toStdString();
            EXPECT_EQ(due.size(), d->larghezza) << lingua << " " << due.toStdString();
            // Long values where the rule cuts; centred fields hold short codes.
            QStringList lunghi;
            for (const Colonna &c : d->colonne)
                lunghi << (c.regola == Regola::Centro ? QStringLiteral("X") : QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXX"));
            EXPECT_EQ(TestoRiga(*d, lunghi).size(), d->larghezza);
            // Missing values count as empty cells, so a row without values still fills the full
            // width.
            EXPECT_EQ(TestoRiga(*d, {}).size(), d->larghezza);
            // A frame has a vertical line at each column edge, one more than there are columns:
            // nine columns need ten. A listing with a bold first part has no line at the far left,
            // so the six columns of ListinoUtenti go with six lines, and the added 1 makes up for
            // it.
            EXPECT_EQ(d->colonne.size() + 1, d->cornice.size() + (d->primaParteGrassetto ? 1 : 0));
        }
    }
}

TEST(Listini, IntestazioneDegliEventiInInglese)
{
    CaricaMessaggi(LinguaInglese);
    const auto [uno, due] = RigheIntestazione(ListinoEventiOdierni);
    // Comparing as std::string makes a failure print readable text. The blanks count, since they
    // place each heading over its column.
    EXPECT_EQ(uno.toStdString(), std::string("      N° Type        User             User       CH   CH      Date      Time    ZTR "));
    EXPECT_EQ(due.toStdString(), std::string("                   Surname         First name         DIS                       DIS "));
    // The screen grid says Nr. where the listing prints N°.
    EXPECT_EQ(ListinoEventiOdierni.colonne[0].IntestazioneGriglia(), msgNr);
}

TEST(Listini, RigaDegliEventi)
{
    RigaEvento r;
    // Eight digits for a field of seven: the row shows 2345678, the first digit being lost.
    r.ProgEv = QStringLiteral("12345678");
    r.Tipo = QStringLiteral("TX");
    r.Cognome = QStringLiteral("Abcdefghijklmnopqrst");
    r.Nome = QStringLiteral("Mario");
    r.Canale = QStringLiteral("A");
    r.AbCh = QStringLiteral("X");
    r.Data = QStringLiteral("05-03-2004");
    r.Ora = QStringLiteral("09:15:00");
    r.ZtrDis = QStringLiteral(" ");
    // Appears in neither expected row: these two listings have no column for it.
    r.Codice = QStringLiteral("12345");
    // ValoriRiga picks the record's fields in the listing's column order, and TestoRiga then fits
    // each one to its column.
    const QString t = TestoRiga(ListinoEventiOdierni, ValoriRiga(ListinoEventiOdierni, r));
    EXPECT_EQ(t, QStringLiteral(" 2345678  TX   Abcdefghijklmnop Mario             A    X   05-03-2004 09:15:00      "));
    // The same record in another listing: no number, and the type comes after the names instead of
    // before them.
    const QString s = TestoRiga(ListinoRicercaEventi, ValoriRiga(ListinoRicercaEventi, r));
    EXPECT_EQ(s, QStringLiteral(" Abcdefghijklmnop Mario             TX    A    X   05-03-2004 09:15:00      "));
}

TEST(Listini, RigaDegliUtentiConIlCodiceInGrassetto)
{
    // The values are given by position: code, type, surname and first name come first.
    RigaUtente u{QStringLiteral("123"), QStringLiteral("TX"), QStringLiteral("Abcdefghijklmnopqrst"),
                 QStringLiteral("Mario"), QStringLiteral("Scala B"), QStringLiteral("23")};
    // The row is split after the code cell so that the two parts can be drawn in different
    // weights.
    const auto [prima, resto] = PartiRiga(ListinoUtenti, ValoriRiga(ListinoUtenti, u));
    EXPECT_EQ(prima, QStringLiteral("       123 "));
    // 11 characters of code part and 64 of rest make the 75 of the whole row.
    EXPECT_EQ(resto.size(), 64);
    // The surname is cut to 15 letters here, against 16 in the event listings.
    EXPECT_EQ(resto, QStringLiteral("  TX   Abcdefghijklmno Mario           Scala B                23"));
    // Seven blanks, 123, then two blanks before the type cell.
    EXPECT_EQ((prima + resto).left(17), QStringLiteral("       123   TX  "));
}

TEST(Listini, IntestazioneDegliUtenti)
{
    CaricaMessaggi(LinguaItaliano);
    const auto [uno, due] = RigheIntestazione(ListinoUtenti);
    // The header's code cell is centred in positions 1 to 10.
    EXPECT_EQ(uno.mid(1, 10), Adatta(msgCode3, Regola::Centro, 10));
    EXPECT_EQ(uno.left(1), QStringLiteral(" "));
    // Nothing on the second line above code and type, whose headings are one word each. Trimming
    // blanks leaves an empty string, which Qt treats as equal to QString().
    EXPECT_EQ(due.left(17).trimmed(), QString());
}

} // namespace
