/*
 * Opens the two password windows and holds the look they share: masked box, button options and
 * position. The windows delete themselves when closed, so the pointers returned here are good only
 * until then.
 */
#include "security/ui/password_ui.h"

#include "ui/finestra.h"
#include "security/flusso.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ztr {

QLineEdit *CasellaPassword(QWidget *finestra, const char *nome)
{
    auto *t = new QLineEdit(finestra);
    t->setObjectName(QLatin1String(nome));
    t->setEchoMode(QLineEdit::Password);
    // An asterisk per character, whatever the style's own mask.
    t->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The same limit at which PasswordInChiaro cuts, so the box does not accept characters that
    // would then be dropped.
    t->setMaxLength(LunghezzaPassword);
    t->setFixedWidth(Px(1800));
    return t;
}

OpzioniOkAnnulla OkAnnullaPassword(bool escAnnulla)
{
    OpzioniOkAnnulla o;
    o.escAnnulla = escAnnulla;
    o.centrati = true;
    o.larghezza = 1200;
    return o;
}

void PosizionaFinestraPassword(QWidget *finestra)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QMdiArea *mdi = sub ? sub->mdiArea() : nullptr;
    // Not in a work area, so there is nothing to place it in.
    if (!mdi)
        return;
    const QSize area = mdi->viewport()->size();
    const QSize fuori = sub->frameGeometry().size();
    // In an area of 1000 by 700, a frame of 400 by 100 goes to 300, 200. One larger than the area
    // goes to 0, keeping its title bar in reach.
    sub->move(std::max(0, (area.width() - fuori.width()) / 2),
              std::max(0, (area.height() - fuori.height()) / 3));
}

frmPassProg *ApriPassProg(FlussoPassword &flusso, int16_t tipo, bool disattiva)
{
    auto *f = new frmPassProg(flusso, tipo, disattiva);
    f->Apri();
    return f;
}

frmInsPass *ApriInsPass(FlussoPassword &flusso, QWidget *ambito, int16_t tipo)
{
    frmInsPass *f = nullptr;
    if (ambito)
        for (frmInsPass *w : ambito->findChildren<frmInsPass *>())
            if (!w->Chiusa())
                f = w;
    if (!f)
        f = new frmInsPass(flusso);
    f->Apri(tipo);
    return f;
}

} // namespace ztr
