/*
 * Binds the general settings-file functions to the program folder's own file: each read or write
 * works out the path anew and passes it on. The printer index comes through a function pointer, so
 * this code does not depend on the printing code.
 */
#include "app/impostazioni.h"
#include "app/globali.h"
#include "archive/impostazioni.h"
#include "archive/nomi.h"

namespace ztr {

namespace {

int (*indiceStampante)() = nullptr;

} // namespace

QString PercorsoImpostazioni()
{
    return Percorso(nomi::Impostazioni());
}

QString LeggiImpostazione(const QString &chiave)
{
    return LeggiImpostazioneDi(PercorsoImpostazioni(), chiave);
}

bool ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore)
{
    return ScriviImpostazioneIn(PercorsoImpostazioni(), chiave, riga, errore);
}

// The printer query must be installed before this call; without it the file gets PRN=-1, which
// start-up treats as no chosen printer.
bool ScriviImpostazioniPredefinite(int16_t lingua, QString *errore)
{
    return ScriviImpostazioni(PercorsoImpostazioni(),
                              {QStringLiteral("COM=0"), QStringLiteral("LINGUA=") + QString::number(lingua),
                               QStringLiteral("NUMEVOD=25"), QStringLiteral("CHECK=60"),
                               QStringLiteral("PRN=") + QString::number(IndiceStampanteCorrente())},
                              errore);
}

int IndiceStampanteCorrente()
{
    return indiceStampante ? indiceStampante() : -1;
}

void ImpostaIndiceStampanteCorrente(int (*f)())
{
    indiceStampante = f;
}

QString DispositivoCom(int n)
{
    return DispositivoComDi(PercorsoImpostazioni(), n);
}

} // namespace ztr
