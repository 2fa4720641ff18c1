/*
 * Asks for one code and its type, typed by hand or captured from the link, and hands the checked
 * pair to the receiver of Chiudi. The list is used here just to look for duplicates; storing the
 * code is left to the receiver. Input from either source passes through the same text filter and
 * the same checks on OK. Buttons and closing all report through Esito, which lets the first result
 * through and ends the capture.
 */
#include "registry/ui/frminscodice.h"
#include "link/collegamento.h"
#include "ui/ambiente.h"
#include "lang/messaggi.h"
#include "registry/ui/centra.h"
#include "registry/importazione.h"
#include "registry/lista.h"
#include "util/aiuti.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

namespace ztr {

struct frmInsCodice::Dati {
    // The first three members are filled by position in the constructor, so their order must not
    // change.
    ListaUtenti *rsAnaIns;
    QString ModIns, CodMod;
    QLabel *lblCodice = nullptr;
    QLineEdit *txtCodice = nullptr;
    QRadioButton *optTipo[2] = {};
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    bool esito = false;
    // True while a code from the link may still fill the fields.
    bool inCattura = true;
};

frmInsCodice::frmInsCodice(Ambiente &ambiente, ListaUtenti *rsAnaIns, const QString &ModIns,
                           const QString &CodMod, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(new Dati{rsAnaIns, ModIns, CodMod})
{
    Collegamento *link = &ambiente.Link();
    setObjectName(QStringLiteral("frmInsCodice"));
    auto *g = new QGridLayout(this);
    d_->lblCodice = new QLabel(msgCode2, this);
    d_->lblCodice->setObjectName(QStringLiteral("lblCodice"));
    d_->txtCodice = new QLineEdit(this);
    d_->txtCodice->setObjectName(QStringLiteral("txtCodice"));
    d_->lblCodice->setBuddy(d_->txtCodice);
    d_->txtCodice->setMaxLength(9);
    d_->txtCodice->setMinimumWidth(Px(1800));
    g->addWidget(d_->lblCodice, 0, 0);
    g->addWidget(d_->txtCodice, 0, 1);
    auto *tipi = new QHBoxLayout();
    for (int i = 0; i < 2; ++i) {
        d_->optTipo[i] = new QRadioButton(i == 0 ? QStringLiteral("TX") : QStringLiteral("DKS"), this);
        d_->optTipo[i]->setObjectName(QStringLiteral("optTipo%1").arg(i));
        tipi->addWidget(d_->optTipo[i]);
    }
    // One type is selected from the start, so OK finds a valid choice.
    d_->optTipo[0]->setChecked(true);
    g->addLayout(tipi, 1, 0, 1, 2);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    d_->cmdOk = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 2, 0, 1, 2);
    // The same mode text later decides which old code is reported.
    setWindowTitle(d_->ModIns == QLatin1String("NUOVO") ? msgInsertCode : msgModifyCode);

    connect(d_->txtCodice, &QLineEdit::textChanged, this, &frmInsCodice::txtCodice_Change);
    connect(d_->cmdOk, &QPushButton::clicked, this, &frmInsCodice::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmInsCodice::cmdAnnulla_Click);

    // Only codes received after the window opened count: those received
    // before are delivered first.
    if (link) {
        link->Sincronizza();
        connect(link, &Collegamento::CodiceRicevuto, this, &frmInsCodice::Link_CodiceRicevuto);
    }
}

frmInsCodice::~frmInsCodice() = default;

// Turns false with the first code received or once the result is reported, and does not turn true
// again.
bool frmInsCodice::InCattura() const
{
    return d_->inCattura;
}

void frmInsCodice::Apri(QWidget *sopra)
{
    QMdiSubWindow *sub = Mostra(0, 0);
    CentraSopra(sub, sopra);
    d_->txtCodice->setFocus();
}

// Replaces what was typed so far. Setting the text also runs txtCodice_Change, so a received code
// is filtered like a typed one; a type other than TX selects DKS.
void frmInsCodice::Link_CodiceRicevuto(const EventoDecodificato &e)
{
    if (!d_->inCattura)
        return;
    // Only the first code is captured.
    d_->inCattura = false;
    d_->txtCodice->setText(e.codice);
    d_->optTipo[e.tipo == QLatin1String("TX") ? 0 : 1]->setChecked(true);
}

void frmInsCodice::txtCodice_Change()
{
    const QString t = d_->txtCodice->text();
    // Filters the whole text, so pasted text is handled too: 12a3 becomes 123. The handler then
    // runs again and finds nothing to change.
    if (!t.isEmpty() && SoloCifre(t) != t)
        d_->txtCodice->setText(SoloCifre(t));
}

void frmInsCodice::cmdOk_Click()
{
    // Without leading zeros 00123 and 123 are the same code for the duplicate search and for
    // storing.
    const QString codice = TogliZeriIniziali(d_->txtCodice->text());
    const qint64 valore = codice.toLongLong();
    // Text that is empty or not a number converts to 0 and is refused here as well.
    if (valore <= 0) {
        Messaggio(msgInvalidCode, QMessageBox::Warning, QMessageBox::Ok, this);
        d_->txtCodice->setFocus();
        return;
    }
    const bool tx = d_->optTipo[0]->isChecked();
    const QString tipo = tx ? QStringLiteral("TX") : QStringLiteral("DKS");
    // Each type has its own maximum, so a number refused for one may be valid for the other.
    if (tx && valore > MassimoCodiceTX) {
        Messaggio(msgCodeCannotExceed251, QMessageBox::Information, QMessageBox::Ok, this);
        d_->txtCodice->selectAll();
        return;
    }
    if (!tx && valore > MassimoCodiceDKS) {
        Messaggio(msgKeyboardCodeCannotExceed, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    // Code and type are compared together: the same number may exist once as TX and once as DKS.
    // Without a list the search is skipped.
    if (d_->rsAnaIns && d_->rsAnaIns->Esiste(codice, tipo)) {
        Messaggio(msgCodeAlreadyExists, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    // The last value tells ListaUtenti::RegistraCodice what to do: -1 adds a user, an old code
    // changes that user.
    Esito(codice, tipo, 1, d_->ModIns == QLatin1String("NUOVO") ? QStringLiteral("-1") : d_->CodMod);
    ChiudiFinestra();
}

void frmInsCodice::cmdAnnulla_Click()
{
    Esito({}, {}, 2, {});
    ChiudiFinestra();
}

// ChiudiFinestra leads to closeEvent, which reports a cancel; the flag keeps that from following
// an accepted code. Both flags are set before the signal, so a slot that closes the window or lets
// another code arrive changes nothing.
void frmInsCodice::Esito(const QString &codice, const QString &tipo, int16_t modalita,
                         const QString &codiceMod)
{
    if (d_->esito)
        return;
    d_->esito = true;
    d_->inCattura = false;
    emit Chiudi(codice, tipo, modalita, codiceMod);
}

void frmInsCodice::closeEvent(QCloseEvent *e)
{
    // The close box (and the main window closing) cancel.
    Esito({}, {}, 2, {});
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
