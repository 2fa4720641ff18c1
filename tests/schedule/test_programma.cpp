/*
 * Checks the rule that decides whether the schedule is enabled at a given moment, once with the
 * minute, weekday and date passed in and once with them taken from the program clock. The first
 * test runs a table of cases through the function, and each row carries its own bands, holidays
 * and expected answer. The second replaces the clock with fixed times and resets it at the end,
 * because the clock is shared with the rest of the program.
 */
#include "schedule/programma.h"

#include "util/orologio.h"

#include <gtest/gtest.h>

namespace {

using ztr::Fascia;
using ztr::InFasciaAbilitata;
using ztr::Periodo;

// Weekday numbers start at Sunday = 1, while the giorni array starts at Monday: Lun (2) reads
// giorni[0], Sab (7) reads giorni[5] and Dom (1) reads giorni[6].
enum { Dom = 1, Lun, Mar, Mer, Gio, Ven, Sab };

// giorni: seven characters Monday..Sunday, 'X' or ' '.
Fascia F(const char *da, const char *a, const char *giorni)
{
    // The loop reads seven characters whatever the length of the text, so giorni must be padded
    // with blanks up to Sunday.
    Fascia f;
    for (int i = 0; i < 7; ++i)
        f.giorni[i] = QString(QLatin1Char(giorni[i]));
    f.Da = QString::fromLatin1(da);
    f.A = QString::fromLatin1(a);
    return f;
}

// Minutes since midnight from a text with two-digit hours: "18:01" gives 18 * 60 + 1 = 1081.
int Min(const char *hhmm)
{
    return QString::fromLatin1(hhmm).left(2).toInt() * 60 + QString::fromLatin1(hhmm).mid(3).toInt();
}

struct Caso
{
    const char *nome;
    const char *ora;
    int giorno;
    const char *oggi;
    QVector<Fascia> fasce;
    QVector<Periodo> ferie;
    bool atteso;
};

TEST(InFasciaAbilitata, Casi)
{
    const QVector<Fascia> lunedi{F("08:00", "18:00", "X      ")};
    // At 09:30 on Tuesday both bands cover the time but only the second has the day, so the search
    // must go on past a band that fails on its day alone.
    const QVector<Fascia> sovrapposte{F("08:00", "10:00", "X      "),
                                      F("09:00", "12:00", "XXXXXXX")};
    const QVector<Fascia> sempre{F("00:00", "23:59", "XXXXXXX")};
    // Days are yyyymmdd texts and both ends belong to the holiday: the 24th and 26th are off, the
    // 23rd and 27th are not.
    const QVector<Periodo> natale{{"20041224", "20041226"}};
    const QVector<Periodo> dueFerie{{"20041201", "20041202"}, {"20041224", "20041226"}};

    const Caso casi[] = {
        {"before the start", "07:59", Lun, "20041227", lunedi, {}, false},
        {"start included", "08:00", Lun, "20041227", lunedi, {}, true},
        {"end included", "18:00", Lun, "20041227", lunedi, {}, true},
        {"after the end", "18:01", Lun, "20041227", lunedi, {}, false},
        {"Sunday, field empty", "12:00", Dom, "20041226", lunedi, {}, false},
        {"Tuesday, not Monday", "12:00", Mar, "20041228", lunedi, {}, false},
        {"overlap: second band enables", "09:30", Mar, "20041228", sovrapposte, {}, true},
        {"overlap: past both", "12:01", Lun, "20041227", sovrapposte, {}, false},
        {"Sunday reads Domenica", "10:00", Dom, "20041219", {F("08:00", "12:00", "      X")}, {}, true},
        {"Saturday reads Sabato", "10:00", Sab, "20041218", {F("08:00", "12:00", "     X ")}, {}, true},
        {"Saturday not Domenica", "10:00", Sab, "20041218", {F("08:00", "12:00", "      X")}, {}, false},
        {"lower-case x does not count", "10:00", Lun, "20041227", {F("08:00", "12:00", "x      ")}, {}, false},
        {"end before start", "10:00", Lun, "20041227", {F("12:00", "08:00", "XXXXXXX")}, {}, false},
        {"search stops at a later start", "09:00", Lun, "20041227",
         {F("10:00", "12:00", "XXXXXXX"), F("08:00", "11:00", "XXXXXXX")}, {}, false},
        {"no bands", "10:00", Lun, "20041227", {}, {}, false},
        {"holiday inside", "10:00", Sab, "20041225", sempre, natale, false},
        {"holiday first day", "10:00", Ven, "20041224", sempre, natale, false},
        {"holiday last day", "10:00", Dom, "20041226", sempre, natale, false},
        {"day after the holiday", "10:00", Lun, "20041227", sempre, natale, true},
        {"day before the holiday", "10:00", Gio, "20041223", sempre, natale, true},
        {"second period covers", "10:00", Sab, "20041225", sempre, dueFerie, false},
        {"between periods", "10:00", Ven, "20041210", sempre, dueFerie, true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(InFasciaAbilitata(Min(c.ora), c.giorno, QString::fromLatin1(c.oggi), c.fasce, c.ferie),
                  c.atteso)
            << c.nome;
}

TEST(InFasciaAbilitata, DallOrologio)
{
    const QVector<Fascia> lunedi{F("08:00", "18:00", "X      ")};
    const QVector<Periodo> natale{{"20041224", "20041226"}};
    // Sets the clock to a day of December 2004, 30 seconds into the minute. The inner lambda
    // copies g, h and m because it is called after alle has returned.
    const auto alle = [](int g, int h, int m) {
        ztr::ImpostaOrologio([=] { return QDateTime(QDate(2004, 12, g), QTime(h, m, 30)); });
    };
    alle(27, 8, 0); // Monday
    EXPECT_TRUE(InFasciaAbilitata(lunedi, natale));
    alle(27, 18, 1);
    EXPECT_FALSE(InFasciaAbilitata(lunedi, natale));
    alle(20, 17, 59); // Monday a week earlier
    EXPECT_TRUE(InFasciaAbilitata(lunedi, natale));
    alle(26, 10, 0); // Sunday, holiday
    // The band has Sunday enabled, so only the holiday can make this false.
    EXPECT_FALSE(InFasciaAbilitata({F("08:00", "18:00", "XXXXXXX")}, natale));
    ztr::ImpostaOrologio({});
}

} // namespace
