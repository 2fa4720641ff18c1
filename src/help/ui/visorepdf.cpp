/*
 * Adds a bar with page and zoom controls to Qt's PDF view. Buttons, shortcuts and number boxes all
 * lead to the same few methods, which keep the request in range and change the view. The controls
 * are then set from what the view reports, and the same happens when the page, zoom or document
 * changes by another way. The view is thus the one holder of the state, and the bar only mirrors
 * it.
 */
#include "help/ui/visorepdf.h"
#include "lang/messaggi.h"

#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace ztr {

VisorePdf::VisorePdf(QWidget *genitore)
    : QPdfView(genitore)
{
    setPageMode(PageMode::MultiPage);
    barra_ = new QWidget(this);
    barra_->setObjectName(QStringLiteral("barraVisore"));
    barra_->setAutoFillBackground(true);
    auto *h = new QHBoxLayout(barra_);
    h->setContentsMargins(4, 2, 4, 2);
    // The shortcut clicks the button instead of calling the action, so it does nothing while the
    // button is disabled. Its context limits it to the viewer that has the focus, which keeps
    // several open viewers from competing for the same keys.
    auto pulsante = [this, h](const char *nome, const QString &testo, QKeySequence tasto, const QString &accessibile) {
        auto *b = new QToolButton(barra_);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(testo);
        b->setAccessibleName(accessibile);
        b->setAutoRaise(true);
        b->setToolTip(tasto.toString(QKeySequence::NativeText));
        h->addWidget(b);
        auto *s = new QShortcut(tasto, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, b, &QToolButton::click);
        return b;
    };
    precedente_ = pulsante("cmdPaginaPrecedente", QStringLiteral("\u25C0"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), msgPreviousPage);
    pagina_ = new QSpinBox(barra_);
    pagina_->setObjectName(QStringLiteral("spnPagina"));
    pagina_->setAccessibleName(msgPage);
    pagina_->setMinimum(1);
    // Without this, typing 12 would jump to page 1 first.
    pagina_->setKeyboardTracking(false);
    h->addWidget(pagina_);
    successiva_ = pulsante("cmdPaginaSuccessiva", QStringLiteral("\u25B6"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), msgNextPage);
    h->addSpacing(12);
    meno_ = pulsante("cmdZoomMeno", QStringLiteral("\u2212"), QKeySequence(QKeySequence::ZoomOut), msgZoomOut);
    zoom_ = new QSpinBox(barra_);
    zoom_->setObjectName(QStringLiteral("spnZoom"));
    zoom_->setAccessibleName(msgZoom);
    zoom_->setRange(kZoomMinimo, kZoomMassimo);
    zoom_->setSingleStep(kPassoZoom);
    zoom_->setSuffix(QStringLiteral(" %"));
    zoom_->setKeyboardTracking(false);
    h->addWidget(zoom_);
    piu_ = pulsante("cmdZoomPiu", QStringLiteral("+"), QKeySequence(QKeySequence::ZoomIn), msgZoomIn);
    larghezza_ = pulsante("cmdAdattaLarghezza", QStringLiteral("\u2194"), QKeySequence(Qt::CTRL | Qt::Key_0), msgFitWidth);
    larghezza_->setCheckable(true);
    h->addStretch();

    connect(precedente_, &QToolButton::clicked, this, [this] { VaiAPagina(Pagina() - 1); });
    connect(successiva_, &QToolButton::clicked, this, [this] { VaiAPagina(Pagina() + 1); });
    connect(pagina_, &QSpinBox::valueChanged, this, [this](int p) { VaiAPagina(p); });
    connect(meno_, &QToolButton::clicked, this, &VisorePdf::ZoomMeno);
    connect(piu_, &QToolButton::clicked, this, &VisorePdf::ZoomPiu);
    connect(larghezza_, &QToolButton::clicked, this, &VisorePdf::AdattaLarghezza);
    connect(zoom_, &QSpinBox::valueChanged, this, [this](int z) { ImpostaZoom(z); });
    connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &VisorePdf::AggiornaControlli);
    connect(this, &QPdfView::zoomFactorChanged, this, &VisorePdf::AggiornaControlli);
    // A document may be loaded after it is set, so its page count is followed too. The unique
    // connection keeps a document that is set twice from being connected twice.
    connect(this, &QPdfView::documentChanged, this, [this](QPdfDocument *d) {
        if (d)
            connect(d, &QPdfDocument::pageCountChanged, this, &VisorePdf::AggiornaControlli,
                    Qt::UniqueConnection);
        AggiornaControlli();
    });
    // Keeps a strip free above the pages, where resizeEvent places the bar.
    setViewportMargins(0, barra_->sizeHint().height(), 0, 0);
    AggiornaControlli();
}

