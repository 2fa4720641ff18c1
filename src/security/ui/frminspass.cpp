/*
 * Window in which a new password is typed twice and handed to FlussoPassword. Apri may be called
 * again while it is open: it sets kind and texts afresh and leaves the window where it is. OK
 * passes both texts to ImpostaNuova and closes only on the answer Impostata. Closing, by button or
 * title bar, clears the boxes, marks the window as closed and tells the flow.
 */
#include "security/ui/frminspass.h"

#include "lang/messaggi.h"
#include "security/flusso.h"
#include "security/ui/password_ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ztr {

struct frmInsPass::Dati {
    explicit Dati(FlussoPassword &f) : flusso(f) {}
    // Held by reference: the flow must outlive the window, whose closeEvent still calls it.
    FlussoPassword &flusso;
    int16_t tipo = PassPrincipale;
    QLabel *lblSpiegIns = nullptr, *lblPass = nullptr, *lblConfPass = nullptr;
    QLineEdit *txtPass = nullptr, *txtConfPass = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    // Set by closeEvent. Deletion comes later, so ApriInsPass can still find a closed window and
    // needs this to pass over it.
    bool chiusa = false;
};

frmInsPass::frmInsPass(FlussoPassword &flusso, QWidget *genitore)
    : FinestraFiglia(genitore), d_(std::make_unique<Dati>(flusso))
{
    setObjectName(QStringLiteral("frmInsPass"));
    d_->lblSpiegIns = new QLabel(this);
    d_->lblSpiegIns->setObjectName(QStringLiteral("lblSpiegIns"));
    d_->lblPass = new QLabel(this);
    d_->lblPass->setObjectName(QStringLiteral("lblPass"));
    d_->lblConfPass = new QLabel(this);
    d_->lblConfPass->setObjectName(QStringLiteral("lblConfPass"));
    d_->txtPass = CasellaPassword(this, "txtPass");
    d_->txtConfPass = CasellaPassword(this, "txtConfPass");
    d_->lblPass->setBuddy(d_->txtPass);
    d_->lblConfPass->setBuddy(d_->txtConfPass);

    auto *griglia = new QGridLayout(this);
    griglia->addWidget(d_->lblSpiegIns, 0, 0, 1, 2);
    griglia->addWidget(d_->lblPass, 1, 0);
    griglia->addWidget(d_->txtPass, 1, 1);
    griglia->addWidget(d_->lblConfPass, 2, 0);
    griglia->addWidget(d_->txtConfPass, 2, 1);
    auto *riga = new QHBoxLayout;
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, riga, OkAnnullaPassword(true));
    d_->cmdOk = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    griglia->addLayout(riga, 3, 0, 1, 2);

    connect(d_->cmdOk, &QPushButton::clicked, this, &frmInsPass::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
}

frmInsPass::~frmInsPass() = default;

int16_t frmInsPass::TipoPass() const
{
    return d_->tipo;
}

bool frmInsPass::Chiusa() const
{
    return d_->chiusa;
}

void frmInsPass::Apri(int16_t tipo)
{
    d_->tipo = tipo;
    switch (tipo) {
    case PassUtenti: setWindowTitle(msgInsertUserPassword); break;
    case PassDiagnostica: setWindowTitle(msgInsertDiagnosticsPassword); break;
    default: setWindowTitle(msgInsertMainPassword); break;
    }
    // Set at each opening rather than in the constructor, so a window shown again takes the
    // message texts then in force.
    d_->lblSpiegIns->setText(msgInsertConfirmPasswordMax);
    d_->lblPass->setText(msgPassword2);
    d_->lblConfPass->setText(msgConfirmPassword);
    d_->cmdOk->setText(msgOk);
    d_->cmdAnnulla->setText(msgCancel);
    d_->flusso.FinestraAperta();

    // Placed when first shown; shown again, it stays where the operator put it.
    const QPoint dove = Sotto() ? Sotto()->pos() : QPoint();
    // Read before Mostra, which creates the subwindow and so makes Sotto() non-null.
    const bool nuova = !Sotto();
    Mostra(dove.x(), dove.y(), Fissa);
    // Needs the subwindow and its final size, so it can only follow Mostra.
    if (nuova)
        PosizionaFinestraPassword(this);
    d_->txtPass->setFocus();
}

void frmInsPass::cmdOk_Click()
{
    QString errore;
    switch (d_->flusso.ImpostaNuova(d_->tipo, d_->txtPass->text(), d_->txtConfPass->text(), &errore)) {
    case FlussoPassword::Nuova::Diverse:
        Messaggio(msgAttentionPasswordTypingError, QMessageBox::Warning);
        d_->txtPass->setFocus();
        // The text stays but is selected, so typing replaces it.
        d_->txtPass->selectAll();
        return;
    case FlussoPassword::Nuova::Errore:
        Messaggio(errore, QMessageBox::Critical);
        // The window stays open with both texts, so the operator can try again or cancel.
        return;
    case FlussoPassword::Nuova::Impostata:
        ChiudiFinestra();
        return;
    }
}

void frmInsPass::closeEvent(QCloseEvent *e)
{
    e->accept();
    d_->chiusa = true;
    // Cleared here because the object, and the boxes with it, lives on until its deferred
    // deletion.
    d_->txtPass->clear();
    d_->txtConfPass->clear();
    d_->flusso.FinestraChiusa();
}

} // namespace ztr
