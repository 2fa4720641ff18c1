#include "ui/frmricercapr.h"

#include "lang/messaggi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ztr {

frmRicercapr::frmRicercapr(QWidget *genitore) : FinestraFiglia(genitore)
{
    setObjectName(QStringLiteral("frmRicercapr"));
    auto *v = new QVBoxLayout(this);
    lblGiorno_ = new QLabel(msgDay, this);
    lblGiorno_->setObjectName(QStringLiteral("lblGiorno"));
    prgBarRic_ = new QProgressBar(this);
    prgBarRic_->setObjectName(QStringLiteral("prgBarRic"));
    prgBarRic_->setRange(0, 1);
    prgBarRic_->setValue(0);
    prgBarRic_->setTextVisible(false);
    prgBarRic_->setMinimumWidth(Px(4200));
    cmdAnnulla_ = new QPushButton(msgCancel, this);
    cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
    v->addWidget(lblGiorno_);
    v->addWidget(prgBarRic_);
    v->addWidget(cmdAnnulla_, 0, Qt::AlignHCenter);
    EscPremeAnnulla(this, cmdAnnulla_);
    connect(cmdAnnulla_, &QPushButton::clicked, this, &frmRicercapr::cmdAnnulla_Click);
    setWindowTitle(msgSearching);
}

void frmRicercapr::Apri(FinestraFiglia *sopra)
{
    sopra_ = sopra;
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    if (sopra && sopra->Sotto() && sub) {
        const QRect s = sopra->Sotto()->geometry();
        sub->move(std::max(0, s.left() + (s.width() - sub->width()) / 2),
                  std::max(0, s.top() + (s.height() - sub->height()) / 3));
        sopra->Sotto()->setEnabled(false);
    }
    Aggiorna(true);
}

void frmRicercapr::Chiudi()
{
    if (sopra_ && sopra_->Sotto())
        sopra_->Sotto()->setEnabled(true);
    ChiudiFinestra();
    if (sopra_)
        sopra_->Attiva();
}

void frmRicercapr::ImpostaTitolo(const QString &titolo)
{
    setWindowTitle(titolo);
}

void frmRicercapr::MostraTesto(bool mostra)
{
    lblGiorno_->setVisible(mostra);
}

void frmRicercapr::ImpostaTesto(const QString &testo)
{
    lblGiorno_->setText(testo);
}

void frmRicercapr::ImpostaMassimo(int massimo)
{
    prgBarRic_->setRange(0, std::max(1, massimo));
}

void frmRicercapr::ImpostaValore(int valore)
{
    prgBarRic_->setValue(std::min(valore, prgBarRic_->maximum()));
}

void frmRicercapr::MostraAnnulla(bool mostra)
{
    cmdAnnulla_->setVisible(mostra);
}

void frmRicercapr::Aggiorna(bool subito)
{
    if (!subito && ultimo_.isValid() && ultimo_.elapsed() < 50)
        return;
    ultimo_.start();
    // Painted at once: a job on this thread lets no events through meanwhile.
    QWidget *w = Sotto() ? static_cast<QWidget *>(Sotto()) : this;
    if (w->isVisible())
        w->repaint();
}

void frmRicercapr::cmdAnnulla_Click()
{
    if (!cmdAnnulla_->isVisible())
        return;
    annullato_ = true;
    emit Annulla();
}

void frmRicercapr::closeEvent(QCloseEvent *e)
{
    // The operator's close control cancels like the button; the job closes the window.
    if (!chiusuraDaCodice_) {
        e->ignore();
        cmdAnnulla_Click();
        return;
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
