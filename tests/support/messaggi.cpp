#include "support/messaggi.h"

#include <QApplication>
#include <QAbstractButton>

namespace ztr::test {

RispostaMessaggi::RispostaMessaggi(QMessageBox::StandardButton r)
    : risposta(r)
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        testi << box->text();
        if (QAbstractButton *b = box->button(risposta))
            b->click();
        else
            box->done(risposta);
    });
    timer_.start();
}

} // namespace ztr::test
