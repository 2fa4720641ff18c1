/*
 * Puts up a small notice over the calling window and leaves its closing to a timer that the caller
 * owns. The notice is painted at once, because the caller goes on to print on the same thread. The
 * timeout needs a running event loop, so work that holds the thread for longer than 3000 ms also
 * keeps the notice up longer.
 */
#include "ui/frmstampaincorso.h"

#include "lang/messaggi.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ztr {

frmStampaInCorso::frmStampaInCorso(QWidget *genitore) : FinestraFiglia(genitore)
{
    setObjectName(QStringLiteral("frmStampaInCorso"));
    setWindowTitle(msgPrinting);
    auto *v = new QVBoxLayout(this);
    auto *lblStampa = new QLabel(msgPrinting.toUpper(), this);
    lblStampa->setObjectName(QStringLiteral("lblStampa"));
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(9.6);
    f.setBold(true);
    lblStampa->setFont(f);
    lblStampa->setAlignment(Qt::AlignCenter);
    v->addWidget(lblStampa);
    // At 96 dpi this is 240 by 60 pixels.
    setFixedSize(Px(3600), Px(900));
}

frmStampaInCorso *frmStampaInCorso::MostraSopra(QWidget *chiamante, QTimer &tmrStampa)
{
    auto *avviso = new frmStampaInCorso();
    QMdiSubWindow *sub = avviso->Mostra(0, 0);
    QWidget *sopra = chiamante;
    // A child window sits inside its QMdiSubWindow, and the geometry of that frame is the one in
    // work-area coordinates.
    if (auto *s = qobject_cast<QMdiSubWindow *>(chiamante ? chiamante->parentWidget() : nullptr))
        sopra = s;
    if (sub && sopra) {
        const QRect c = sopra->geometry();
        sub->move(std::max(0, c.left() + (c.width() - sub->width()) / 2),
                  std::max(0, c.top() + (c.height() - sub->height()) / 3));
    }
    // Painted before the listing is set, which holds this thread.
    if (sub)
        sub->repaint();
    QPointer<frmStampaInCorso> p(avviso);
    tmrStampa.disconnect();
    tmrStampa.setSingleShot(false);
    QObject::connect(&tmrStampa, &QTimer::timeout, avviso, [p, t = &tmrStampa] {
        // The timer repeats, so it is stopped here before the notice closes.
        t->stop();
        if (p)
            p->ChiudiFinestra();
    });
    tmrStampa.start(3000);
    return avviso;
}

} // namespace ztr
