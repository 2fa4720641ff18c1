/*
 * Shows the duplicate report as read-only text in a child window and sends it to a printer, a
 * print preview or a PDF file. All three outputs go through Stampa, which lays out the text picked
 * by TestoDaStampare in a document of its own, so a selection made in the window narrows each of
 * them alike. The report is read once, in the constructor; Apri then shows the window centred over
 * its caller, and closing it emits Chiudi a single time.
 */
#include "registry/ui/frmrepdoppioni.h"
#include "ui/dialoghi.h"
#include "archive/file.h"
#include "lang/messaggi.h"
#include "registry/ui/centra.h"
#include "print/stampanti.h"
#include "ui/frmstampaincorso.h"
#include "registry/lista.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QAction>
#include <QCloseEvent>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ztr {

namespace {
// Shared by the text box and the printed document, so columns lined up with spaces stay lined up
// on screen and on paper. The style hint lets Qt pick another monospaced face where Courier New is
// absent.
QFont FontReport()
{
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}
} // namespace

// The constructor unpacks this struct with a structured binding, which goes by position: a member
// added, removed or moved here must be matched there. The widgets belong to the window through
// their Qt parent, while the timer is held by value and ends with the struct.
struct frmRepDoppioni::Dati {
    QTextEdit *rtbRepDoppioni = nullptr;
    QPushButton *cmdOk = nullptr, *cmdStampa = nullptr, *cmdAnteprima = nullptr;
    QTimer tmrStampa;
    // Set by the first close event, so that a further one does not emit Chiudi again.
    bool chiusa = false;
};

// Defined here because unique_ptr needs the complete Dati to delete it, and the header only
// declares that type.
frmRepDoppioni::~frmRepDoppioni() = default;

