#include "security/ui/frminspass.h"

#include "app/ui/mdiform1.h"
#include "lang/messaggi.h"
#include "security/passwords.h"
#include "security/ui/password_ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>

namespace ztr {

struct frmInsPass::Dati {
    QLabel *lblSpiegIns = nullptr, *lblPass = nullptr, *lblConfPass = nullptr;
    QLineEdit *txtPass = nullptr, *txtConfPass = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    bool chiusa = false;
};

namespace {
QLineEdit *CasellaPassword(QWidget *genitore, const char *nome)
{
    auto *t = new QLineEdit(genitore);
    t->setObjectName(QLatin1String(nome));
    t->setEchoMode(QLineEdit::Password);
    t->setMaxLength(LunghezzaPassword);
    t->setFixedWidth(Px(1800));
    return t;
}
} // namespace

frmInsPass::frmInsPass(QWidget *genitore)
    : FinestraFiglia(genitore), d_(new Dati)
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
    d_->cmdOk = new QPushButton(this);
    d_->cmdOk->setObjectName(QStringLiteral("cmdOk"));
    d_->cmdAnnulla = new QPushButton(this);
    d_->cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    for (QPushButton *b : {d_->cmdOk, d_->cmdAnnulla})
        b->setFixedWidth(Px(1200));

    auto *griglia = new QGridLayout(this);
    griglia->addWidget(d_->lblSpiegIns, 0, 0, 1, 2);
    griglia->addWidget(d_->lblPass, 1, 0);
    griglia->addWidget(d_->txtPass, 1, 1);
    griglia->addWidget(d_->lblConfPass, 2, 0);
    griglia->addWidget(d_->txtConfPass, 2, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(d_->cmdOk);
    pulsanti->addWidget(d_->cmdAnnulla);
    pulsanti->addStretch();
    griglia->addLayout(pulsanti, 3, 0, 1, 2);

    connect(d_->cmdOk, &QPushButton::clicked, this, &frmInsPass::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    InvioPremeOk(this, d_->cmdOk);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, d_->cmdAnnulla, &QPushButton::click);
}

frmInsPass::~frmInsPass()
{
    delete d_;
}

bool frmInsPass::Chiusa() const
{
    return d_->chiusa;
}

void frmInsPass::Apri()
{
    switch (TipoPass) {
    case PassUtenti: setWindowTitle(msgInsertUserPassword); break;
    case PassDiagnostica: setWindowTitle(msgInsertDiagnosticsPassword); break;
    default: setWindowTitle(msgInsertMainPassword); break;
    }
    d_->lblSpiegIns->setText(msgInsertConfirmPasswordMax);
    d_->lblPass->setText(msgPassword2);
    d_->lblConfPass->setText(msgConfirmPassword);
    d_->cmdOk->setText(msgOk);
    d_->cmdAnnulla->setText(msgCancel);
    MDIForm1 *m = MDIForm1::Istanza();
    AbilitaMenu(m ? m->mnuAnagrafica : nullptr, false);

    const bool nuova = !Sotto();
    QMdiSubWindow *sub = Mostra(0, 0, Fissa);
    if (nuova && m && sub) {
        const QSize area = m->Area()->viewport()->size();
        const QSize fuori = sub->frameGeometry().size();
        sub->move(std::max(0, (area.width() - fuori.width()) / 2),
                  std::max(0, (area.height() - fuori.height()) / 3));
    }
    d_->txtPass->setFocus();
}

void frmInsPass::cmdOk_Click()
{
    if (d_->txtPass->text() != d_->txtConfPass->text()) {
        Messaggio(msgAttentionPasswordTypingError, QMessageBox::Warning);
        d_->txtPass->setFocus();
        d_->txtPass->selectAll();
        return;
    }
    QString errore;
    if (!ImpostaPassword(TipoPass, d_->txtPass->text(), &errore)) {
        Messaggio(errore, QMessageBox::Critical);
        return;
    }
    if (MDIForm1 *m = MDIForm1::Istanza()) {
        switch (TipoPass) {
        case PassPrincipale: m->mnuAttPass->setText(msgDisableMainPassword); break;
        case PassUtenti: m->mnuAttPassUte->setText(msgDisableUserPassword); break;
        case PassDiagnostica:
            m->mnuAttPassUty->setText(msgDisableUtilityDiagnosticsPassword);
            break;
        }
    }
    ChiudiFinestra();
}

void frmInsPass::closeEvent(QCloseEvent *e)
{
    e->accept();
    d_->chiusa = true;
    d_->txtPass->clear();
    d_->txtConfPass->clear();
    MDIForm1 *m = MDIForm1::Istanza();
    AbilitaMenu(m ? m->mnuAnagrafica : nullptr, true);
}

} // namespace ztr
