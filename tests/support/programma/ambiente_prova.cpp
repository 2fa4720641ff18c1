/*
 * Gives a window under test its context, backed by a temporary settings file and a table of values
 * in memory. The constructor writes the file and then fills the table from it.
 */
#include "support/programma/ambiente_prova.h"

#include "archive/impostazioni.h"
#include "util/aiuti.h"

namespace ztr::test {

AmbienteProva::AmbienteProva(const QStringList &righe, bool conModelli)
    : dir_(conModelli)
{
    dir_.impostazioni(righe);
    // Read once, after the file is written; ScriviImpostazione later changes the file and leaves
    // valori_ as it is.
    for (const QString &chiave : {COM, LINGUA, NUMEVOD, CHECK, PRN, PRTC})
        valori_[chiave] = int16_t(ValoreIntero(Impostazione(chiave)));
}

AmbienteProva::~AmbienteProva() = default;

QString AmbienteProva::FileImpostazioni() const
{
    return dir_.percorso(QStringLiteral("Impost.stp"));
}

QString AmbienteProva::Impostazione(const QString &chiave) const
{
    return LeggiImpostazioneDi(FileImpostazioni(), chiave);
}

bool AmbienteProva::ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore)
{
    return ScriviImpostazioneIn(FileImpostazioni(), chiave, riga, errore);
}

QString AmbienteProva::DispositivoCom(int n) const
{
    return DispositivoComDi(FileImpostazioni(), n);
}

} // namespace ztr::test
