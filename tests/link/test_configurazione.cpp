/*
 * Feeds tables of configuration lines to AnalizzaRisposta and of protocol names to
 * NumeroProtocollo, and compares the results row by row. The parse gives a name, a site flag and a
 * channel flag, and these three are the input of the protocol number. The two tables test each
 * step by itself, and the last test joins them, so a name that the two functions spell differently
 * shows up there as a wrong number. The rows use EXPECT, so one failing row does not hide the rows
 * after it.
 */
#include "link/configurazione.h"

#include <gtest/gtest.h>

namespace ztr {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RisultatoConfig. Without it a failed comparison would not show the fields by name.
void PrintTo(const RisultatoConfig &r, std::ostream *os)
{
    *os << "{Nome=\"" << r.Nome.toStdString() << "\" Sito=" << r.Sito << " Stato=\""
        << r.Stato.toStdString() << "\" Canali=\"" << r.Canali.toStdString() << "\" J1=\""
        << r.J1.toStdString() << "\" InfoCanale=" << r.InfoCanale << " Ponte=" << r.Ponte
        << " Pc=" << r.Pc << " Versione=\"" << r.Versione.toStdString() << "\"}";
}
} // namespace ztr

namespace {

using ztr::AnalizzaRisposta;
using ztr::NumeroProtocollo;
using ztr::RisultatoConfig;

// The text that follows the configuration line, beginning with the line feed that ends it. The
// version is expected to stop at the blank, so this gives "103", while "\nVERSION:1" in the table,
// with no blank, gives "1".
const QString kVer = QStringLiteral("\nVERSION:103 ZTR");

struct CasoRisposta
{
    const char *riga;
    QString versione;
    // Rows fill this by position, so a change in the order of the members of RisultatoConfig moves
    // the expected values to other fields, often without a compile error because several
    // neighbours are integers.
    RisultatoConfig atteso;
};

TEST(AnalizzaRisposta, Casi)
{
    // In the first row the name is what stands before " SITO", the site mark sets Sito to 1, "+CH"
    // sets InfoCanale to 1, the text after "CH:" up to the blank is "ABCD", and the final "J1"
    // gives "0N". That value is written with the digit zero, so a comparison with the letter O
    // would fail. A line without "ENABLE" is expected to give "DISABLE".
    const CasoRisposta casi[] = {
        {"WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1", kVer,
         {"WIEGAND 26 BIT", 1, "ENABLE", "ABCD", "0N", 1, 1, 1, "103"}},
        {"WIEGAND 26 BIT +CH CH:ABCD ENABLE J1", kVer,
         {"WIEGAND 26 BIT", 0, "ENABLE", "ABCD", "0N", 1, 1, 1, "103"}},
        {"WIEGAND 37 BIT HID D10302 +CH CH:AB DISABLE PC BRIDGE", kVer,
         {"WIEGAND 37 BIT HID D10302", 0, "DISABLE", "AB", "OFF", 1, 0, 0, "103"}},
        {"WIEGAND 37 BIT HID SITO CH:C ENABLE", kVer,
         {"WIEGAND 37 BIT HID", 1, "ENABLE", "C", "OFF", 0, 1, 1, "103"}},
        // "+CH" is cut first: a later "SITO" goes with it.
        {"WIEGAND 26 BIT +CH SITO CH:AB ENABLE", kVer,
         {"WIEGAND 26 BIT", 0, "ENABLE", "AB", "OFF", 1, 1, 1, "103"}},
        // "J1" counts only at the very end.
        {"ISO2 CH:ABCD J1 ENABLE", kVer,
         {"ISO2", 0, "ENABLE", "ABCD", "OFF", 0, 1, 1, "103"}},
        // Empty configuration line: "-1" and nothing else, version included.
        {"", kVer, {"-1", 0, "", "", "", 0, 0, 0, ""}},
        // Version text: nothing after the line feed of the configuration line
        // means no version line came: "--".
        {"VELMOR CH:A ENABLE", "\n", {"VELMOR", 0, "ENABLE", "A", "OFF", 0, 1, 1, "--"}},
        {"VELMOR CH:A ENABLE", "", {"VELMOR", 0, "ENABLE", "A", "OFF", 0, 1, 1, "--"}},
        {"VELMOR CH:A ENABLE", "\nVERSION:1", {"VELMOR", 0, "ENABLE", "A", "OFF", 0, 1, 1, "1"}},
        // No "CH:": the whole line is the head, no channels.
        {"ISO2", kVer, {"ISO2", 0, "DISABLE", "", "OFF", 0, 1, 1, "103"}},
        {"WIEGAND 50 BIT SITO ENABLE", kVer,
         {"WIEGAND 50 BIT", 1, "ENABLE", "", "OFF", 0, 1, 1, "103"}},
        // No blank after the channels: they run to the end.
        {"RS_C CH:ABCD", kVer, {"RS_C", 0, "DISABLE", "ABCD", "OFF", 0, 1, 1, "103"}},
        {"RS_C CH:", kVer, {"RS_C", 0, "DISABLE", "", "OFF", 0, 1, 1, "103"}},
        // Cuts without a blank in front, or at the very start.
        {"CH:AB ENABLE", kVer, {"", 0, "ENABLE", "AB", "OFF", 0, 1, 1, "103"}},
        {"ISO2CH:AB", kVer, {"ISO2", 0, "DISABLE", "AB", "OFF", 0, 1, 1, "103"}},
        {"ISO2+CH CH:AB", kVer, {"ISO2", 0, "DISABLE", "AB", "OFF", 1, 1, 1, "103"}},
        {"+CH CH:AB", kVer, {"", 0, "DISABLE", "AB", "OFF", 1, 1, 1, "103"}},
        {"SITO", kVer, {"", 1, "DISABLE", "", "OFF", 0, 1, 1, "103"}},
    };
    // All rows fail at the same source line, so the message carries the input line to tell them
    // apart.
    for (const CasoRisposta &c : casi)
        EXPECT_EQ(AnalizzaRisposta(QString::fromLatin1(c.riga), c.versione), c.atteso)
            << "line \"" << c.riga << "\"";
}

struct CasoProtocollo
{
    const char *nome;
    int16_t sito, canale, numero;
};

TEST(NumeroProtocollo, Tabella)
{
    // The flags matter differently for each name. For "WIEGAND 26 BIT" without a site the channel
    // flag changes nothing (1 both times), with a site it chooses 3 or 4. For the D10302 and 50
    // bit names the site is ignored and the channel flag chooses, 9 or 10 and 11 or 12. Names must
    // match exactly: another case, a trailing blank, a doubled blank or a mere prefix such as
    // "ISO" gives 0.
    const CasoProtocollo casi[] = {
        {"WIEGAND 26 BIT", 0, 0, 1},
        {"WIEGAND 26 BIT", 0, 1, 1},
        {"WIEGAND 26 BIT", 1, 1, 3},
        {"WIEGAND 26 BIT", 1, 0, 4},
        {"WIEGAND 37 BIT HID", 0, 0, 5},
        {"WIEGAND 37 BIT HID", 0, 1, 6},
        {"WIEGAND 37 BIT HID", 1, 1, 7},
        {"WIEGAND 37 BIT HID", 1, 0, 8},
        {"WIEGAND 37 BIT HID D10302", 0, 0, 9},
        {"WIEGAND 37 BIT HID D10302", 1, 0, 9},
        {"WIEGAND 37 BIT HID D10302", 0, 1, 10},
        {"WIEGAND 37 BIT HID D10302", 1, 1, 10},
        {"WIEGAND 50 BIT", 0, 0, 11},
        {"WIEGAND 50 BIT", 1, 0, 11},
        {"WIEGAND 50 BIT", 1, 1, 12},
        {"WIEGAND 50 BIT", 0, 1, 12},
        {"VELMOR", 1, 1, 13},
        {"VELMOR", 0, 0, 13},
        {"ISO2", 0, 1, 14},
        {"RS_C", 1, 0, 15},
        {"-1", 0, 0, 0},
        {"", 0, 0, 0},
        {"wiegand 26 bit", 0, 0, 0},
        {"WIEGAND 26 BIT ", 0, 0, 0},
        {"WIEGAND  26 BIT", 0, 0, 0},
        {"ISO", 0, 0, 0},
    };
    for (const CasoProtocollo &c : casi)
        EXPECT_EQ(NumeroProtocollo(QString::fromLatin1(c.nome), c.sito, c.canale), c.numero)
            << c.nome << " sito=" << c.sito << " canale=" << c.canale;
}

TEST(NumeroProtocollo, DalleRisposte)
{
    // The three lines of the edge cases, end to end through the parse.
    const auto numero = [](const char *riga) {
        const RisultatoConfig r = AnalizzaRisposta(QString::fromLatin1(riga), kVer);
        // For the D10302 line the parse gives Sito 0 and InfoCanale 1, hence 10. An empty line is
        // parsed to the name "-1", which has no number, hence 0.
        return NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale);
    };
    EXPECT_EQ(numero("WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1"), 3);
    EXPECT_EQ(numero("WIEGAND 26 BIT +CH CH:ABCD ENABLE J1"), 1);
    EXPECT_EQ(numero("WIEGAND 26 BIT CH:ABCD ENABLE J1"), 1);
    EXPECT_EQ(numero("WIEGAND 37 BIT HID D10302 +CH CH:AB DISABLE PC BRIDGE"), 10);
    EXPECT_EQ(numero(""), 0);
}

} // namespace
