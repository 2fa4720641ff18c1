/*
 * Prompt that asks for one password and reports the outcome to FlussoPassword: access or removal,
 * granted or cancelled. Apri fetches the verifier to compare with and shows the window in a fixed
 * place. OK checks the text with VerificaPassword; a wrong one leaves the prompt open with no
 * limit on tries. A right password and Cancel both end in Esci, which reports and then closes.
 */
#include "security/ui/frmpassprog.h"

#include "lang/messaggi.h"
#include "security/flusso.h"
#include "security/ui/password_ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ztr {

struct frmPassProg::Dati {
    Dati(FlussoPassword &f, int16_t t, bool d) : flusso(f), tipo(t), disattiva(d) {}
    FlussoPassword &flusso;
    const int16_t tipo;
    const bool disattiva;
    QLabel *lblPass = nullptr;
    QLineEdit *txtPass = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    // Taken once, in Apri; cmdOk_Click compares with this copy.
    QString atteso;            // verifier of the expected password
    bool esito = false;        // the outcome has been reported
    // Set by closeEvent. The object can outlast it, since deletion is deferred, so a live pointer
    // alone does not mean that the window is still open.
    bool scaricata = false;
};

frmPassProg::frmPassProg(FlussoPassword &flusso, int16_t tipo, bool disattiva, QWidget *genitore)
    : FinestraFiglia(genitore), d_(std::make_unique<Dati>(flusso, tipo, disattiva))
{
    setObjectName(QStringLiteral("frmPassProg"));
    d_->lblPass = new QLabel(this);
    d_->lblPass->setObjectName(QStringLiteral("lblPass"));
    d_->txtPass = CasellaPassword(this, "txtPass");
    d_->lblPass->setBuddy(d_->txtPass);

    auto *griglia = new QGridLayout(this);
    griglia->addWidget(d_->lblPass, 0, 0);
    griglia->addWidget(d_->txtPass, 0, 1);
    auto *riga = new QHBoxLayout;
    // Escape does not cancel the prompt: only the buttons leave it.
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, riga, OkAnnullaPassword(false));
    d_->cmdOk = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    griglia->addLayout(riga, 1, 0, 1, 2);

    connect(d_->cmdOk, &QPushButton::clicked, this, &frmPassProg::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmPassProg::cmdAnnulla_Click);
}

frmPassProg::~frmPassProg() = default;

int16_t frmPassProg::TipoPass() const
{
    return d_->tipo;
}

bool frmPassProg::DisattivaPW() const
{
    return d_->disattiva;
}

void frmPassProg::Apri()
{
    switch (d_->tipo) {
    case PassUtenti: setWindowTitle(msgUserPassword); break;
    case PassDiagnostica: setWindowTitle(msgDiagnosticsPassword); break;
    default: setWindowTitle(msgMainPassword); break;
    }
    d_->lblPass->setText(msgPassword3);
    d_->cmdOk->setText(msgOk);
    d_->cmdAnnulla->setText(msgCancel);
    d_->atteso = d_->flusso.Verificatore(d_->tipo);
    d_->flusso.FinestraAperta();

    // The position 0, 0 is provisional: the final one depends on the size the frame gets here.
    Mostra(0, 0, FissaImmobile);
    PosizionaFinestraPassword(this);
    d_->txtPass->setFocus();
}

void frmPassProg::cmdOk_Click()
{
    // The flow may run for a while inside Esci, with this window still alive; a second press must
    // not report again.
    if (d_->esito)
        return;
    if (!VerificaPassword(d_->txtPass->text(), d_->atteso)) {
        Messaggio(msgWrongPassword, QMessageBox::Critical);
        d_->txtPass->setFocus();
        d_->txtPass->selectAll();
        return;
    }
    Esci(d_->disattiva ? FlussoPassword::Rimozione : FlussoPassword::Accesso);
}

void frmPassProg::cmdAnnulla_Click()
{
    if (!d_->esito)
        Esci(d_->disattiva ? FlussoPassword::RimozioneAnnullata : FlussoPassword::AccessoAnnullato);
}

// Reports modo to the flow, then closes. esito is set before the flow is called, so the buttons
// are already inert if control comes back to them during that call.
void frmPassProg::Esci(int16_t modo)
{
    d_->esito = true;
    d_->txtPass->clear();
    QPointer<frmPassProg> io(this);
    QString errore;
    // The free function, not the member of the same name: this window may be gone by now, and the
    // member would use it as the parent.
    if (!d_->flusso.Esito(d_->tipo, modo, &errore))
        ztr::Messaggio(errore, QMessageBox::Critical);
    // The outcome may have closed the main window and this one with it.
    if (io && !d_->scaricata)
        ChiudiFinestra();
}

void frmPassProg::closeEvent(QCloseEvent *e)
{
    // The operator's close box is refused; only the buttons leave.
    if (!ChiusuraDaCodice()) {
        e->ignore();
        return;
    }
    // Reached only while ChiudiFinestra is running, as that alone makes ChiusuraDaCodice() true.
    e->accept();
    d_->scaricata = true;
    d_->txtPass->clear();
    d_->flusso.FinestraChiusa();
}

} // namespace ztr
