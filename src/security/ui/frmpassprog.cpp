#include "security/ui/frmpassprog.h"

#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "lang/messaggi.h"
#include "app/verificatori.h"
#include "security/passwords.h"
#include "security/ui/password_ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ztr {

struct frmPassProg::Dati {
    QLabel *lblPass = nullptr;
    QLineEdit *txtPass = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    QString atteso;            // verifier of the expected password
    bool esito = false;        // Chiudi has been raised
    bool scaricata = false;
};

frmPassProg::frmPassProg(QWidget *genitore)
    : FinestraFiglia(genitore), d_(new Dati)
{
    setObjectName(QStringLiteral("frmPassProg"));
    d_->lblPass = new QLabel(this);
    d_->lblPass->setObjectName(QStringLiteral("lblPass"));
    d_->txtPass = CasellaPassword(this, "txtPass");
    d_->lblPass->setBuddy(d_->txtPass);

    auto *griglia = new QGridLayout(this);
    griglia->addWidget(d_->lblPass, 0, 0);
    griglia->addWidget(d_->txtPass, 0, 1);
    griglia->addLayout(PulsantiOkAnnulla(this, d_->cmdOk, d_->cmdAnnulla), 1, 0, 1, 2);

    connect(d_->cmdOk, &QPushButton::clicked, this, &frmPassProg::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmPassProg::cmdAnnulla_Click);
    InvioPremeOk(this, d_->cmdOk);
}

frmPassProg::~frmPassProg()
{
    delete d_;
}

void frmPassProg::Apri()
{
    switch (TipoPass) {
    case PassUtenti: setWindowTitle(msgUserPassword); break;
    case PassDiagnostica: setWindowTitle(msgDiagnosticsPassword); break;
    default: setWindowTitle(msgMainPassword); break;
    }
    d_->lblPass->setText(msgPassword3);
    d_->cmdOk->setText(msgOk);
    d_->cmdAnnulla->setText(msgCancel);
    d_->atteso = VerificatoreInMemoria(TipoPass);
    if (MDIForm1 *m = MDIForm1::Istanza())
        m->AbilitaAnagrafica(false);

    Mostra(0, 0, FissaImmobile);
    PosizionaFinestraPassword(this);
    d_->txtPass->setFocus();
}

void frmPassProg::cmdOk_Click()
{
    if (d_->esito)
        return;
    if (!VerificaPassword(d_->txtPass->text(), d_->atteso)) {
        Messaggio(msgWrongPassword, QMessageBox::Critical);
        d_->txtPass->setFocus();
        d_->txtPass->selectAll();
        return;
    }
    Esci(DisattivaPW ? 3 : 1);
}

void frmPassProg::cmdAnnulla_Click()
{
    if (!d_->esito)
        Esci(DisattivaPW ? 4 : 2);
}

void frmPassProg::Esci(int16_t modo)
{
    d_->esito = true;
    d_->txtPass->clear();
    QPointer<frmPassProg> io(this);
    emit Chiudi(modo, TipoPass);
    // The outcome may have closed the main window and this one with it.
    if (io && !d_->scaricata)
        ChiudiFinestra();
}

void frmPassProg::closeEvent(QCloseEvent *e)
{
    // The operator's close box is refused; only the buttons leave.
    if (!chiusuraDaCodice_ && !ChiusuraDaProgramma) {
        e->ignore();
        return;
    }
    e->accept();
    d_->scaricata = true;
    d_->txtPass->clear();
    MDIForm1 *m = MDIForm1::Istanza();
    if (m)
        m->AbilitaAnagrafica(true);
}

} // namespace ztr
