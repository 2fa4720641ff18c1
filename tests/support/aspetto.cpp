/*
 * Measures a window as the operator would see it, for tests to assert on. Two functions walk the
 * window's child controls and return one text per problem. PosizioneMessaggi listens to the whole
 * application and records where message boxes close, and DistanzaDalCentro compares that record
 * with a window. The recorder needs an existing application object and must be alive when the box
 * closes.
 */
#include "aspetto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ztr::test {

QStringList PulsantiStretti(QWidget *finestra)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // 15 twips are one pixel at 96 dpi, so the margin is 10 pixels there and 13 at 120 dpi (12.5
    // rounded).
    const int margine = qRound(150 / 15.0 * (s ? s->logicalDotsPerInch() / 96.0 : 1.0));
    QStringList r;
    for (QPushButton *b : finestra->findChildren<QPushButton *>()) {
        QString testo = b->text();
        // The access key mark is not drawn, so it must not add to the width.
        testo.remove(QLatin1Char('&'));
        const int serve = b->fontMetrics().horizontalAdvance(testo) + 2 * margine;
        // isVisibleTo also works while the window itself is not shown.
        if (b->isVisibleTo(finestra) && b->width() < serve)
            r << QStringLiteral("%1 \"%2\" %3 < %4").arg(b->objectName(), testo).arg(b->width()).arg(serve);
    }
    return r;
}

QStringList LettereDoppie(QWidget *finestra)
{
    QMap<QChar, QStringList> testi;
    const auto nota = [&](const QString &t) {
        const qsizetype i = t.indexOf(QLatin1Char('&'));
        // Upper case makes "&a" and "&A" the same letter; a mark at the very end has none.
        if (i >= 0 && i + 1 < t.size())
            testi[t.at(i + 1).toUpper()] << t;
    };
    for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(finestra))
            nota(b->text());
    for (QLabel *l : finestra->findChildren<QLabel *>())
        if (l->buddy() && l->isVisibleTo(finestra))
            nota(l->text());
    QStringList r;
    for (auto it = testi.cbegin(); it != testi.cend(); ++it)
        if (it->size() > 1) {
            QStringList t = *it;
            t.sort();
            r << QString(it.key()) + QStringLiteral(": ") + t.join(QStringLiteral(" | "));
        }
    return r;
}

PosizioneMessaggi::PosizioneMessaggi()
{
    qApp->installEventFilter(this);
}

PosizioneMessaggi::~PosizioneMessaggi()
{
    qApp->removeEventFilter(this);
}

bool PosizioneMessaggi::eventFilter(QObject *o, QEvent *e)
{
    // On the way out the box has its final place.
    if (auto *box = qobject_cast<QMessageBox *>(o); box && e->type() == QEvent::Hide) {
        centro = box->frameGeometry().center();
        // Stays true once set, while centro is replaced by each box.
        cursoreOccupato |= QApplication::overrideCursor() != nullptr;
    }
    // The filter only watches; returning true would keep the event from its receiver.
    return false;
}

int DistanzaDalCentro(const PosizioneMessaggi &p, QWidget *w)
{
    if (!p.centro)
        return -1;
    QWidget *cornice = w;
    // Climbs from w itself to the nearest MDI child window, or else to the top-level window.
    while (cornice && !qobject_cast<QMdiSubWindow *>(cornice) && !cornice->isWindow())
        cornice = cornice->parentWidget();
    if (!cornice)
        return -1;
    return (*p.centro - cornice->mapToGlobal(cornice->rect().center())).manhattanLength();
}

} // namespace ztr::test
