#include "app/verificatori.h"

#include "app/globali.h"
#include "security/passwords.h"

namespace ztr {

QString &VerificatoreInMemoria(int16_t tipo)
{
    switch (tipo) {
    case PassUtenti: return PasswordUtenti;
    case PassDiagnostica: return PasswordDiagnostica;
    default: return PasswordPrincipale;
    }
}

bool PasswordImpostata(int16_t tipo)
{
    return tipo >= PassPrincipale && tipo <= PassDiagnostica
        && !VerificatoreInMemoria(tipo).isEmpty();
}

bool LeggiPasswordArchivio(QString *errore)
{
    Verificatori v;
    if (!LeggiVerificatori(ContestoProgramma(), &v, errore))
        return false;
    for (int16_t t = PassPrincipale; t <= PassDiagnostica; ++t)
        VerificatoreInMemoria(t) = v[t];
    return true;
}

bool ImpostaPassword(int16_t tipo, const QString &digitata, QString *errore)
{
    QString v;
    if (!ImpostaPassword(ContestoProgramma(), tipo, digitata, &v, errore))
        return false;
    VerificatoreInMemoria(tipo) = v;
    return true;
}

bool RimuoviPassword(int16_t tipo, QString *errore)
{
    if (!ScriviVerificatore(ContestoProgramma(), tipo, QString(), errore))
        return false;
    VerificatoreInMemoria(tipo).clear();
    return true;
}

} // namespace ztr
