/*
 * Sets how often, in minutes, the automatic check runs, with 0 standing for off. The constructor
 * loads the current value, and each change of the text is cut to digits and to the maximum at
 * once. OK stores the value and raises ModificaMin with it; any other closing raises ModificaMin
 * with -1 from closeEvent. The flag esito keeps the two from both happening.
 */
#include "link/ui/frmtempochk.h"
#include "lang/messaggi.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

namespace ztr {

namespace {
// A whole day in minutes; it also fits the int16_t that settings and signal carry.
constexpr int kMassimo = 1440;
}

struct frmTempochk::Dati {
    QLabel *lblCheck = nullptr, *lblMinuti = nullptr;
    QLineEdit *txtMinuti = nullptr;
    QCheckBox *chkAutomatico = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;
    bool esito = false;   // ModificaMin already raised
};

frmTempochk::frmTempochk(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmTempochk"));
    auto *g = new QGridLayout(this);
    // Made first: the Tab key reaches it first, as it reads.
    d_->chkAutomatico = new QCheckBox(msgAutomaticZtrControl, this);
    d_->chkAutomatico->setObjectName(QStringLiteral("chkAutomatico"));
    d_->lblCheck = new QLabel(msgCheckZtrEvery, this);
    d_->lblCheck->setObjectName(QStringLiteral("lblCheck"));
    d_->txtMinuti = new QLineEdit(this);
    d_->txtMinuti->setObjectName(QStringLiteral("txtMinuti"));
    d_->lblCheck->setBuddy(d_->txtMinuti);
    // Four characters are enough for 1440; larger numbers such as 9999 still fit and are lowered
    // by txtMinuti_Change.
    d_->txtMinuti->setMaxLength(4);
    d_->txtMinuti->setToolTip(msgMinutesMustBetween1);
    d_->txtMinuti->setMaximumWidth(Px(800));
    d_->lblMinuti = new QLabel(msgMinutes, this);
    d_->lblMinuti->setObjectName(QStringLiteral("lblMinuti"));
    g->addWidget(d_->chkAutomatico, 0, 0, 1, 3);
    g->addWidget(d_->lblCheck, 1, 0);
    g->addWidget(d_->txtMinuti, 1, 1);
    g->addWidget(d_->lblMinuti, 1, 2);

    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    d_->cmdOk = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 2, 0, 1, 3);

    connect(d_->chkAutomatico, &QCheckBox::clicked, this, &frmTempochk::chkAutomatico_Click);
    connect(d_->txtMinuti, &QLineEdit::textChanged, this, &frmTempochk::txtMinuti_Change);
    connect(d_->cmdOk, &QPushButton::clicked, this, &frmTempochk::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmTempochk::cmdAnnulla_Click);
    setWindowTitle(msgZtrControlSettings);

    // Load.
    const int16_t minuti = Amb().MinutiControllo();
    const bool automatico = minuti > 0;
    // Zero or less loads as off with an empty box. setChecked doesn't raise clicked, so the
    // handler is called by hand below to grey the fields. setText does raise textChanged, so a
    // stored value above the maximum is lowered on loading.
    d_->chkAutomatico->setChecked(automatico);
    d_->txtMinuti->setText(automatico ? QString::number(minuti) : QString());
    chkAutomatico_Click();
}

frmTempochk::~frmTempochk() = default;

void frmTempochk::Apri()
{
    QMdiSubWindow *sub = Mostra(0, 0);
    if (!sub)
        return;
    const QRect m = GeometriaPrincipale();
    const int barra = AltezzaBarraStato();
    // Centred across, with a quarter of the free height above. In a 1000 by 700 area at 0,0 with a
    // bar of 20, a 300 by 200 window goes to x 350 and y (500 - 20) / 4 = 120. The lower limit of
    // 0 keeps the top left corner in view when the window is larger than the area.
    sub->move(std::max(0, (m.width() - sub->width()) / 2 + m.x()),
              std::max(0, ((m.height() - sub->height()) - barra) / 4 + m.y()));
    // A disabled box can't take the focus, so this applies only with the check on.
    if (d_->chkAutomatico->isChecked()) {
        d_->txtMinuti->setFocus();
        d_->txtMinuti->setCursorPosition(d_->txtMinuti->text().size());
    }
}

void frmTempochk::chkAutomatico_Click()
{
    const bool attivo = d_->chkAutomatico->isChecked();
    // Only greyed: the number stays in the box and returns to use when the option is ticked again.
    d_->txtMinuti->setEnabled(attivo);
    d_->lblCheck->setEnabled(attivo);
    d_->lblMinuti->setEnabled(attivo);
}

void frmTempochk::txtMinuti_Change()
{
    // "12a" becomes "12" and "2000" becomes "1440". The lower limit is left to OK, so that the box
    // can be empty while a number is typed.
    QString t = SoloCifre(d_->txtMinuti->text());
    if (ValoreIntero(t) > kMassimo)
        t = QString::number(kMassimo);
    if (t != d_->txtMinuti->text())
        d_->txtMinuti->setText(t);   // changes again, with nothing left to do
}

void frmTempochk::cmdOk_Click()
{
    const bool automatico = d_->chkAutomatico->isChecked();
    const int valore = ValoreIntero(d_->txtMinuti->text());
    // The box matters only with the check on; with it off, 0 is stored whatever the box holds.
    if (automatico && valore <= 0) {
        Messaggio(msgMinutesMustBetween1, QMessageBox::Information);
        return;
    }
    const int16_t m = static_cast<int16_t>(automatico ? valore : 0);
    QString errore;
    // On failure the window stays open and esito stays false, so a later Cancel still reports -1.
    if (!Amb().Imposta(Ambiente::CHECK, m, &errore)) {
        Messaggio(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        return;
    }
    // Set before closing, or closeEvent would follow the new value with -1.
    d_->esito = true;
    emit ModificaMin(m);
    ChiudiFinestra();
}

void frmTempochk::cmdAnnulla_Click()
{
    // No signal here: closeEvent raises the -1.
    ChiudiFinestra();
}

void frmTempochk::closeEvent(QCloseEvent *e)
{
    // Cancel, Escape and the close control alike.
    if (!d_->esito) {
        // Set before the signal, so that a receiver that closes the window again can't raise it
        // twice.
        d_->esito = true;
        emit ModificaMin(-1);
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
