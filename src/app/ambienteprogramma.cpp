/*
 * Answers the Ambiente interface from the process-wide state of the program. Valore and Memorizza
 * both reach a typed value through Globale, which turns a key into the address of its variable, so
 * what one stores the other reads. Memorizza changes only that variable; writing the settings is a
 * separate call to ScriviImpostazione.
 */
#include "app/ambienteprogramma.h"

#include "app/globali.h"
#include "app/impostazioni.h"

namespace ztr {

namespace {
// The process-wide value behind a typed key; null for any other key.
int16_t *Globale(const QString &chiave)
{
    if (chiave == Ambiente::COM)
        return &ztr::PortaCom;
    if (chiave == Ambiente::LINGUA)
        return &ztr::Lingua;
    if (chiave == Ambiente::NUMEVOD)
        return &ztr::NumEventiOdierni;
    if (chiave == Ambiente::CHECK)
        return &ztr::MinutiControllo;
    if (chiave == Ambiente::PRN)
        return &ztr::IndiceStampante;
    if (chiave == Ambiente::PRTC)
        return &ztr::Protocollo;
    return nullptr;
}
} // namespace

AmbienteProgramma::AmbienteProgramma(Collegamento &link, QObject *genitore)
    : Ambiente(genitore), link_(link)
{
}

QString AmbienteProgramma::CartellaProgramma() const
{
    // Qualified because the bare name would find this member and recurse without end; the same
    // holds for the later calls that share a member's name.
    return ztr::CartellaProgramma();
}

Contesto AmbienteProgramma::ContestoArchivi() const
{
    return ContestoProgramma();
}

int16_t AmbienteProgramma::Valore(const QString &chiave) const
{
    const int16_t *v = Globale(chiave);
    // An unknown key gives 0, which the caller cannot tell from a stored 0.
    return v ? *v : 0;
}

QString AmbienteProgramma::StampanteCorrente() const
{
    return ztr::StampanteCorrente;
}

QString AmbienteProgramma::FileImpostazioni() const
{
    return PercorsoImpostazioni();
}

QString AmbienteProgramma::Impostazione(const QString &chiave) const
{
    return LeggiImpostazione(chiave);
}

bool AmbienteProgramma::ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore)
{
    return ztr::ScriviImpostazione(chiave, riga, errore);
}

QString AmbienteProgramma::DispositivoCom(int n) const
{
    return ztr::DispositivoCom(n);
}

int16_t AmbienteProgramma::StatoInterfaccia() const
{
    return ztr::StatoInterfaccia;
}

void AmbienteProgramma::Memorizza(const QString &chiave, int16_t valore)
{
    // A key that Globale does not know is ignored, and the caller gets no sign of it.
    if (int16_t *v = Globale(chiave))
        *v = valore;
}

void AmbienteProgramma::MemorizzaStampante(const QString &nome)
{
    ImpostaStampanteCorrente(nome);
}

} // namespace ztr
