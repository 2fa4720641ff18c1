/*
 * Helpers that cut, check and rebuild texts holding numbers, dates and times, with no state of
 * their own. The date functions work by character position: they slice with Car, read the pieces
 * through ValoreIntero or ValoreNumerico and pad with DueCifre. A text in another layout is
 * therefore cut at the same places and not rejected; testing the layout is left to DataValida,
 * OraValida and OraBreveValida. DataEstesa alone depends on something outside its arguments, the
 * clock behind Adesso and the message texts loaded at that moment.
 */
#include "util/aiuti.h"
#include "util/orologio.h"
#include "lang/messaggi.h"

#include <cmath>

namespace ztr {

namespace {
// Characters a..b (1-based, inclusive) of t; positions past the end give less.
QString Car(const QString &t, int a, int b)
{
    if (a > t.size() || b < a)
        return {};
    return t.mid(a - 1, b - a + 1);
}

QString DueCifre(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// ASCII digits only, whereas QChar::isDigit would also accept the digits of other scripts.
bool Cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// Scans sign, digits and decimal part by hand and converts just that stretch, so "12abc" gives 12
// and "1e5" gives 1.
double ValoreNumerico(const QString &t)
{
    int i = 0;
    const int n = t.size();
    while (i < n && (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('\t')))
        ++i;
    const int inizio = i;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool cifre = false;
    while (i < n && Cifra(t[i])) {
        ++i;
        cifre = true;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && Cifra(t[i])) {
            ++i;
            cifre = true;
        }
    }
    // A lone sign or point, such as "-" or ".", has no digit and counts as 0.
    if (!cifre)
        return 0;
    bool ok = false;
    const double v = t.mid(inizio, i - inizio).toDouble(&ok);
    return ok ? v : 0;
}

int ValoreIntero(const QString &t)
{
    // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3.
    const double v = std::round(ValoreNumerico(t));
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Each separator moves with its field: "03-25-2024" becomes "25-03-2024", and a second call
// restores the first text.
QString ScambiaGiornoMese(const QString &d)
{
    return Car(d, 4, 6) + Car(d, 1, 3) + Car(d, 7, 10);
}

QString DataConBarre(const QString &d)
{
    QString r = ScambiaGiornoMese(d);
    if (r.size() >= 3)
        r[2] = QLatin1Char('/');
    if (r.size() >= 6)
        r[5] = QLatin1Char('/');
    return r;
}

// "25/03/2024" gives "20240325", so comparing two results as text compares the dates.
QString DataOrdinabile(const QString &d)
{
    return Car(d, 7, 10) + Car(d, 4, 5) + Car(d, 1, 2);
}

QString DataConTrattini(const QString &d)
{
    QString r = d;
    if (r.size() >= 3)
        r[2] = QLatin1Char('-');
    if (r.size() >= 6)
        r[5] = QLatin1Char('-');
    return r;
}

bool DataValida(const QString &t)
{
    if (t.size() != 10 || t[2] != QLatin1Char('/') || t[5] != QLatin1Char('/'))
        return false;
    const double g = ValoreNumerico(Car(t, 1, 2));
    const double m = ValoreNumerico(Car(t, 4, 5));
    const double a = ValoreNumerico(Car(t, 7, 10));
    return g >= 1 && g <= 31 && m >= 1 && m <= 12 && a >= 1;
}

bool OraValida(const QString &t)
{
    if (t.size() != 8 || t[2] != QLatin1Char(':') || t[5] != QLatin1Char(':'))
        return false;
    // With digits assured here, the toInt calls below cannot meet a sign or a blank.
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!Cifra(t[i]))
            return false;
    const int h = Car(t, 1, 2).toInt(), m = Car(t, 4, 5).toInt(), s = Car(t, 7, 8).toInt();
    return h <= 23 && m <= 59 && s <= 59;
}

bool OraBreveValida(const QString &t)
{
    if (t.size() != 5 || t[2] != QLatin1Char(':'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (!Cifra(t[i]))
            return false;
    return Car(t, 1, 2).toInt() <= 23 && Car(t, 4, 5).toInt() <= 59;
}

// Expects DD/MM/YYYY, since the month-end branches write "/" themselves. For "28/02/2023" the day
// is not below 28, so meseDopo gives "01/03/2023"; "31/12/2023" gives "01/01/2024".
QString GiornoSuccessivo(const QString &d)
{
    const int g = ValoreIntero(Car(d, 1, 2));
    const int m = ValoreIntero(Car(d, 4, 5));
    const int a = ValoreIntero(Car(d, 7, 10));
    const auto giornoDopo = [&] { return DueCifre(g + 1) + Car(d, 3, 10); };
    const auto meseDopo = [&] { return QStringLiteral("01/") + DueCifre(m + 1) + Car(d, 6, 10); };
    if (m == 2) {
        const bool bis = Bisestile(static_cast<int16_t>(a));
        return (bis ? g < 29 : g < 28) ? giornoDopo() : meseDopo();
    }
    if (m == 4 || m == 6 || m == 9 || m == 11)
        return g < 30 ? giornoDopo() : meseDopo();
    if (g < 31)
        return giornoDopo();
    if (m < 12)
        return meseDopo();
    return QStringLiteral("01/01/") + QString::number(a + 1).rightJustified(4, QLatin1Char('0'));
}

bool Bisestile(int16_t anno)
{
    const QString t = QString::number(anno);
    if (!t.endsWith(QLatin1String("00")))
        return anno % 4 == 0;
    // In a four-digit century year the first two digits decide: 1900 gives 19, not leap, and 2000
    // gives 20, leap.
    return ValoreIntero(t.left(2)) % 4 == 0;
}

QString DataEstesa()
{
    const QDate oggi = Adesso().date();
    const QString *giorni[] = {&msgSunday, &msgMonday, &msgTuesday, &msgWednesday,
                               &msgThursday, &msgFriday, &msgSaturday};
    const QString *mesi[] = {&msgJanuary, &msgFebruary, &msgMarch, &msgApril,
                             &msgMay, &msgJune, &msgJuly, &msgAugust,
                             &msgSeptember, &msgOctober, &msgNovember, &msgDecember};
    // Qt numbers Sunday 7, which the remainder turns into index 0.
    return *giorni[oggi.dayOfWeek() % 7] + QStringLiteral(", ") + DueCifre(oggi.day())
        + QLatin1Char(' ') + *mesi[oggi.month() - 1] + QLatin1Char(' ')
        + QString::number(oggi.year()).rightJustified(4, QLatin1Char('0'));
}

// Minutes are the last two characters, so "08:30" gives 510, while a text with seconds would have
// those read as minutes.
int MinutiDaOra(const QString &hhmm)
{
    return ValoreIntero(Car(hhmm, 1, 2)) * 60 + ValoreIntero(hhmm.right(2));
}

bool OraNonPrecedente(const QString &inizio, const QString &fine)
{
    return MinutiDaOra(fine) >= MinutiDaOra(inizio);
}

QString SoloCifre(const QString &t)
{
    QString r;
    for (QChar c : t)
        if (Cifra(c))
            r += c;
    return r;
}

// A text of zeros alone becomes empty, not "0".
QString TogliZeriIniziali(const QString &t)
{
    int i = 0;
    while (i < t.size() && t[i] == QLatin1Char('0'))
        ++i;
    return t.mid(i);
}

QString TogliAmpersand(const QString &t)
{
    QString r = t;
    r.remove(QLatin1Char('&'));
    return r;
}

// An odd blank goes to the right: "abc" in width 6 gets 1 before and 2 after. Text longer than w
// comes back whole.
QString Centra(const QString &t, int w)
{
    const int sinistra = std::max(0, (w - static_cast<int>(t.size())) / 2);
    const int destra = std::max(0, w - static_cast<int>(t.size()) - sinistra);
    return QString(sinistra, QLatin1Char(' ')) + t + QString(destra, QLatin1Char(' '));
}

bool InizioDiFormula(const QString &t)
{
    // The empty test must come first, as front() needs at least one character.
    return !t.isEmpty() && QStringView(u"=+-@").contains(t.front());
}

} // namespace ztr
