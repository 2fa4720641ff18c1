/*
 * Checks how a code too long for a protocol is shortened, and the report of users whose shortened
 * codes coincide. Codes go through CodiceTroncato, are sorted by truncated code as the archive
 * would deliver them, and RigheDoppioni turns neighbours with equal values into report lines.
 * FileDoppioni then encodes those lines for the file, and the last tests check the Windows-1252
 * conversion in both directions. All of it works in memory, with no registry.
 */
#include <gtest/gtest.h>
#include "registry/troncato.h"

#include <algorithm>

using namespace ztr;

namespace {

// An empty atteso means the code has no truncated form: either it fits the protocol or the
// protocol has no rule.
struct CasoTroncato {
    const char *codice;
    int protocollo;
    const char *atteso;
};

} // namespace

TEST(CodiceTroncato, RegolaPerProtocollo)
{
    // Protocols 1, 3, 4, 7 and 8 cut in two steps. A code over the limit keeps its last digits,
    // and if that is still over the limit it loses one more. Under 1 the limit is 16777215:
    // 116777215 becomes 16777215 and stops there, but 116777216 becomes 16777216, still too large,
    // and ends as 6777216. Under 3, 70000 stays too large with five digits and becomes 0000.
    // Leading zeros are kept. Protocol 15 takes the last five hexadecimal digits: 1048577 is
    // 100001, which gives 00001.
    const CasoTroncato casi[] = {
        // the worked examples
        {"123456789", 1, "3456789"},
        {"100000005", 1, "00000005"},
        {"70000", 3, "0000"},
        {"255", 15, "000FF"},
        {"16777215", 1, ""},
        // protocol 1: at the limit, one above, second cut
        {"16777216", 1, "6777216"},
        {"116777215", 1, "16777215"},
        {"116777216", 1, "6777216"},
        // protocols 3 and 4
        {"65535", 3, ""},
        {"65536", 4, "5536"},
        {"165535", 3, "65535"},
        {"165536", 4, "5536"},
        {"1", 3, ""},
        // protocols 7 and 8
        {"524287", 7, ""},
        {"524288", 8, "24288"},
        {"1524287", 7, "524287"},
        {"1000042", 8, "000042"},
        // protocol 10: the last 8 digits, no second cut
        {"99999999", 10, ""},
        {"100000000", 10, "00000000"},
        {"251658239", 10, "51658239"},
        // protocol 15: always five hexadecimal digits
        {"1", 15, "00001"},
        {"1048577", 15, "00001"},
        {"1048575", 15, "FFFFF"},
        {"251658239", 15, "FFFFF"},
        // no rule
        {"251658239", 0, ""},
        {"251658239", 2, ""},
        {"251658239", 13, ""},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CodiceTroncato(c.codice, c.protocollo), QString(c.atteso))
            << c.codice << " under " << c.protocollo;
}

TEST(CodiceTroncato, ProtocolliConRegola)
{
    for (int p = 0; p <= 15; ++p)
        EXPECT_EQ(ProtocolloConRegola(p), QList<int>({1, 3, 4, 7, 8, 10, 15}).contains(p)) << p;
}

namespace {

// Does the work of the archive query: codes without a truncated form are left out and the rest
// sorted, so that members of a group are adjacent.
QVector<RigaUtente> Troncati(int protocollo, const QStringList &codici)
{
    QVector<RigaUtente> righe;
    for (const QString &c : codici) {
        RigaUtente r;
        r.Codice = c;
        r.CodTronc = CodiceTroncato(c, protocollo);
        if (!r.CodTronc.isEmpty())
            righe << r;
    }
    // as the archive orders them: truncated code, then code
    std::sort(righe.begin(), righe.end(), [](const RigaUtente &a, const RigaUtente &b) {
        // Both comparisons are on text, so 170000 comes before 70000 within the group 0000.
        return std::pair(a.CodTronc, a.Codice) < std::pair(b.CodTronc, b.Codice);
    });
    return righe;
}

// Both columns are right-aligned in 20 characters; with the blank and the bar between them a line
// is 42 wide, the same as the rule.
QString Riga(const char *codice, const char *troncato)
{
    return QString("%1 |%2").arg(codice, 20).arg(troncato, 20);
}

} // namespace

