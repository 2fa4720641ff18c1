/*
 * Ties the program's password flow to three global strings. One shared custodian object answers
 * every call, and the free functions here only forward to it. Its overrides and outside callers
 * reach the strings through the same switch, so a stored verifier is visible everywhere at once.
 */
#include "app/verificatori.h"

#include "app/globali.h"

namespace ztr {

namespace {
class CustodeGlobali final : public CustodePassword {
public:
    Contesto Ctx() const override { return ContestoProgramma(); }
    QString Verificatore(int16_t tipo) const override { return VerificatoreInMemoria(tipo); }

protected:
    void Conserva(int16_t tipo, const QString &verificatore) override
    {
        VerificatoreInMemoria(tipo) = verificatore;
    }
};
} // namespace

CustodePassword &CustodeProgramma()
{
    static CustodeGlobali custode;
    return custode;
}

QString &VerificatoreInMemoria(int16_t tipo)
{
    switch (tipo) {
    case PassUtenti: return PasswordUtenti;
    case PassDiagnostica: return PasswordDiagnostica;
    // Kind 1 and unlisted kinds, such as 7, land here, so a caller must pass a valid kind.
    default: return PasswordPrincipale;
    }
}

bool PasswordImpostata(int16_t tipo)
{
    return CustodeProgramma().Impostata(tipo);
}

bool LeggiPasswordArchivio(QString *errore)
{
    return CustodeProgramma().Leggi(errore);
}

bool ImpostaPassword(int16_t tipo, const QString &digitata, QString *errore)
{
    return CustodeProgramma().Imposta(tipo, digitata, errore);
}

bool RimuoviPassword(int16_t tipo, QString *errore)
{
    return CustodeProgramma().Rimuovi(tipo, errore);
}

} // namespace ztr