// The navigator counts from 0, the bar from 1.
int VisorePdf::Pagina() const
{
    return pageNavigator()->currentPage() + 1;
}

// With 8 pages, a request for 20 becomes 8 and jumps to index 7. The current page is not jumped to
// again, which would lose the place scrolled to. The controls are refreshed even then, so that the
// box shows the real page.
void VisorePdf::VaiAPagina(int pagina)
{
    const int pagine = document() ? document()->pageCount() : 0;
    if (pagine < 1)
        return;
    pagina = std::clamp(pagina, 1, pagine);
    if (pagina != Pagina())
        pageNavigator()->jump(pagina - 1, {}, zoomFactor());
    AggiornaControlli();
}

void VisorePdf::ImpostaZoom(int percento)
{
    percento = std::clamp(percento, int(kZoomMinimo), int(kZoomMassimo));
    // Leaves fit-to-width first, as the factor counts only in custom mode.
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(percento / 100.0);
    AggiornaControlli();
}

void VisorePdf::ZoomPiu()
{
    // To the next step above the current zoom.
    const int ora = int(std::lround(zoomFactor() * 100));
    // With a step of 10, both 110 and 115 go to 120. ImpostaZoom holds the result to the maximum.
    ImpostaZoom((ora / kPassoZoom + 1) * kPassoZoom);
}

void VisorePdf::ZoomMeno()
{
    const int ora = int(std::lround(zoomFactor() * 100));
    // Rounds up to a step and then takes one off: with a step of 10, 110 goes to 100 and 115 to
    // 110.
    ImpostaZoom(((ora + kPassoZoom - 1) / kPassoZoom - 1) * kPassoZoom);
}

void VisorePdf::AdattaLarghezza()
{
    setZoomMode(ZoomMode::FitToWidth);
    // A click has already toggled the checkable button. This sets it from the mode again, so a
    // second click leaves it checked.
    AggiornaControlli();
}

void VisorePdf::AggiornaControlli()
{
    const int pagine = document() ? document()->pageCount() : 0;
    // Setting the boxes would otherwise send valueChanged back to VaiAPagina and ImpostaZoom, and
    // the latter would end fit-to-width.
    const QSignalBlocker b1(pagina_), b2(zoom_);
    // The maximum comes before the value, which would otherwise be cut to the old one. It stays at
    // least 1 to match the minimum when there are no pages.
    pagina_->setMaximum(std::max(1, pagine));
    pagina_->setSuffix(QStringLiteral(" / ") + QString::number(pagine));
    pagina_->setValue(Pagina());
    pagina_->setEnabled(pagine > 0);
    precedente_->setEnabled(pagine > 0 && Pagina() > 1);
    successiva_->setEnabled(Pagina() < pagine);
    // Rounded, not cut: 1.15 * 100 comes out just below 115 in floating point.
    const int z = int(std::lround(zoomFactor() * 100));
    zoom_->setValue(z);
    meno_->setEnabled(z > kZoomMinimo);
    piu_->setEnabled(z < kZoomMassimo);
    larghezza_->setChecked(zoomMode() == ZoomMode::FitToWidth);
}

void VisorePdf::resizeEvent(QResizeEvent *e)
{
    QPdfView::resizeEvent(e);
    const int bordo = frameWidth();
    // The bar lies in the margin and not in the scrolled area, so no layout moves it. With a frame
    // of 1 and a width of 600 it starts at 1 and is 598 wide.
    barra_->setGeometry(bordo, bordo, width() - 2 * bordo, barra_->sizeHint().height());
}

} // namespace ztr
