/*
 * Polls every 10 ms for a visible message box, notes its text and icon and closes it, so code
 * waiting on the box can go on. The timer fires only while an event loop runs, the box's own
 * included.
 */
#include "support/messaggi.h"

#include <QAbstractButton>
#include <QApplication>

namespace ztr::test {

RispostaMessaggi::RispostaMessaggi(QMessageBox::StandardButton r)
    : risposta(r)
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Modal boxes, and the ones that let the program go on meanwhile.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
        if (!box || !box->isVisible())
            return;
        testi << box->text();
        icone << box->icon();
        if (QAbstractButton *b = box->button(risposta))
            b->click();
        else
            box->done(risposta);
    });
    timer_.start();
}

QStringList RispostaMessaggi::prendi()
{
    QStringList r;
    // Empties testi only; icone keeps growing.
    r.swap(testi);
    return r;
}

} // namespace ztr::test
