/*
 * Decides what each password kind requires and stores its verifier. CustodePassword writes to the
 * archive first and then to memory, so the two stay in step when a write fails. FlussoPassword
 * turns requests into signals: a protected request disables its menus and raises ChiediPassword,
 * and the window's answer returns through Esito, which enables them again or ends the program. The
 * rimozione_ flags mirror what the menu entries offer and decide which window VoceScelta asks for.
 */
#include "security/flusso.h"

namespace ztr {

namespace {
// Keeps kinds to 1 to 3, which also bounds the tipo - 1 index into rimozione_.
bool TipoValido(int16_t tipo)
{
    return tipo >= PassPrincipale && tipo <= PassDiagnostica;
}
} // namespace

// ------------------------------------------------------------ CustodePassword

bool CustodePassword::Impostata(int16_t tipo) const
{
    // The range is checked first, so the derived class is not asked about an unknown kind. An
    // empty verifier means that no password is set.
    return TipoValido(tipo) && !Verificatore(tipo).isEmpty();
}

bool CustodePassword::Leggi(QString *errore)
{
    Verificatori v;
    // Everything is read into a local set first; a failed read returns before Conserva has touched
    // any verifier in use.
    if (!LeggiVerificatori(Ctx(), &v, errore))
        return false;
    for (int16_t t = PassPrincipale; t <= PassDiagnostica; ++t)
        Conserva(t, v[t]);
    return true;
}

bool CustodePassword::Imposta(int16_t tipo, const QString &digitata, QString *errore)
{
    QString v;
    if (!ImpostaPassword(Ctx(), tipo, digitata, &v, errore))
        return false;
    Conserva(tipo, v);
    return true;
}

bool CustodePassword::Rimuovi(int16_t tipo, QString *errore)
{
    // Removal stores an empty verifier, the value Impostata takes as no password.
    if (!ScriviVerificatore(Ctx(), tipo, QString(), errore))
        return false;
    Conserva(tipo, QString());
    return true;
}

// ------------------------------------------------------------- FlussoPassword

FlussoPassword::FlussoPassword(CustodePassword &custode, QObject *genitore)
    : QObject(genitore), custode_(custode)
{
}

bool FlussoPassword::OffreRimozione(int16_t tipo) const
{
    return TipoValido(tipo) && rimozione_[tipo - 1];
}

// tipo must already be valid, as there is no check here: kind 3 writes rimozione_[2]. Flag and
// signal go together, so the menu shows the same state that VoceScelta acts on.
void FlussoPassword::ImpostaVoce(int16_t tipo, bool offreRimozione)
{
    rimozione_[tipo - 1] = offreRimozione;
    emit Voce(tipo, offreRimozione);
}

void FlussoPassword::AggiornaVoci()
{
    for (int16_t t = PassPrincipale; t <= PassDiagnostica; ++t)
        ImpostaVoce(t, custode_.Impostata(t));
}

void FlussoPassword::Avvio()
{
    AggiornaVoci();
    if (!custode_.Impostata(PassPrincipale)) {
        emit ApriPorta();
        return;
    }
    // The main menus stay disabled, and the port is not asked to open, until Esito receives the
    // access outcome.
    emit MenuPrincipali(false);
    emit ChiediPassword(PassPrincipale, false);
}

void FlussoPassword::RichiestaListaUtenti()
{
    if (!custode_.Impostata(PassUtenti)) {
        emit MostraListaUtenti();
        return;
    }
    // Disabled while the prompt is pending; Esito enables it again whether the password was
    // entered or the prompt cancelled.
    emit Anagrafica(false);
    emit ChiediPassword(PassUtenti, false);
}

void FlussoPassword::RichiestaDiagnostica()
{
    if (!custode_.Impostata(PassDiagnostica)) {
        emit MostraDiagnostica();
        return;
    }
    emit Diagnostica(false);
    emit ChiediPassword(PassDiagnostica, false);
}

void FlussoPassword::VoceScelta(int16_t tipo)
{
    if (!TipoValido(tipo))
        return;
    // An entry that offers removal asks for the password in use first; a
    // password set empty is removed the same way.
    if (OffreRimozione(tipo))
        emit ChiediPassword(tipo, true);
    else
        emit ChiediNuovaPassword(tipo);
}

void FlussoPassword::FinestraAperta()
{
    emit Anagrafica(false);
}

void FlussoPassword::FinestraChiusa()
{
    emit Anagrafica(true);
}

bool FlussoPassword::Esito(int16_t tipo, int16_t modo, QString *errore)
{
    if (!TipoValido(tipo))
        return true;
    // Removal outcomes return here, so cancelling the removal of the main password does not reach
    // Termina below.
    switch (modo) {
    case Rimozione:
        if (!custode_.Rimuovi(tipo, errore))
            return false;
        ImpostaVoce(tipo, false);
        return true;
    case RimozioneAnnullata:
        return true;
    }
    // Past the switch, a modo other than Accesso counts as a cancelled access.
    const bool accesso = modo == Accesso;
    switch (tipo) {
    case PassPrincipale:
        if (accesso) {
            emit MenuPrincipali(true);
            emit ApriPorta();
        } else {
            emit Termina();
        }
        break;
    case PassUtenti:
        emit Anagrafica(true);
        if (accesso)
            emit MostraListaUtenti();
        break;
    case PassDiagnostica:
        emit Diagnostica(true);
        if (accesso)
            emit MostraDiagnostica();
        break;
    }
    return true;
}

FlussoPassword::Nuova FlussoPassword::ImpostaNuova(int16_t tipo, const QString &password,
                                                   const QString &conferma, QString *errore)
{
    // Compared before anything is stored, so two different texts leave the password in use
    // unchanged.
    if (password != conferma)
        return Nuova::Diverse;
    if (!custode_.Imposta(tipo, password, errore))
        return Nuova::Errore;
    // Even a password set empty: the entry now offers its removal.
    ImpostaVoce(tipo, true);
    return Nuova::Impostata;
}

} // namespace ztr
