/*
 * Asks the interface who it is and turns the text it sends back into a RisultatoConfig. ConfigInt
 * sends the query until the banner matches, reads the configuration and version lines, and leaves
 * their parsing to AnalizzaRisposta. NumeroProtocollo then maps the name and the two flags to a
 * number. The last two work on text alone and need no port.
 */
#include "link/configurazione.h"

#include "link/portaseriale.h"

#include <QDeadlineTimer>

namespace ztr {

namespace {

constexpr int kLimiteRisposta = 1000; // ms from "&IC"
constexpr int kTentativi = 3;
constexpr int kCR = 13;

// The text before pos, without the blank that precedes pos when there is one.
QString TagliaPrima(const QString &testa, qsizetype pos)
{
    QString t = testa.left(pos);
    if (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// Characters until a carriage return (not included) or the deadline.
QString LeggiRiga(PortaSeriale &porta, const QDeadlineTimer &scadenza)
{
    // A timeout or a negative result ends the line like a carriage return does, so the text may be
    // a partial line.
    QString riga;
    while (!scadenza.hasExpired()) {
        const int c = porta.LeggiCarattere(scadenza);
        if (c < 0 || c == kCR)
            break;
        riga += QChar(char16_t(c)); // Latin-1
    }
    return riga;
}

} // namespace

// Cuts the name free from right to left. "WIEGAND 26 BIT SITO +CH CH:12 ENABLE" loses "CH:" and
// what follows, then "+CH", then "SITO", leaving "WIEGAND 26 BIT" with both flags 1, channels "12"
// and state "ENABLE".
RisultatoConfig AnalizzaRisposta(const QString &rigaConfig, const QString &testoVersione)
{
    RisultatoConfig r;
    if (rigaConfig.isEmpty()) {
        r.Nome = QStringLiteral("-1");
        return r;
    }

    const QString &riga = rigaConfig;
    const qsizetype p = riga.indexOf(QLatin1String("CH:"));
    QString testa = p < 0 ? riga : TagliaPrima(riga, p);

    const qsizetype pCh = testa.indexOf(QLatin1String("+CH"));
    if (pCh >= 0) {
        r.InfoCanale = 1;
        testa = TagliaPrima(testa, pCh);
    }
    const qsizetype pSito = testa.indexOf(QLatin1String("SITO"));
    if (pSito >= 0) {
        r.Sito = 1;
        testa = TagliaPrima(testa, pSito);
    }
    r.Nome = testa;

    if (p >= 0) {
        const qsizetype inizio = p + 3;
        const qsizetype spazio = riga.indexOf(QLatin1Char(' '), inizio);
        // The channels end at the next blank; without one, -1 takes the rest of the line.
        r.Canali = riga.mid(inizio, spazio < 0 ? -1 : spazio - inizio);
    }

    r.Pc = riga.contains(QLatin1String("PC")) ? 0 : 1;
    r.Ponte = riga.contains(QLatin1String("BRIDGE")) ? 0 : 1;
    r.J1 = riga.endsWith(QLatin1String("J1")) ? QStringLiteral("0N") : QStringLiteral("OFF");
    r.Stato = riga.contains(QLatin1String("ENABLE")) ? QStringLiteral("ENABLE")
                                                       : QStringLiteral("DISABLE");
    // The version text starts with the line feed of the configuration line;
    // with nothing after it no version line came.
    const bool senzaVersione = testoVersione.isEmpty() || testoVersione == QLatin1String("\n");
    // The line feed counts as index 0, so a line feed followed by VERSIONE1.2 gives "1.2". A
    // shorter text gives fewer characters or none.
    r.Versione = senzaVersione ? QStringLiteral("--") : testoVersione.mid(9, 3);
    return r;
}

// Names must match in full; an unknown one gives 0. For "WIEGAND 26 BIT" the channel flag matters
// only with a site: 1 without, otherwise 3 or 4.
int16_t NumeroProtocollo(const QString &nome, int16_t sito, int16_t canale)
{
    if (nome == QLatin1String("WIEGAND 26 BIT")) {
        if (sito == 0)
            return 1;
        return canale == 1 ? 3 : 4;
    }
    if (nome == QLatin1String("WIEGAND 37 BIT HID")) {
        if (sito == 0)
            return canale == 1 ? 6 : 5;
        return canale == 1 ? 7 : 8;
    }
    if (nome == QLatin1String("WIEGAND 37 BIT HID D10302"))
        return canale == 1 ? 10 : 9;
    if (nome == QLatin1String("WIEGAND 50 BIT"))
        return canale == 1 ? 12 : 11;
    if (nome == QLatin1String("VELMOR"))
        return 13;
    if (nome == QLatin1String("ISO2"))
        return 14;
    if (nome == QLatin1String("RS_C"))
        return 15;
    return 0;
}

RisultatoConfig ConfigInt(PortaSeriale &porta)
{
    if (!porta.Aperta())
        return {};
    // Held until the function returns, so the characters of the answer are read here and not
    // handed out as received lines.
    SogliaSospesa soglia(porta);

    // Outside the loop because the configuration and version lines are read with what remains of
    // the successful attempt's second.
    QDeadlineTimer scadenza;
    bool riconosciuta = false;
    for (int i = 0; i < kTentativi && !riconosciuta; ++i) {
        porta.Svuota();
        porta.Scrivi(kDomanda);
        scadenza = QDeadlineTimer(kLimiteRisposta);
        const QString banner = LeggiRiga(porta, scadenza);
        // The banner's line feed is consumed here, or the configuration would begin with it. The
        // one after the configuration is left in, and AnalizzaRisposta counts on it.
        porta.LeggiCarattere(scadenza); // line feed
        riconosciuta = banner == kBanner;
    }
    if (!riconosciuta)
        return {};

    const QString config = LeggiRiga(porta, scadenza);
    const QString versione = LeggiRiga(porta, scadenza);
    RisultatoConfig r = AnalizzaRisposta(config, versione);
    r.Risposta = true;
    return r;
}

} // namespace ztr
