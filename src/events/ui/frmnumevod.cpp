/*
 * Lets the operator set how many of today's events are shown. The field starts with the current
 * setting, txtNumEv_Change corrects it at each change, and cmdOk_Click checks the lower limit and
 * stores the number through Ambiente. The window closes only when the number has been saved or the
 * operator cancels.
 */
#include "events/ui/frmnumevod.h"

#include "lang/messaggi.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ztr {

namespace {
// Has to stay within four digits, the field's length, and within int16_t, to which cmdOk_Click
// converts.
constexpr int kMassimo = 1000;
}

struct frmNumEvOd::Dati {
    QLabel *lblNumEv = nullptr;
    QLineEdit *txtNumEv = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
};

frmNumEvOd::~frmNumEvOd() = default;

frmNumEvOd::frmNumEvOd(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    // The names bind to the fields of Dati by position. Swapping the two buttons there would still
    // compile and exchange them here.
    auto &[lblNumEv, txtNumEv, cmdOk, cmdAnnulla] = *d_;
    setObjectName(QStringLiteral("frmNumEvOd"));
    setWindowTitle(msgNumberDailyEvents);
    auto *g = new QGridLayout(this);
    lblNumEv = new QLabel(msgNumberEvents, this);
    lblNumEv->setObjectName(QStringLiteral("lblNumEv"));
    txtNumEv = new QLineEdit(this);
    txtNumEv->setObjectName(QStringLiteral("txtNumEv"));
    lblNumEv->setBuddy(txtNumEv);
    txtNumEv->setMaxLength(4);
    txtNumEv->setMaximumWidth(Px(900));
    g->addWidget(lblNumEv, 0, 0);
    g->addWidget(txtNumEv, 0, 1);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    cmdOk = pulsanti.ok;
    cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 1, 0, 1, 2);
    connect(txtNumEv, &QLineEdit::textChanged, this, &frmNumEvOd::txtNumEv_Change);
    connect(cmdOk, &QPushButton::clicked, this, &frmNumEvOd::cmdOk_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmNumEvOd::cmdAnnulla_Click);
    // Set after the connections, so the stored number goes through the same correction as typed
    // text.
    txtNumEv->setText(QString::number(Amb().NumEventiOdierni()));
}

void frmNumEvOd::Apri()
{
    QMdiSubWindow *sub = Mostra(0, 0);
    if (sub)
        sub->move(std::max(0, (GeometriaPrincipale().width() - sub->width()) / 3), Px(300));
    d_->txtNumEv->setFocus();
    d_->txtNumEv->setCursorPosition(int(d_->txtNumEv->text().size()));
}

// "12a" becomes "12" and "4000" becomes "1000". setText calls this handler again, but the second
// pass finds nothing to change and ends. A 0 is left for cmdOk_Click to refuse.
void frmNumEvOd::txtNumEv_Change()
{
    QString t = SoloCifre(d_->txtNumEv->text());
    if (ValoreIntero(t) > kMassimo)
        t = QString::number(kMassimo);
    if (t != d_->txtNumEv->text())
        d_->txtNumEv->setText(t);
}

void frmNumEvOd::cmdOk_Click()
{
    const int n = ValoreIntero(d_->txtNumEv->text());
    if (n < 1) {
        Messaggio(msgNumberEventsMustGreater, QMessageBox::Warning);
        return;
    }
    QString errore;
    // On failure the window stays open with the number still in the field, so the operator can try
    // again.
    if (!Amb().Imposta(Ambiente::NUMEVOD, int16_t(n), &errore)) {
        Messaggio(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        return;
    }
    ChiudiFinestra();
}

void frmNumEvOd::cmdAnnulla_Click()
{
    ChiudiFinestra();
}

} // namespace ztr
