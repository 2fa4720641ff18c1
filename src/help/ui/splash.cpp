#include "help/ui/splash.h"
#include "ui/ambiente.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace ztr {

namespace {
// The picture stretched over the widget. It is painted directly: the main
// window is disabled while the splash is up, and a disabled label would
// show the picture greyed.
class Immagine : public QWidget {
public:
    Immagine(const QPixmap &p, QWidget *genitore) : QWidget(genitore), p_(p) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawPixmap(rect(), p_);
    }

private:
    QPixmap p_;
};
} // namespace

Splash::Splash(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore)
{
    setObjectName(QStringLiteral("Splash"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *Image1 = new Immagine(QPixmap(Amb().Percorso(QStringLiteral("Immagini/Ztr.bmp"))), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(Px(7200), Px(4500));
    v->addWidget(Image1);
}

void Splash::Apri()
{
    const QWidget *m = AreaFinestre()->window();
    const QSize s = sizeHint();
    // Centred on the screen, a third of the free height down.
    const QRect schermo = m->screen() ? m->screen()->availableGeometry() : m->geometry();
    const QPoint origine = AreaFinestre()->viewport()->mapToGlobal(QPoint(0, 0));
    const int x = schermo.x() + (schermo.width() - s.width()) / 2 - origine.x();
    const int y = schermo.y() + (schermo.height() - s.height()) / 3 - origine.y();
    Mostra(x, y, SenzaBordo);
}

} // namespace ztr
