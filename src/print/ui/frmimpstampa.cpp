/*
 * Lets the operator pick a printer and stores the choice through Ambiente. The constructor reads
 * the printer list once and preselects the current printer, Apri shows the window and deals with
 * an empty list, and OK passes on index and name together, closing only when they were stored.
 */
#include "print/ui/frmimpstampa.h"

#include "lang/messaggi.h"
#include "ui/ambiente.h"
#include "print/stampanti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ztr {

struct frmImpStampa::Dati {
    QComboBox *cmbStampanti = nullptr;
    QLabel *lblSelStampa = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
};

frmImpStampa::~frmImpStampa() = default;

frmImpStampa::frmImpStampa(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    // These names are references to the members of Dati in declaration order, so the assignments
    // below fill d_; a member added or moved there must be matched here.
    auto &[cmbStampanti, lblSelStampa, cmdOk, cmdAnnulla] = *d_;
    setObjectName(QStringLiteral("frmImpStampa"));
    setWindowTitle(msgSetPrinter);
    auto *g = new QGridLayout(this);
    lblSelStampa = new QLabel(msgPrinter + QLatin1Char(':'), this);
    lblSelStampa->setObjectName(QStringLiteral("lblSelStampa"));
    cmbStampanti = new QComboBox(this);
    cmbStampanti->setObjectName(QStringLiteral("cmbStampanti"));
    lblSelStampa->setBuddy(cmbStampanti);
    cmbStampanti->setMinimumWidth(Px(4000));
    g->addWidget(lblSelStampa, 0, 0);
    g->addWidget(cmbStampanti, 0, 1);
    auto *h = new QHBoxLayout();
    h->addStretch();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    cmdOk = pulsanti.ok;
    cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 1, 0, 1, 2);
    connect(cmdOk, &QPushButton::clicked, this, &frmImpStampa::cmdOk_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmImpStampa::cmdAnnulla_Click);
    // OK stays off while no printer is selected (possible when PRN is -1).
    connect(cmbStampanti, &QComboBox::currentIndexChanged, this,
            [this](int i) { d_->cmdOk->setEnabled(i >= 0); });

    const QStringList stampanti = ElencoStampanti();
    cmbStampanti->addItems(stampanti);
    // Filling an empty box selects its first entry by itself; this undoes it, so that a printer is
    // not proposed without a reason.
    cmbStampanti->setCurrentIndex(-1);
    if (Amb().IndiceStampante() >= 0) {
        // An empty stored name stands for the system's default printer.
        const QString corrente = Amb().StampanteCorrente().isEmpty() ? StampantePredefinita() : Amb().StampanteCorrente();
        // A name no longer installed gives -1 and leaves the box without a selection.
        cmbStampanti->setCurrentIndex(int(stampanti.indexOf(corrente)));
    }
    // Set by hand because the signal comes only on a change: with no printers the index stays at
    // -1 throughout.
    cmdOk->setEnabled(cmbStampanti->currentIndex() >= 0);
}

void frmImpStampa::Apri()
{
    QMdiSubWindow *sub = Mostra(0, 0);
    if (sub) {
        // The position depends on the window's size, so it is worked out after Mostra.
        sub->move(InFrazione(GeometriaPrincipale().size(), sub->size(), 3, 4));
    }
    if (d_->cmbStampanti->count() == 0) {
        d_->cmdOk->setEnabled(false);
        Messaggio(msgNoPrinterInstalled, QMessageBox::NoIcon);
        // After the box the keys still reach this window: Escape cancels.
        d_->cmdAnnulla->setFocus();
        return;
    }
    d_->cmbStampanti->setFocus();
}

void frmImpStampa::cmdOk_Click()
{
    const int i = d_->cmbStampanti->currentIndex();
    if (i < 0)
        return;
    QString errore;
    if (!Amb().ImpostaStampante(int16_t(i), d_->cmbStampanti->itemText(i), &errore)) {
        Messaggio(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        // The window stays open with the choice intact, so the operator can try again or cancel.
        return;
    }
    ChiudiFinestra();
}

void frmImpStampa::cmdAnnulla_Click()
{
    ChiudiFinestra();
}

} // namespace ztr