frmRepDoppioni::frmRepDoppioni(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    auto &[rtbRepDoppioni, cmdOk, cmdStampa, cmdAnteprima, tmrStampa, chiusa] = *d_;
    const Contesto ctx = ambiente.ContestoArchivi();
    setObjectName(QStringLiteral("frmRepDoppioni"));
    auto *v = new QVBoxLayout(this);
    rtbRepDoppioni = new QTextEdit(this);
    rtbRepDoppioni->setObjectName(QStringLiteral("rtbRepDoppioni"));
    rtbRepDoppioni->setReadOnly(true);
    rtbRepDoppioni->setLineWrapMode(QTextEdit::NoWrap);
    rtbRepDoppioni->setAcceptRichText(false);
    rtbRepDoppioni->setFont(FontReport());
    // A soft hyphen is drawn only at a line break: the rule under the header
    // is shown (and printed) with plain hyphens.
    rtbRepDoppioni->setPlainText(LeggiReportDoppioni(ctx).replace(QChar(0xAD), QLatin1Char('-')));
    rtbRepDoppioni->setMinimumSize(Px(7000), Px(4500));
    v->addWidget(rtbRepDoppioni);
    auto *h = new QHBoxLayout();
    cmdOk = new QPushButton(msgOk, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdStampa = new QPushButton(msgPrint, this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdAnteprima = new QPushButton(msgPrintPreview, this);
    cmdAnteprima->setObjectName(QStringLiteral("cmdAnteprima"));
    h->addWidget(cmdOk);
    h->addWidget(cmdStampa);
    h->addWidget(cmdAnteprima);
    v->addLayout(h);
    setWindowTitle(msgDoubleReport);
    rtbRepDoppioni->setAccessibleName(msgDoubleReport);
    connect(cmdOk, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    connect(cmdStampa, &QPushButton::clicked, this, &frmRepDoppioni::cmdStampa_Click);
    connect(cmdAnteprima, &QPushButton::clicked, this, &frmRepDoppioni::cmdAnteprima_Click);
    tmrStampa.setSingleShot(true);
}

void frmRepDoppioni::Apri(QWidget *sopra)
{
    // The subwindow to be centred is the one Mostra returns, hence the order.
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    CentraSopra(sub, sopra);
}

QString frmRepDoppioni::TestoDaStampare() const
{
    const QTextCursor c = d_->rtbRepDoppioni->textCursor();
    // The text is taken through the fragment because QTextCursor::selectedText() separates
    // paragraphs with U+2029 instead of line breaks.
    if (c.hasSelection())
        return c.selection().toPlainText();
    return d_->rtbRepDoppioni->toPlainText();
}

// A separate document is used, so paginating for the device does not disturb the one on screen.
// QTextDocument::print returns nothing, so the result is true in every case and a device failure
// has to be read from the device itself.
bool frmRepDoppioni::Stampa(QPagedPaintDevice &dispositivo) const
{
    QTextDocument doc;
    doc.setDefaultFont(FontReport());
    doc.setPlainText(TestoDaStampare());
    doc.print(&dispositivo);
    return true;
}

bool frmRepDoppioni::SalvaPdf(const QString &file, QWidget *genitore)
{
    // The PDF is built in memory first, so the target file is touched only once there is a
    // complete document to write. The inner block ends the writer and the buffer before pdf is
    // passed on.
    QByteArray pdf;
    {
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        QPdfWriter w(&b);
        w.setTitle(TogliAmpersand(msgDoubleReport));
        w.setCreator(QStringLiteral("Ztr"));
        Stampa(w);
    }
    QString errore;
    if (!ScriviFileAtomico(file, pdf, &errore)) {
        Messaggio(msgCannotWriteFile.arg(QDir::toNativeSeparators(file)) + QStringLiteral("\r\n") + errore,
                  QMessageBox::NoIcon, QMessageBox::Ok, genitore);
        return false;
    }
    ConfermaFileScritto(file, genitore);
    return true;
}

void frmRepDoppioni::cmdStampa_Click()
{
    if (Amb().IndiceStampante() == -1) {
        Messaggio(msgNoPrinterInstalled, QMessageBox::NoIcon, QMessageBox::Ok, this);
        return;
    }
    frmStampaInCorso::MostraSopra(this, d_->tmrStampa);
    QPrinter stampante(QPrinter::HighResolution);
    // With no printer name set, QPrinter keeps the system's default printer.
    if (!Amb().StampanteCorrente().isEmpty())
        stampante.setPrinterName(Amb().StampanteCorrente());
    stampante.setDocName(TogliAmpersand(msgDoubleReport));
    // The tests run left to right: an invalid printer is never printed to, and printerState is
    // read last because it can show an error only after printing was tried.
    if (!stampante.isValid() || !Stampa(stampante) || stampante.printerState() == QPrinter::Error)
        Messaggio(msgPrinterNotAvailable.arg(stampante.printerName()), QMessageBox::NoIcon, QMessageBox::Ok, this);
}

void frmRepDoppioni::cmdAnteprima_Click()
{
    QPrinter stampante(QPrinter::HighResolution);
    const QString corrente = Amb().StampanteCorrente();
    // Unlike cmdStampa_Click, the preview does not stop when no printer is there: a name that is
    // not in the current list is simply not applied.
    if (!corrente.isEmpty() && ElencoStampanti().contains(corrente))
        stampante.setPrinterName(corrente);
    QPrintPreviewDialog anteprima(&stampante, this);
    anteprima.setObjectName(QStringLiteral("anteprimaReport"));
    anteprima.setWindowTitle(TogliAmpersand(msgPrintPreview));
    // The preview asks for a repaint whenever its page setup changes, so the report is laid out
    // again each time rather than once.
    connect(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima,
            [this](QPrinter *p) { Stampa(*p); });
    // QPrintPreviewDialog gives no access to its toolbar, so it is looked up among the children;
    // if none is found the preview opens without the PDF action.
    if (auto *barra = anteprima.findChild<QToolBar *>()) {
        QAction *pdf = barra->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("azionePdf"));
        connect(pdf, &QAction::triggered, &anteprima, [this, &anteprima] {
            QString file = NomeDaSalvare(&anteprima, TogliAmpersand(msgPrintPreview),
                                         QStringLiteral("RepDoppioni.pdf"), msgPdfFiles);
            if (file.isEmpty())
                return;
            // A name typed as "report" becomes "report.pdf", while "report.txt" is kept as typed.
            if (QFileInfo(file).suffix().isEmpty())
                file += QStringLiteral(".pdf");
            SalvaPdf(file, &anteprima);
        });
    }
    anteprima.exec();
}

void frmRepDoppioni::closeEvent(QCloseEvent *e)
{
    if (!d_->chiusa) {
        // The flag is set before the signal goes out, so a slot that closes this window again does
        // not cause a second Chiudi.
        d_->chiusa = true;
        emit Chiudi();
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
