/*
 * Checks the date, time and text helpers of ztr against fixed strings, largely through tables of
 * an input and its expected result, where the input is printed when a comparison fails. Dates
 * travel as text in several layouts, so the cases also settle which layout a helper takes and
 * gives. The last test depends on process-wide state: it loads the Italian messages and replaces
 * the clock before it reads the system date, and it hands the clock an empty function when it is
 * done.
 */
#include <gtest/gtest.h>
#include "util/aiuti.h"
#include "util/orologio.h"
#include "lang/messaggi.h"

using namespace ztr;

TEST(Date, Conversioni)
{
    EXPECT_EQ(ScambiaGiornoMese("03-05-2004"), "05-03-2004");
    // The sortable form reads the day first with either separator: 05 is the day and 03 the month,
    // giving 2004 03 05.
    EXPECT_EQ(DataOrdinabile("05-03-2004"), "20040305");
    EXPECT_EQ(DataOrdinabile("05/03/2004"), "20040305");
    EXPECT_EQ(DataConTrattini("05/03/2004"), "05-03-2004");
    // Unlike DataConTrattini, which keeps the order of the fields, this conversion also swaps the
    // first two: month-day with dashes becomes day/month with slashes.
    EXPECT_EQ(DataConBarre("03-05-2004"), "05/03/2004");
}

TEST(Date, DataValida)
{
    // The first case passes although February has no day 31: the length of the month is not part
    // of the check.
    struct { const char *t; bool ok; } casi[] = {
        {"31/02/2004", true}, {"05/03/2004", true}, {"5/3/2004", false},
        {"05-03-2004", false}, {"00/03/2004", false}, {"05/13/2004", false},
        {"05/03/0000", false}, {"", false}, {"05/03/20045", false},
    };
    for (auto &c : casi)
        EXPECT_EQ(DataValida(c.t), c.ok) << c.t;
}

TEST(Ore, Validita)
{
    struct { const char *t; bool ok; } lunghe[] = {
        {"23:59:59", true}, {"00:00:00", true}, {"24:00:00", false},
        {"9:05:00", false}, {"12:5a:00", false}, {"12:60:00", false}, {"12:00:60", false},
    };
    for (auto &c : lunghe)
        EXPECT_EQ(OraValida(c.t), c.ok) << c.t;
    struct { const char *t; bool ok; } brevi[] = {
        {"23:59", true}, {"00:00", true}, {"24:00", false}, {"9:05", false},
        {"12:5a", false}, {"12.30", false}, {"12:60", false},
    };
    for (auto &c : brevi)
        EXPECT_EQ(OraBreveValida(c.t), c.ok) << c.t;
    EXPECT_EQ(MinutiDaOra("08:05"), 485);
    EXPECT_TRUE(OraNonPrecedente("08:00", "08:00"));
    EXPECT_FALSE(OraNonPrecedente("08:01", "08:00"));
}

TEST(Date, GiornoSuccessivoEBisestile)
{
    // The years 1900 and 2000 cover the century rule: a century is a leap year when 400 divides
    // it.
    struct { const char *d, *dopo; } casi[] = {
        {"28/02/2004", "29/02/2004"}, {"29/02/2004", "01/03/2004"},
        {"28/02/1900", "01/03/1900"}, {"28/02/2000", "29/02/2000"},
        {"30/04/2004", "01/05/2004"}, {"29/04/2004", "30/04/2004"},
        {"31/12/2004", "01/01/2005"}, {"31/01/2004", "01/02/2004"},
        {"09/09/2004", "10/09/2004"},
    };
    for (auto &c : casi)
        EXPECT_EQ(GiornoSuccessivo(c.d), c.dopo) << c.d;
    EXPECT_TRUE(Bisestile(2000));
    EXPECT_FALSE(Bisestile(1900));
    EXPECT_TRUE(Bisestile(2004));
    EXPECT_FALSE(Bisestile(2003));
}

TEST(Testi, Pulizia)
{
    EXPECT_EQ(TogliZeriIniziali("000012345"), "12345");
    EXPECT_EQ(TogliZeriIniziali("0"), "");
    EXPECT_EQ(TogliZeriIniziali("0000"), "");
    EXPECT_EQ(SoloCifre("a1 b2-3x"), "123");
    EXPECT_EQ(SoloCifre(""), "");
    EXPECT_EQ(TogliAmpersand("&Lista &Utenti"), "Lista Utenti");
    EXPECT_EQ(Centra("abc", 10), "   abc    ");
    EXPECT_EQ(Centra("abcdef", 3), "abcdef");
    EXPECT_EQ(Centra("", 2), "  ");
    EXPECT_EQ(ValoreIntero("  2 "), 2);
    EXPECT_EQ(ValoreIntero("-1"), -1);
    EXPECT_EQ(ValoreIntero("abc"), 0);
    EXPECT_EQ(ValoreIntero(""), 0);
    EXPECT_EQ(ValoreIntero("12abc"), 12);
    // A fraction is rounded, not cut.
    EXPECT_EQ(ValoreIntero("2.6"), 3);
}

TEST(Date, DataEstesaUsaOrologioEMessaggi)
{
    CaricaMessaggi(LinguaItaliano);
    ImpostaOrologio([] { return QDateTime(QDate(2004, 1, 5), QTime(8, 5, 9)); });
    EXPECT_EQ(DataEstesa(), QString::fromUtf8("Lunedì, 05 Gennaio 2004"));
    EXPECT_EQ(DataDiSistema(), "01-05-2004");
    EXPECT_EQ(OraDiSistema(), "08:05:09");
    // 5 January 2004 is a Monday, so a result of 2 means that the week is counted from Sunday as
    // 1.
    EXPECT_EQ(GiornoSettimana(), 2);
    ImpostaOrologio({});
}
