// The main window's side of the password flow: the flow decides, the main
// window enables its menus, opens the port and the windows it is told to.
#include "app/ui/mdiform1.h"
#include "app/ui/mdiform1_dati.h"

#include "app/verificatori.h"
#include "security/flusso.h"
#include "security/ui/frmpassprog.h"
#include "security/ui/password_ui.h"

namespace ztr {

void MDIForm1::CreaPassword()
{
    d_->password = std::make_unique<FlussoPassword>(CustodeProgramma());
    FlussoPassword *f = d_->password.get();
    connect(f, &FlussoPassword::MenuPrincipali, this, &MDIForm1::AbilitaMenuPrincipali);
    connect(f, &FlussoPassword::Anagrafica, this, &MDIForm1::AbilitaAnagrafica);
    connect(f, &FlussoPassword::Diagnostica, this, &MDIForm1::AbilitaDiagnostica);
    connect(f, &FlussoPassword::Voce, this, &MDIForm1::ImpostaVocePassword);
    connect(f, &FlussoPassword::ApriPorta, this, &MDIForm1::ApriPorta);
    connect(f, &FlussoPassword::Termina, this, &MDIForm1::ChiudiDaProgramma);
    connect(f, &FlussoPassword::MostraListaUtenti, this, &MDIForm1::MostraListaUtenti);
    connect(f, &FlussoPassword::MostraDiagnostica, this, &MDIForm1::MostraDiagnostica);
    connect(f, &FlussoPassword::ChiediPassword, this, &MDIForm1::ApriPassProg);
    connect(f, &FlussoPassword::ChiediNuovaPassword, this,
            [this](int16_t tipo) { ApriInsPass(*d_->password, this, tipo); });
}

void MDIForm1::ApriPassProg(int16_t tipo, bool disattiva)
{
    d_->objPassProg = ztr::ApriPassProg(*d_->password, tipo, disattiva);
}

void MDIForm1::mnuAttPass_Click(int tipo)
{
    d_->password->VoceScelta(static_cast<int16_t>(tipo));
}

} // namespace ztr
