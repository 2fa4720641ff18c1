#include "help/ui/frmistruzioni.h"

#include "ui/ambiente.h"
#include "help/ui/visorepdf.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QStatusBar>
#include <QTemporaryFile>

#include <algorithm>

namespace ztr {

namespace {

// A one-page PDF written by Qt itself, loaded and rendered by the PDF component.
bool ProvaComponentePdf()
{
    QTemporaryFile file;
    if (!file.open())
        return false;
    {
        QPdfWriter w(&file);
        w.setPageSize(QPageSize(QPageSize::A6));
        QPainter p(&w);
        if (!p.isActive())
            return false;
        p.drawText(100, 100, QStringLiteral("Ztr"));
    }
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None
        || doc.status() != QPdfDocument::Status::Ready || doc.pageCount() < 1)
        return false;
    return !doc.render(0, QSize(16, 16)).isNull();
}

// Step between viewers opened one after the other.
constexpr int kPassoSfalsato = 360;

struct Manuale {
    const QString *titolo;
    const char *file;
};

Manuale ManualeDi(int16_t numero)
{
    switch (numero) {
    case 2:
        return {&msgZtrSoftwareInstructions710, "Istruzioni/guida2.pdf"};
    case 3:
        return {&msgZtr720HardwareInstructions, "Istruzioni/guida3.pdf"};
    default:
        return {&msgZtr710HardwareInstructions, "Istruzioni/guida1.pdf"};
    }
}

} // namespace

bool VisualizzatorePdfDisponibile()
{
    static const bool disponibile = ProvaComponentePdf();
    return disponibile;
}

struct frmIstruzioni::Dati {
    QPdfDocument *documento = nullptr;
    VisorePdf *ReadPdf = nullptr;
    bool chiusa = false;
    int16_t manuale = 1;
};

frmIstruzioni::frmIstruzioni(Ambiente &ambiente, int16_t manuale, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    d_->manuale = manuale;
    d_->documento = new QPdfDocument(this);
    d_->ReadPdf = new VisorePdf(this);
    d_->ReadPdf->setObjectName(QStringLiteral("ReadPdf"));
    d_->ReadPdf->move(Px(10), Px(10));
}

frmIstruzioni::~frmIstruzioni() = default;

QPdfView *frmIstruzioni::ReadPdf() const
{
    return d_->ReadPdf;
}

QPdfDocument *frmIstruzioni::Documento() const
{
    return d_->documento;
}

bool frmIstruzioni::Apri()
{
    const Manuale m = ManualeDi(d_->manuale);
    setWindowTitle(TogliAmpersand(*m.titolo));
    const QString percorso = Amb().Percorso(QString::fromLatin1(m.file));
    if (!QFile::exists(percorso)) {
        Messaggio(msgFileNotFound, QMessageBox::Critical);
        close();
        return false;
    }

    // Top left of the work area, above the status bar; a viewer opened while
    // others are shown steps down and right so that each title stays in sight,
    // and is smaller by the same step so that it still fits.
    QMdiArea *area = AreaFinestre();
    const int passo = Px(kPassoSfalsato);
    const auto occupato = [&](int k) {
        for (QMdiSubWindow *s : area->subWindowList())
            if (s->isVisible() && qobject_cast<frmIstruzioni *>(s->widget())
                && s->pos() == QPoint(k * passo, k * passo))
                return true;
        return false;
    };
    int k = 0;
    while (k < 3 && occupato(k))
        ++k;
    QMdiSubWindow *sub = Mostra(0, 0, Ridimensionabile);
    const int barra = AltoBarraStato();
    sub->setGeometry(k * passo, k * passo, Px(Twips(GeometriaPrincipale().width()) - 500) - k * passo,
                     Px(Twips(barra) - 100) - k * passo);

    d_->documento->load(percorso);
    d_->ReadPdf->setDocument(d_->documento);
    d_->ReadPdf->setZoomMode(QPdfView::ZoomMode::Custom);
    d_->ReadPdf->setZoomFactor(1.0);
    Ridimensiona();
    return true;
}

void frmIstruzioni::Ridimensiona()
{
    // Where the frame's title bar and borders take more than those margins,
    // the pages still end inside the window, 10 twips from its edges.
    const QSize esterno = Esterno();
    const int larghezza = Twips(esterno.width());
    const int altezza = Twips(esterno.height());
    const int bordo = Px(10);
    QSize s = d_->ReadPdf->size();
    if (larghezza > 150)
        s.setWidth(std::max(0, std::min(Px(larghezza - 150), width() - 2 * bordo)));
    if (altezza > 400)
        s.setHeight(std::max(0, std::min(Px(altezza - 400), height() - 2 * bordo)));
    d_->ReadPdf->resize(s);
}

void frmIstruzioni::closeEvent(QCloseEvent *e)
{
    e->accept();
    if (!d_->chiusa) {
        d_->chiusa = true;
        emit Chiudi(d_->manuale);
    }
}

void frmIstruzioni::resizeEvent(QResizeEvent *e)
{
    FinestraFiglia::resizeEvent(e);
    Ridimensiona();
}

} // namespace ztr
