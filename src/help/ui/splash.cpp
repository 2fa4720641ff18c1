#include "help/ui/splash.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>

namespace ztr {

Splash::Splash(QWidget *genitore)
    : FinestraFiglia(genitore)
{
    setObjectName(QStringLiteral("Splash"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(Percorso(QStringLiteral("Immagini/Ztr.bmp"))));
    Image1->setScaledContents(true);
    Image1->setFixedSize(Px(7200), Px(4500));
    v->addWidget(Image1);
}

void Splash::Apri()
{
    MDIForm1 *m = MDIForm1::Istanza();
    const QSize s = sizeHint();
    // Centred on the screen, a third of the free height down.
    const QRect schermo = m->screen() ? m->screen()->availableGeometry() : m->geometry();
    const QPoint origine = m->Area()->viewport()->mapToGlobal(QPoint(0, 0));
    const int x = schermo.x() + (schermo.width() - s.width()) / 2 - origine.x();
    const int y = schermo.y() + (schermo.height() - s.height()) / 3 - origine.y();
    Mostra(x, y, SenzaBordo);
}

} // namespace ztr
