/*
 * Shows how far a long run has come while that run occupies the interface thread. The caller opens
 * the window with the total, then calls Avanza with the records done so far; both process pending
 * events so that the window is drawn.
 */
#include "registry/ui/frmavanzamento.h"
#include "lang/messaggi.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ztr {

void CentraSopra(QMdiSubWindow *sub, QWidget *sopra)
{
    if (!sub || !sopra)
        return;
    const QRect g = sopra->frameGeometry();
    sub->move(std::max(0, g.left() + (g.width() - sub->width()) / 2),
              std::max(0, g.top() + (g.height() - sub->height()) / 3));
}

frmAvanzamento::frmAvanzamento(const QString &titolo, QWidget *genitore)
    : FinestraFiglia(genitore)
{
    setObjectName(QStringLiteral("frmAvanzamento"));
    setWindowTitle(titolo);
    auto *v = new QVBoxLayout(this);
    lblGiorno = new QLabel(this);
    lblGiorno->setObjectName(QStringLiteral("lblGiorno"));
    lblGiorno->hide();
    prgBarRic = new QProgressBar(this);
    prgBarRic->setObjectName(QStringLiteral("prgBarRic"));
    prgBarRic->setMinimumWidth(Px(4500));
    cmdAnnulla = new QPushButton(msgCancel, this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->hide();
    v->addWidget(lblGiorno);
    v->addWidget(prgBarRic);
    v->addWidget(cmdAnnulla, 0, Qt::AlignHCenter);
}

void frmAvanzamento::Apri(QWidget *sopra, int massimo)
{
    // At least 1, since an empty run would give the range 0 to 0, which Qt shows as a busy
    // indicator.
    prgBarRic->setRange(0, std::max(massimo, 1));
    prgBarRic->setValue(0);
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    CentraSopra(sub, sopra);
    // Draws the window before the run starts; user input stays queued, so no click can start
    // something else meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// With a maximum of 120, events are processed at 50, 100 and 120.
void frmAvanzamento::Avanza(int valore)
{
    prgBarRic->setValue(valore);
    // Repaint now and then, not for every record of a long run.
    if (valore == prgBarRic->maximum() || valore % 50 == 0)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace ztr
