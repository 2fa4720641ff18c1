#pragma once
// The PDF viewer control of the instruction viewer: the pages of a document
// with a strip of page and zoom controls along its top edge.
#include <QPdfView>

class QSpinBox;
class QToolButton;

namespace ztr {

class VisorePdf : public QPdfView {
    Q_OBJECT
public:
    explicit VisorePdf(QWidget *genitore = nullptr);
    // Zoom steps of the controls, in percent.
    static constexpr int kZoomMinimo = 25, kZoomMassimo = 400, kPassoZoom = 25;

    // Current page, counted from 1.
    int Pagina() const;
    void VaiAPagina(int pagina);
    // Zoom in percent; the steps of the + and - controls.
    void ImpostaZoom(int percento);
    void ZoomPiu();
    void ZoomMeno();
    void AdattaLarghezza();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void AggiornaControlli();
    QWidget *barra_ = nullptr;
    QToolButton *precedente_ = nullptr, *successiva_ = nullptr, *meno_ = nullptr, *piu_ = nullptr,
                *larghezza_ = nullptr;
    QSpinBox *pagina_ = nullptr, *zoom_ = nullptr;
};

} // namespace ztr
