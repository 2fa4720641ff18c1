/*
 * Splits the spare width evenly and clamps at 0, so a larger child keeps its top left corner
 * reachable.
 */
#include "registry/ui/centra.h"

#include <QMdiSubWindow>

#include <algorithm>

namespace ztr {

void CentraSopra(QMdiSubWindow *sub, QWidget *sopra)
{
    if (!sub || !sopra)
        return;
    const QRect g = sopra->frameGeometry();
    sub->move(std::max(0, g.left() + (g.width() - sub->width()) / 2),
              std::max(0, g.top() + (g.height() - sub->height()) / 3));
}

} // namespace ztr