TEST(ReportDoppioni, GruppiDiCodiciTroncatiUguali)
{
    const QString linea(42, QChar(0xAD));
    const QString testa = Riga("CODICE REALE", "CODICE TRONCATO");
    struct Caso {
        const char *nome;
        int protocollo;
        QStringList codici;
        // Expected lines after the heading and the rule. Left empty when there is no collision, in
        // which case the report has no lines at all, not even a heading.
        QStringList corpo;
    } casi[] = {
        {"a code that fits is not compared", 3, {"65535", "165535", "265535"},
         {Riga("165535", "65535"), Riga("265535", "65535")}},
        {"every code has a hexadecimal truncation", 15, {"1", "1048577", "2"},
         {Riga("1", "00001"), Riga("1048577", "00001")}},
        {"three users of one group appear once each", 3, {"165535", "265535", "365535"},
         {Riga("165535", "65535"), Riga("265535", "65535"), Riga("365535", "65535")}},
        {"groups follow each other", 3, {"165535", "265535", "70000", "170000"},
         {Riga("170000", "0000"), Riga("70000", "0000"),
          Riga("165535", "65535"), Riga("265535", "65535")}},
        {"no collision", 3, {"165535", "165536"}, {}},
        {"no truncated code", 3, {"1", "2"}, {}},
    };
    for (const auto &c : casi) {
        const QStringList righe =
            RigheDoppioni(Troncati(c.protocollo, c.codici), "Codice Reale", "Codice Troncato");
        if (c.corpo.isEmpty()) {
            EXPECT_TRUE(righe.isEmpty()) << c.nome;
            continue;
        }
        EXPECT_EQ(righe, QStringList({testa, linea}) + c.corpo) << c.nome;
    }
}

TEST(ReportDoppioni, IntestazioneLungaTieneLeUltimeVenti)
{
    const QStringList righe = RigheDoppioni(Troncati(3, {"165535", "265535"}),
                                            "Real code of the user here", " Truncated code ");
    ASSERT_FALSE(righe.isEmpty());
    // Headings are put in upper case and cut from the left: the first has 26 characters and loses
    // "REAL C". The second has 16 with its own blanks, which are kept, and is padded with four
    // more.
    EXPECT_EQ(righe[0], QString("ODE OF THE USER HERE |     TRUNCATED CODE "));
}

TEST(ReportDoppioni, FileInWindows1252ConCrLf)
{
    const QStringList righe = RigheDoppioni(Troncati(3, {"165535", "265535"}), "Code réel", "Code tronqué");
    const QByteArray b = FileDoppioni(righe);
    const QList<QByteArray> linee = b.split('\n');
    ASSERT_EQ(linee.size(), 5);   // four lines and what follows the last LF
    EXPECT_TRUE(linee.last().isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(linee[i].endsWith('\r')) << i;
    // The accented capital is the single byte C9, so the padding counts characters: 11 blanks
    // before the nine of the first heading, 8 before the twelve of the second. The literal is
    // split after \xC9 because the E that follows would be read as another hexadecimal digit.
    EXPECT_EQ(linee[0], QByteArray(11, ' ') + "CODE R\xC9" "EL |" + QByteArray(8, ' ') + "CODE TRONQU\xC9\r");
    EXPECT_EQ(linee[1], QByteArray(42, '\xAD') + '\r');
    // 42 characters and the CR.
    EXPECT_EQ(linee[2].size(), 43);
    EXPECT_EQ(DaWindows1252(b), righe.join("\r\n") + "\r\n");
}

TEST(ReportDoppioni, CodicePagina1252)
{
    // The last character does not exist in code page 1252. It is written as "?", and it stays a
    // question mark when read back.
    const QString testo = QString::fromUtf8("a€‚ƒ„…Ÿ é\xC2\xAD") + QChar(0x4E00);
    const QByteArray b = InWindows1252(testo);
    EXPECT_EQ(b, QByteArray("a\x80\x82\x83\x84\x85\x9F \xE9\xAD?"));
    EXPECT_EQ(DaWindows1252(b), testo.left(testo.size() - 1) + "?");
    // bytes without a character in the code page come back as themselves
    EXPECT_EQ(DaWindows1252("\x81\x8D").size(), 2);
    // every byte reads back as itself
    QByteArray tutti;
    for (int i = 0; i < 256; ++i)
        tutti += char(i);
    // This includes bytes such as 81 and 8D, to which the code page gives no character, so reading
    // a file and writing it again changes nothing.
    EXPECT_EQ(InWindows1252(DaWindows1252(tutti)), tutti);
}
