#include "registry/ui/frmaddcod.h"
#include "lang/messaggi.h"
#include "registry/ui/centra.h"
#include "registry/lista.h"
#include "util/aiuti.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>

namespace ztr {

frmAddCod::frmAddCod(Contesto ctx, int16_t Protocollo, QWidget *genitore)
    : FinestraFiglia(genitore), ctx_(std::move(ctx)), Protocollo_(Protocollo)
{
    setObjectName(QStringLiteral("frmAddCod"));
    auto *g = new QGridLayout(this);
    auto campo = [&](int r, const char *etichetta, const QString &testo, QLabel *&l,
                     const char *nome, QLineEdit *&t, int massimo) {
        l = new QLabel(testo + QLatin1Char(':'), this);
        l->setObjectName(QString::fromLatin1(etichetta));
        t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        l->setBuddy(t);
        t->setMaxLength(massimo);
        t->setMinimumWidth(Px(1800));
        g->addWidget(l, r, 0);
        g->addWidget(t, r, 1);
    };
    campo(0, "lblNumTrasm", msgNumberTransmitters, lblNumTrasm, "txtNumTrasm", txtNumTrasm, 4);
    campo(1, "lblCodPart", msgStartingCode, lblCodPart, "txtCodPart", txtCodPart, 9);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setRange(0, 1);
    Bar->setValue(0);
    g->addWidget(Bar, 2, 0, 1, 2);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setStyleSheet(QStringLiteral("color: red"));
    lblMessage->setMinimumWidth(Px(5500));
    g->addWidget(lblMessage, 3, 0, 1, 2);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h, QStringLiteral("cmdOK"));
    cmdOK = pulsanti.ok;
    cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 4, 0, 1, 2);
    setWindowTitle(msgNewPrecoded2);

    // Every key first clears the message.
    for (QWidget *w : std::initializer_list<QWidget *>{txtNumTrasm, txtCodPart, cmdOK, cmdAnnulla})
        w->installEventFilter(this);
    connect(txtNumTrasm, &QLineEdit::textChanged, this, &frmAddCod::txtNumTrasm_Change);
    connect(txtCodPart, &QLineEdit::textChanged, this, &frmAddCod::txtCodPart_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddCod::cmdOK_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmAddCod::cmdAnnulla_Click);
}

void frmAddCod::Apri(QWidget *sopra)
{
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    CentraSopra(sub, sopra);
    txtNumTrasm->setFocus();
}

bool frmAddCod::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress)
        lblMessage->clear();
    return FinestraFiglia::eventFilter(o, e);
}

void frmAddCod::TogliUltimo(QLineEdit *t)
{
    t->setText(t->text().chopped(1));
    t->setCursorPosition(t->text().size());
}

bool frmAddCod::OltreIlLimite() const
{
    return ValoreNumerico(txtCodPart->text()) + ValoreNumerico(txtNumTrasm->text()) > Limite;
}

void frmAddCod::MostraLimite()
{
    lblMessage->setText(msgMaximumNumberCodesExceeded + QString::number(Limite) + QLatin1Char('!'));
}

void frmAddCod::txtNumTrasm_Change()
{
    const QString t = txtNumTrasm->text();
    if (!t.isEmpty() && !(t.back() >= QLatin1Char('0') && t.back() <= QLatin1Char('9'))) {
        TogliUltimo(txtNumTrasm);
        return;
    }
    // A count raised after the starting code is held to the same limit.
    if (OltreIlLimite()) {
        TogliUltimo(txtNumTrasm);
        MostraLimite();
    }
}

void frmAddCod::txtCodPart_Change()
{
    const QString t = txtCodPart->text();
    if (!t.isEmpty() && !(t.back() >= QLatin1Char('0') && t.back() <= QLatin1Char('9'))) {
        TogliUltimo(txtCodPart);   // changes the text again, which runs the rest
        return;
    }
    if (ValoreNumerico(txtNumTrasm->text()) < 1) {
        if (!t.isEmpty())
            txtCodPart->clear();
        txtNumTrasm->setFocus();
        lblMessage->setText(msgInsertNumberTransmitters);
        return;
    }
    if (OltreIlLimite()) {
        TogliUltimo(txtCodPart);
        MostraLimite();
    }
}

void frmAddCod::cmdOK_Click()
{
    const int numero = int(ValoreNumerico(txtNumTrasm->text()));
    if (numero < 1) {
        lblMessage->setText(msgNumberTransmittersMustGreater);
        txtNumTrasm->setFocus();
        txtNumTrasm->selectAll();
        return;
    }
    const qint64 primo = qint64(ValoreNumerico(txtCodPart->text()));
    if (primo < 1) {
        lblMessage->setText(msgNumberCodesMustGreater);
        txtCodPart->setFocus();
        txtCodPart->selectAll();
        return;
    }
    if (OltreIlLimite()) {
        MostraLimite();
        txtCodPart->setFocus();
        txtCodPart->selectAll();
        return;
    }
    Bar->setRange(0, numero);
    Bar->setValue(0);
    EsitoPrecodificati esito;
    QString errore;
    const bool ok = AggiungiPrecodificati(
        ctx_, Protocollo_, primo, numero, esito,
        [this](int fatti, int) {
            Bar->setValue(fatti);
            if (fatti % 100 == 0)
                Bar->repaint();
        },
        &errore);
    if (!ok) {
        Messaggio(errore, QMessageBox::NoIcon, QMessageBox::Ok, this);
        Esito(2, {});
        ChiudiFinestra();
        return;
    }
    if (esito.saltati)
        Messaggio(msgNotAllRequestedCodes, QMessageBox::Warning, QMessageBox::Ok, this);
    Esito(1, esito.primoAggiunto);
    ChiudiFinestra();
}

void frmAddCod::cmdAnnulla_Click()
{
    Esito(2, {});
    ChiudiFinestra();
}

void frmAddCod::Esito(int16_t modal, const QString &primo)
{
    if (esito_)
        return;
    esito_ = true;
    emit Chiudi(modal, primo);
}

void frmAddCod::closeEvent(QCloseEvent *e)
{
    Esito(2, {});
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
