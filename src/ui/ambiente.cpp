/*
 * Changes settings in a fixed order: settings file first, then memory, then the Cambiato signal,
 * so a failed save leaves memory untouched and tells nobody. Aggiorna skips the file.
 */
#include "ui/ambiente.h"

#include "lang/messaggi.h"

namespace ztr {

Ambiente::~Ambiente() = default;

QString Ambiente::Percorso(const QString &relativo) const
{
    return CartellaProgramma() + QLatin1Char('/') + relativo;
}

bool Ambiente::Imposta(const QString &chiave, int16_t valore, QString *errore)
{
    // The line is written whole, key included: LINGUA with 2 gives "LINGUA=2".
    if (!ScriviImpostazione(chiave, chiave + QLatin1Char('=') + QString::number(valore), errore))
        return false;
    Memorizza(chiave, valore);
    if (chiave == LINGUA)
        CaricaMessaggi(valore);
    emit Cambiato(chiave);
    return true;
}

void Ambiente::Aggiorna(const QString &chiave, int16_t valore)
{
    Memorizza(chiave, valore);
    emit Cambiato(chiave);
}

bool Ambiente::ImpostaStampante(int16_t indice, const QString &nome, QString *errore)
{
    if (!ScriviImpostazione(PRN, PRN + QLatin1Char('=') + QString::number(indice), errore))
        return false;
    Memorizza(PRN, indice);
    MemorizzaStampante(nome);
    // Sent after both index and name are in memory, so a listener finds the two in step.
    emit Cambiato(PRN);
    return true;
}

} // namespace ztr
