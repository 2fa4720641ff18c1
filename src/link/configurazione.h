#pragma once
// Identification of the interface: the "&IC" exchange and its answer.
#include <QString>
#include <cstdint>

namespace ztr {

class PortaSeriale;

// The identification query and the first line of its answer.
inline constexpr char kDomanda[] = "&IC";
inline const QString kBanner =
    QStringLiteral("VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -");

struct RisultatoConfig
{
    QString Nome;          // protocol name ("-1" = empty configuration line); may be empty
    int16_t Sito = 0;      // 1 when "SITO" was reported
    QString Stato;         // "ENABLE" or "DISABLE"
    QString Canali;        // enabled channels
    QString J1;            // "0N" or "OFF"
    int16_t InfoCanale = 0; // 1 when "+CH" was reported
    int16_t Ponte = 0;     // 1 when the line has no "BRIDGE"
    int16_t Pc = 0;        // 1 when the line has no "PC"
    QString Versione;      // characters 10 to 12 of the version text, "--" when it is empty
    bool Risposta = false; // the banner matched: the interface answered (set by ConfigInt)

    bool operator==(const RisultatoConfig &) const = default;
};

// Parse of an answer whose banner matched. The version text starts with the
// line feed that ends the configuration line.
RisultatoConfig AnalizzaRisposta(const QString &rigaConfig, const QString &testoVersione);

int16_t NumeroProtocollo(const QString &nome, int16_t sito, int16_t canale);

// One identification exchange on an open port. Blocks for at most about one
// second per attempt, three attempts. The receive threshold is 0 meanwhile
// and 1 afterwards, whatever the outcome. A closed port gives no answer.
RisultatoConfig ConfigInt(PortaSeriale &porta);

} // namespace ztr
