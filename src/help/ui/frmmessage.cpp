/*
 * Shows a warning picture with a fixed message and one button, and tells its listeners when it
 * closes. The texts are taken when the window is built, so a later change of language does not
 * reach an open notice.
 */
#include "help/ui/frmmessage.h"
#include "ui/ambiente.h"
#include "lang/messaggi.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

namespace ztr {

frmMessage::frmMessage(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore)
{
    setObjectName(QStringLiteral("frmMessage"));
    auto *g = new QGridLayout(this);
    auto *Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(QPixmap(Amb().Percorso(QStringLiteral("Immagini/Attenzione.bmp"))));
    auto *lblMessage = new QLabel(msgMultiprotocolInterfaceNotCorrectly, this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(Px(4500));
    auto *ok = new QPushButton(msgOk, this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    g->addWidget(Picture1, 0, 0);
    g->addWidget(lblMessage, 0, 1);
    g->addWidget(ok, 1, 0, 1, 2, Qt::AlignHCenter);
    InvioPremeOk(this, ok);
    EscPremeAnnulla(this, ok);
    connect(ok, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    setWindowTitle(QStringLiteral("ZTR"));
}

void frmMessage::Apri()
{
    // The size the layout asks for is used, as the window has not been shown yet. In an area of
    // 1000 x 700 a notice of 400 x 100 goes to 300, 200.
    const QSize s = sizeHint();
    const QMdiArea *area = AreaFinestre();
    Mostra((area->width() - s.width()) / 2, (area->height() - s.height()) / 3);
    Attiva();
}

void frmMessage::closeEvent(QCloseEvent *e)
{
    // Raised before the base class handles the event, so listeners run while the window still
    // exists.
    emit Chiudi();
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
