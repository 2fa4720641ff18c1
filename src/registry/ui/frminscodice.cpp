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

frmInsCodice::frmInsCodice(Ambiente &ambiente, ListaUtenti *rsAnaIns, const QString &ModIns,
                           const QString &CodMod, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), rsAnaIns_(rsAnaIns), ModIns_(ModIns), CodMod_(CodMod)
{
    Collegamento *link = &ambiente.Link();
    setObjectName(QStringLiteral("frmInsCodice"));
    auto *g = new QGridLayout(this);
    lblCodice = new QLabel(msgCode2, this);
    lblCodice->setObjectName(QStringLiteral("lblCodice"));
    txtCodice = new QLineEdit(this);
    txtCodice->setObjectName(QStringLiteral("txtCodice"));
    lblCodice->setBuddy(txtCodice);
    txtCodice->setMaxLength(9);
    txtCodice->setMinimumWidth(Px(1800));
    g->addWidget(lblCodice, 0, 0);
    g->addWidget(txtCodice, 0, 1);
    auto *tipi = new QHBoxLayout();
    for (int i = 0; i < 2; ++i) {
        optTipo[i] = new QRadioButton(i == 0 ? QStringLiteral("TX") : QStringLiteral("DKS"), this);
        optTipo[i]->setObjectName(QStringLiteral("optTipo%1").arg(i));
        tipi->addWidget(optTipo[i]);
    }
    optTipo[0]->setChecked(true);
    g->addLayout(tipi, 1, 0, 1, 2);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    cmdOk = pulsanti.ok;
    cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 2, 0, 1, 2);
    setWindowTitle(ModIns_ == QLatin1String("NUOVO") ? msgInsertCode : msgModifyCode);

    connect(txtCodice, &QLineEdit::textChanged, this, &frmInsCodice::txtCodice_Change);
    connect(cmdOk, &QPushButton::clicked, this, &frmInsCodice::cmdOk_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmInsCodice::cmdAnnulla_Click);

    // Only codes received after the window opened count: those received
    // before are delivered first.
    if (link) {
        link->Sincronizza();
        connect(link, &Collegamento::CodiceRicevuto, this, &frmInsCodice::Link_CodiceRicevuto);
    }
}

void frmInsCodice::Apri(QWidget *sopra)
{
    QMdiSubWindow *sub = Mostra(0, 0);
    CentraSopra(sub, sopra);
    txtCodice->setFocus();
}

void frmInsCodice::Link_CodiceRicevuto(const EventoDecodificato &e)
{
    if (!inCattura_)
        return;
    // Only the first code is captured.
    inCattura_ = false;
    txtCodice->setText(e.codice);
    optTipo[e.tipo == QLatin1String("TX") ? 0 : 1]->setChecked(true);
}

void frmInsCodice::txtCodice_Change()
{
    const QString t = txtCodice->text();
    if (!t.isEmpty() && SoloCifre(t) != t)
        txtCodice->setText(SoloCifre(t));
}

void frmInsCodice::cmdOk_Click()
{
    const QString codice = TogliZeriIniziali(txtCodice->text());
    const qint64 valore = codice.toLongLong();
    if (valore <= 0) {
        Messaggio(msgInvalidCode, QMessageBox::Warning, QMessageBox::Ok, this);
        txtCodice->setFocus();
        return;
    }
    const bool tx = optTipo[0]->isChecked();
    const QString tipo = tx ? QStringLiteral("TX") : QStringLiteral("DKS");
    if (tx && valore > MassimoCodiceTX) {
        Messaggio(msgCodeCannotExceed251, QMessageBox::Information, QMessageBox::Ok, this);
        txtCodice->selectAll();
        return;
    }
    if (!tx && valore > MassimoCodiceDKS) {
        Messaggio(msgKeyboardCodeCannotExceed, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    if (rsAnaIns_ && rsAnaIns_->Esiste(codice, tipo)) {
        Messaggio(msgCodeAlreadyExists, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    Esito(codice, tipo, 1, ModIns_ == QLatin1String("NUOVO") ? QStringLiteral("-1") : CodMod_);
    ChiudiFinestra();
}

void frmInsCodice::cmdAnnulla_Click()
{
    Esito({}, {}, 2, {});
    ChiudiFinestra();
}

void frmInsCodice::Esito(const QString &codice, const QString &tipo, int16_t modalita,
                         const QString &codiceMod)
{
    if (esito_)
        return;
    esito_ = true;
    inCattura_ = false;
    emit Chiudi(codice, tipo, modalita, codiceMod);
}

void frmInsCodice::closeEvent(QCloseEvent *e)
{
    // The close box (and the main window closing) cancel.
    Esito({}, {}, 2, {});
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
