/*
 * Watches for a modal print preview with a timer while the caller's function opens it, notes what
 * it shows and closes it.
 */
#include "support/programma/anteprima.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

namespace ztr::test {

std::pair<int, bool> AnteprimaVista(const std::function<void()> &apri)
{
    std::pair<int, bool> visto{-1, false};
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (auto *w = d->findChild<QPrintPreviewWidget *>())
            visto.first = w->pageCount();
        visto.second = d->findChild<QAction *>(QStringLiteral("azionePdf")) != nullptr;
        d->reject();
    });
    // Started before apri, which blocks in the preview's own event loop; that loop runs the timer,
    // and reject ends it.
    guarda.start(50);
    apri();
    return visto;
}

} // namespace ztr::test
