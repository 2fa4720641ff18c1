// Users from and to CSV files: the reader, the rules and the round trip.
#include "registry/importazione.h"

#include <gtest/gtest.h>

using namespace ztr;

namespace {

// "code/type/surname/name/notes" of the rows to add, in order.
QStringList Aggiunti(const EsitoImportazione &e)
{
    QStringList r;
    for (const RigaUtente &u : e.daAggiungere)
        r << QStringList{u.Codice, u.Tipo, u.Cognome, u.Nome, u.Note}.join(QLatin1Char('/'));
    return r;
}

// Pairs of row number and reason, so that a whole result is compared with one EXPECT_EQ.
QVector<std::pair<int, Scarto>> Scartate(const EsitoImportazione &e)
{
    QVector<std::pair<int, Scarto>> r;
    for (const RigaScartata &s : e.scartate)
        r.push_back({s.riga, s.motivo});
    return r;
}

// Already registered: 100 as TX.
bool Registrato(const QString &codice, const QString &tipo)
{
    // The lookup needs both code and type: 100 as DKS is still free, which the duplicates case
    // uses.
    return codice == QLatin1String("100") && tipo == QLatin1String("TX");
}

struct Caso {
    const char *nome;
    QByteArray file;
    // Expected in the form built by Aggiunti, after leading zeros are dropped, types put in upper
    // case and texts cut.
    QStringList aggiunti;
    QVector<std::pair<int, Scarto>> scartate;
    // Numbers of the rows that are added with at least one text shortened; a cut does not reject
    // the row.
    QVector<int> tagliate;
    bool intestazione;
};

TEST(ImportazioneCsv, RigheControllateComeNellInserimentoDelCodice)
{
    const Caso casi[] = {
        {"good rows, header, both types, leading zeros",
         "Codice;Tipo;Cognome;Nome;Note\r\n0012345;TX;Rossi;Mario;Ingresso\r\n42;dks;Bianchi;;\r\n",
         {"12345/TX/Rossi/Mario/Ingresso", "42/DKS/Bianchi//"}, {}, {}, true},
        {"comma separator, no header, missing fields, empty type is TX",
         "7,,Verdi\n8\n", {"7/TX/Verdi//", "8/TX///"}, {}, {}, false},
        {"bad codes",
         "abc1;TX\n0;TX\n12 34;TX\n;TX\n-5;DKS\n",
         {}, {{1, Scarto::CodiceNonValido}, {2, Scarto::CodiceNonValido}, {3, Scarto::CodiceNonValido},
              {4, Scarto::CodiceNonValido}, {5, Scarto::CodiceNonValido}}, {}, false},
        {"limits of each type",
         "251658239;TX\n251658240;TX\n999999;DKS\n1000000;DKS\n99999999999999999999;TX\n",
         {"251658239/TX///", "999999/DKS///"},
         {{2, Scarto::CodiceTroppoGrande}, {4, Scarto::CodiceTroppoGrande}, {5, Scarto::CodiceTroppoGrande}},
         {}, false},
        {"unknown type",
         "5;RX;Neri\n", {}, {{1, Scarto::TipoSconosciuto}}, {}, false},
        {"duplicates: in the registry, in the file, same code of the other type",
         "100;TX\n100;DKS\n200;TX\n0200;TX\n",
         {"100/DKS///", "200/TX///"}, {{1, Scarto::GiaPresente}, {4, Scarto::GiaPresente}}, {}, false},
        {"texts cut at 15 characters",
         "9;TX;Abcdefghijklmnopq;Breve;123456789012345\n",
         {"9/TX/Abcdefghijklmno/Breve/123456789012345"}, {}, {1}, false},
        {"quotes hold separators, quotes and line breaks; lines counted",
         "1;TX;\"De; Santis\";\"a \"\"b\"\"\";\"x\ny\"\n\n2;TX\r\nzz;TX\n",
         {"1/TX/De; Santis/a \"b\"/x\ny", "2/TX///"}, {{5, Scarto::CodiceNonValido}}, {}, false},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBF" "Codice;Tipo;Cognome\n3;TX;Nicol\xC3\xB2\n", {"3/TX/Nicol\u00F2//"}, {}, {}, true},
        {"Windows-1252",
         "4;TX;Nicol\xF2;Fran\xE7ois;\x80 5\n", {"4/TX/Nicol\u00F2/Fran\u00E7ois/\u20AC 5"}, {}, {}, false},
        {"blanks around fields",
         "  6 ; tx ;  Gialli  \n", {"6/TX/Gialli//"}, {}, {}, false},
        {"empty file", "", {}, {}, {}, false},
        {"a quote closed only in a later row, text after it: that row skipped, the rows after it read",
         "1;TX;Rossi\n2;TX;\"Bianchi;\n3;TX;Verdi\r\n4;DKS;\"Neri\"\n",
         {"1/TX/Rossi//", "3/TX/Verdi//", "4/DKS/Neri//"}, {{2, Scarto::VirgoletteAperte}}, {}, false},
        {"a quote never closed in the last row",
         "1;TX\n\"2;TX", {"1/TX///"}, {{2, Scarto::VirgoletteAperte}}, {}, false},
        {"the guard apostrophe removed once",
         "'0012;TX;'=SOMMA(A1);'@casa;''Neill\n", {"12/TX/=SOMMA(A1)/@casa/'Neill"}, {}, {}, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Registrato stands in for the registry, so no archive is needed to try the rules.
        const EsitoImportazione e = EsaminaCsv(c.file, Registrato);
        EXPECT_EQ(Aggiunti(e), c.aggiunti);
        EXPECT_EQ(Scartate(e), c.scartate);
        EXPECT_EQ(e.tagliate, c.tagliate);
        EXPECT_EQ(e.intestazione, c.intestazione);
    }
}

// One unreadable byte refuses everything: in the first sample the second row is well formed, yet
// nothing is added and no row is listed as rejected.
TEST(ImportazioneCsv, FileNonDiTestoRifiutatoPerIntero)
{
    // The samples holding NUL bytes give their length explicitly, because a QByteArray built from
    // a plain C string ends at the first NUL.
    const QByteArray casi[] = {
        QByteArray("1;TX;Ro\0ssi\n2;TX;Bianchi\n", 25),       // a NUL byte
        "1;TX;Rossi\x01\n",                                    // a control character
        "\xEF\xBB\xBF" "1;TX;Rossi\xFF\xFE\n",                   // not UTF-8 after the mark
        QByteArray("\xFF\xFE" "1\0;\0T\0X\0", 10),               // UTF-16
        QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),           // a picture
    };
    for (const QByteArray &c : casi) {
        // Shown in hexadecimal because the samples hold bytes that do not print.
        SCOPED_TRACE(c.toHex().toStdString());
        // An empty lookup function is passed, so no code counts as already registered.
        const EsitoImportazione e = EsaminaCsv(c, {});
        EXPECT_TRUE(e.nonTesto);
        EXPECT_TRUE(e.daAggiungere.isEmpty());
        EXPECT_TRUE(e.scartate.isEmpty());
    }
    // Tabs and page breaks are text.
    EXPECT_FALSE(EsaminaCsv("1;TX;Rossi\tjr\f\n", {}).nonTesto);
}

TEST(ImportazioneCsv, EsportareEReimportareDaLoStessoRegistro)
{
    // Each row has something that could be lost on the way: one code under both types, texts
    // starting with a formula sign or an apostrophe, separators, quotes, a line break, and outer
    // blanks that the reader strips from plain fields. The HYPERLINK text is exactly 15
    // characters, 16 with its guard, so the guard has to come off before texts are cut.
    const QVector<RigaUtente> utenti = {
        {"12345", "TX", "Rossi", "Mario", "Ingresso", {}},
        {"1", "TX", "=1+1", "+39 02", "-x", {}},
        {"2", "DKS", "@casa", "'Neill", "=HYPERLINK(\"x\")", {}},
        {"12345", "DKS", "D'Angelo; jr", "Zo\u00EB", "\"VIP\"", {}},
        {"7", "TX", "  spazi ", "", "a,b", {}},
        {"251658239", "TX", "\u20AC", "riga\ndue", "", {}},
    };
    const QByteArray file = ScriviCsv(utenti);
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF" "Codice;Tipo;Cognome;Nome;Note\r\n"));
    // No cell a spreadsheet would run as a formula.
    EXPECT_TRUE(file.contains("\r\n1;TX;'=1+1;'+39 02;'-x\r\n")) << file.toStdString();
    // The guard apostrophe goes inside the quotes, in front of the text. A text that already
    // starts with an apostrophe gets a second one, because the reader removes one: ''Neill comes
    // back as 'Neill.
    EXPECT_TRUE(file.contains("\r\n2;DKS;'@casa;''Neill;\"'=HYPERLINK(\"\"x\"\")\"\r\n")) << file.toStdString();
    const EsitoImportazione e = EsaminaCsv(file, {});
    EXPECT_TRUE(e.intestazione);
    EXPECT_TRUE(e.scartate.isEmpty());
    // An ASSERT, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(e.daAggiungere.size(), utenti.size());
    for (qsizetype i = 0; i < utenti.size(); ++i) {
        EXPECT_EQ(e.daAggiungere[i].Codice, utenti[i].Codice);
        EXPECT_EQ(e.daAggiungere[i].Tipo, utenti[i].Tipo);
        EXPECT_EQ(e.daAggiungere[i].Cognome, utenti[i].Cognome);
        EXPECT_EQ(e.daAggiungere[i].Nome, utenti[i].Nome);
        EXPECT_EQ(e.daAggiungere[i].Note, utenti[i].Note);
    }
}

TEST(ImportazioneCsv, SeparatoreDallaPrimaRiga)
{
    // Only the first line is counted: two semicolons beat one comma, and the four commas of the
    // second line do not matter.
    EXPECT_EQ(SeparatoreCsv(QStringLiteral("a;b,c;d\n1,2,3,4,5")), QLatin1Char(';'));
    // The semicolons sit inside quotes and do not count, which leaves a single comma.
    EXPECT_EQ(SeparatoreCsv(QStringLiteral("\"a;b;c\",d\n")), QLatin1Char(','));
    // With no separator on the line the semicolon is the default.
    EXPECT_EQ(SeparatoreCsv(QStringLiteral("12345\n")), QLatin1Char(';'));
}

} // namespace
