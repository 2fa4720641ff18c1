/*
 * Reports the buttons that are too narrow for their text.
 */
#include "pulsanti.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace ztr::test {

QStringList PulsantiStretti(QWidget *finestra)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // 15 twips make a pixel at 96 dpi, so 150 are 10 pixels; at 120 dpi, 12.5 rounds to 13.
    const int margine = qRound(150 / 15.0 * (s ? s->logicalDotsPerInch() / 96.0 : 1.0));
    QStringList r;
    for (QPushButton *b : finestra->findChildren<QPushButton *>()) {
        QString testo = b->text();
        // The '&' marks the shortcut letter and is not drawn.
        testo.remove(QLatin1Char('&'));
        const int serve = b->fontMetrics().horizontalAdvance(testo) + 2 * margine;
        if (b->isVisibleTo(finestra) && b->width() < serve)
            r << QStringLiteral("%1 \"%2\" %3 < %4").arg(b->objectName(), testo).arg(b->width()).arg(serve);
    }
    return r;
}

} // namespace ztr::test
