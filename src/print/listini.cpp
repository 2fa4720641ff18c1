/*
 * Turns column descriptions and row texts into lines of fixed-width fields. Adatta fits one text
 * to one field, and RigheIntestazione and PartiRiga join the fitted fields with a blank for each,
 * using the same widths so that header and row lines come out equally long.
 */
#include "print/listini.h"

#include "lang/messaggi.h"
#include "util/aiuti.h"

namespace ztr {

QString Colonna::Intestazione() const
{
    return intestazione ? *intestazione : QString::fromUtf8(letterale);
}

QString Colonna::IntestazioneGriglia() const
{
    return intestazioneGriglia ? *intestazioneGriglia : Intestazione();
}

QString Adatta(const QString &testo, Regola regola, int n)
{
    // For n = 5, Sinistra turns "AB" into "AB   " and "ABCDEFG" into "ABCDE", while Destra turns
    // "ABCDEFG" into "CDEFG".
    const QString vuoti(n, QLatin1Char(' '));
    switch (regola) {
    case Regola::Sinistra:
        return (testo + vuoti).left(n);
    case Regola::Destra:
        return (vuoti + testo).right(n);
    case Regola::Centro:
        return Centra(testo, n);
    case Regola::Vuoto:
        break;
    }
    return vuoti;
}

std::pair<QString, QString> DividiIntestazione(const QString &testo)
{
    const qsizetype i = testo.indexOf(QLatin1Char(' '));
    if (i >= 0)
        return {testo.left(i), testo.mid(i + 1)};
    // One word: at its first inner hyphen, which stays on the first line.
    const qsizetype t = testo.indexOf(QLatin1Char('-'), 1);
    // A word whose first inner hyphen is its last character stays whole, as nothing would be left
    // for the second line.
    if (t > 0 && t + 1 < testo.size())
        return {testo.left(t + 1), testo.mid(t + 1)};
    return {testo, QString()};
}

std::pair<QString, QString> RigheIntestazione(const DescrizioneListino &d)
{
    QString uno, due;
    for (const Colonna &c : d.colonne) {
        QString a = c.Intestazione(), b;
        if (c.divisa)
            std::tie(a, b) = DividiIntestazione(a);
        uno += QLatin1Char(' ') + Adatta(a, c.intestazioneRegola, c.larghezza);
        due += QLatin1Char(' ') + Adatta(b, c.intestazioneRegola, c.larghezza);
    }
    return {uno, due};
}

std::pair<QString, QString> PartiRiga(const DescrizioneListino &d, const QStringList &valori)
{
    QString prima, resto;
    for (int i = 0; i < d.colonne.size(); ++i) {
        const Colonna &c = d.colonne[i];
        // value(i) gives an empty text past the end of valori, so a short row is filled with
        // blanks.
        const QString cella = Adatta(valori.value(i), c.regola, c.larghezza);
        // The bold cell has its blank behind it instead of in front; at width 4 it still takes 5
        // characters.
        if (i == 0 && d.primaParteGrassetto)
            prima = cella + QLatin1Char(' ');
        else
            resto += QLatin1Char(' ') + cella;
    }
    return {prima, resto};
}

QString TestoRiga(const DescrizioneListino &d, const QStringList &valori)
{
    const auto [prima, resto] = PartiRiga(d, valori);
    return prima + resto;
}

} // namespace ztr
