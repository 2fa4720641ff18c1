/*
 * A job drives this window from outside: Apri shows it and disables the window underneath, the
 * Imposta calls and Aggiorna keep it current, and Chiudi ends it. Cancelling closes nothing:
 * button, Escape and close box arrive at cmdAnnulla_Click, which sets a flag and emits Annulla,
 * and the job must notice and call Chiudi. The flag is never cleared, so a cancelled object stays
 * cancelled.
 */
#include "ui/frmricercapr.h"

#include "lang/messaggi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ztr {

struct frmRicercapr::Dati {
    QLabel *lblGiorno = nullptr;
    QProgressBar *prgBarRic = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    // Becomes null by itself if that window is deleted during the job, which is why Chiudi tests
    // it.
    QPointer<FinestraFiglia> sopra;
    QElapsedTimer ultimo;
    bool annullato = false;
};

frmRicercapr::frmRicercapr(QWidget *genitore) : FinestraFiglia(genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmRicercapr"));
    auto *v = new QVBoxLayout(this);
    d_->lblGiorno = new QLabel(msgDay, this);
    d_->lblGiorno->setObjectName(QStringLiteral("lblGiorno"));
    d_->prgBarRic = new QProgressBar(this);
    d_->prgBarRic->setObjectName(QStringLiteral("prgBarRic"));
    d_->prgBarRic->setRange(0, 1);
    d_->prgBarRic->setValue(0);
    d_->prgBarRic->setTextVisible(false);
    d_->prgBarRic->setMinimumWidth(Px(4200));
    d_->cmdAnnulla = new QPushButton(msgCancel, this);
    d_->cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    v->addWidget(d_->lblGiorno);
    v->addWidget(d_->prgBarRic);
    v->addWidget(d_->cmdAnnulla, 0, Qt::AlignHCenter);
    EscPremeAnnulla(this, d_->cmdAnnulla);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmRicercapr::cmdAnnulla_Click);
    setWindowTitle(msgSearching);
}

frmRicercapr::~frmRicercapr() = default;

bool frmRicercapr::Annullato() const
{
    return d_->annullato;
}

void frmRicercapr::Apri(FinestraFiglia *sopra)
{
    d_->sopra = sopra;
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    // The size of sub counts only after Mostra. With s at left 100 and 600 wide and sub 300 wide,
    // the left edge becomes 100 + 300 / 2 = 250.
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
    if (d_->sopra && d_->sopra->Sotto())
        d_->sopra->Sotto()->setEnabled(true);
    ChiudiFinestra();
    if (d_->sopra)
        d_->sopra->Attiva();
}

void frmRicercapr::ImpostaTitolo(const QString &titolo)
{
    setWindowTitle(titolo);
}

void frmRicercapr::MostraTesto(bool mostra)
{
    d_->lblGiorno->setVisible(mostra);
}

void frmRicercapr::ImpostaTesto(const QString &testo)
{
    d_->lblGiorno->setText(testo);
}

void frmRicercapr::ImpostaMassimo(int massimo)
{
    // A range of 0 to 0 would turn the bar into Qt's endless busy indicator.
    d_->prgBarRic->setRange(0, std::max(1, massimo));
}

void frmRicercapr::ImpostaValore(int valore)
{
    // QProgressBar ignores a value beyond its maximum, so 120 of 100 is cut to 100. Set the
    // maximum first: under the initial range of 0 to 1, a value of 40 becomes 1.
    d_->prgBarRic->setValue(std::min(valore, d_->prgBarRic->maximum()));
}

void frmRicercapr::MostraAnnulla(bool mostra)
{
    d_->cmdAnnulla->setVisible(mostra);
}

void frmRicercapr::Aggiorna(bool subito)
{
    // A skipped call leaves the clock running: of calls at 0, 30 and 60 ms, the first and the last
    // paint.
    if (!subito && d_->ultimo.isValid() && d_->ultimo.elapsed() < 50)
        return;
    d_->ultimo.start();
    // Painted at once: a job on this thread lets no events through meanwhile.
    QWidget *w = Sotto() ? static_cast<QWidget *>(Sotto()) : this;
    if (w->isVisible())
        w->repaint();
}

void frmRicercapr::cmdAnnulla_Click()
{
    // While the button is hidden, the close box cannot cancel either.
    if (!d_->cmdAnnulla->isVisible())
        return;
    // Set before the signal, so that a slot asking Annullato already gets true.
    d_->annullato = true;
    emit Annulla();
}

void frmRicercapr::closeEvent(QCloseEvent *e)
{
    // The operator's close control cancels like the button; the job closes the window.
    if (!ChiusuraDaCodice()) {
        e->ignore();
        cmdAnnulla_Click();
        return;
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
