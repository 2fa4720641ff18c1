/*
 * Builds the box once, with the picture above a sunken panel for the version and one button, and
 * fills in its texts each time it is opened. The layout fixes the window at the size its contents
 * ask for, so the place can be worked out only after the texts are set and the box is shown. That
 * place is kept and used again while the box stays open.
 */
#include "help/ui/frminfo.h"

#include "ui/ambiente.h"
#include "util/versione.h"
#include "lang/messaggi.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace ztr {

struct frmInfo::Dati {
    QLabel *Image1 = nullptr;
    QLabel *lblVersione = nullptr;
    QPushButton *cmdOk = nullptr;
    QPoint posizione;      // where the box stays
};

frmInfo::frmInfo(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    d_->Image1 = new QLabel(this);
    d_->Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is stretched to the fixed size below, whatever the size of the bitmap.
    d_->Image1->setScaledContents(true);
    d_->Image1->setFixedSize(Px(6000), Px(3750));
    d_->Image1->setPixmap(QPixmap(Amb().Percorso(QStringLiteral("Immagini/Ztr.bmp"))));

    auto *pannello = new QFrame(this);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Sunken);
    auto *lp = new QVBoxLayout(pannello);
    d_->lblVersione = new QLabel(pannello);
    d_->lblVersione->setObjectName(QStringLiteral("lblVersione"));
    d_->lblVersione->setAlignment(Qt::AlignCenter);
    QFont f = d_->lblVersione->font();
    f.setBold(true);
    d_->lblVersione->setFont(f);
    lp->addWidget(d_->lblVersione);

    d_->cmdOk = new QPushButton(this);
    d_->cmdOk->setObjectName(QStringLiteral("cmdOk"));
    d_->cmdOk->setDefault(true);
    d_->cmdOk->setAutoDefault(true);
    d_->cmdOk->setMinimumWidth(Px(1200));
    // Both key helpers get the same button, as closing is the only thing the box can do.
    InvioPremeOk(this, d_->cmdOk);
    EscPremeAnnulla(this, d_->cmdOk);
    connect(d_->cmdOk, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, Px(120));
    l->setSpacing(Px(120));
    l->addWidget(d_->Image1);
    auto *basso = new QVBoxLayout;
    basso->setContentsMargins(Px(120), 0, Px(120), 0);
    basso->setSpacing(Px(120));
    basso->addWidget(pannello);
    basso->addWidget(d_->cmdOk, 0, Qt::AlignHCenter);
    l->addLayout(basso);
    l->setSizeConstraint(QLayout::SetFixedSize);
}

frmInfo::~frmInfo() = default;


void frmInfo::Apri()
{
    setWindowTitle(msgInformation2);
    d_->lblVersione->setText(msgMultiprotocolInterface + QLatin1Char(' ') + msgVersion + Versione);
    d_->cmdOk->setText(msgOk);

    // Must be asked before Mostra, after which the box has its sub-window and would no longer look
    // new.
    const bool nuova = !Sotto();
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    if (nuova) {
        // With a main window of 1000 x 800 and a box of 400 x 400, the free space is 600 x 400 and
        // the box goes to 300, 100.
        d_->posizione = InFrazione(GeometriaPrincipale().size(), Esterno(), 2, 4);
    }
    // Done on every opening, because Mostra was given 0, 0 and not the real place.
    sub->move(d_->posizione);
    d_->cmdOk->setFocus();
}

} // namespace ztr
