/*
 * Sends one listing, given as a description and its rows, to different paint devices through the
 * same StampaListino: a printer, the printer of a preview, or a PDF writer. The preview's PDF
 * button leads into SalvaListinoPdf, so both ways of saving share its file handling. Failures of
 * printing and saving are shown over the calling window and returned as false.
 */
#include "ui/stampa_ui.h"

#include "ui/dialoghi.h"
#include "ui/finestra.h"
#include "archive/file.h"
#include "lang/messaggi.h"
#include "print/listini.h"
#include "print/stampa.h"
#include "print/stampanti.h"
#include "ui/frmstampaincorso.h"
#include "util/aiuti.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>


namespace ztr {

namespace {

void Errore(const QString &testo, QWidget *genitore)
{
    Messaggio(testo, QMessageBox::NoIcon, QMessageBox::Ok, genitore);
}

} // namespace

bool StampaListinoSuStampante(QWidget *chiamante, QTimer &tmrStampa, const QString &stampante,
                              const DescrizioneListino &d, const QVector<QStringList> &righe)
{
    frmStampaInCorso::MostraSopra(chiamante, tmrStampa);
    QPrinter printer(QPrinter::HighResolution);
    if (!stampante.isEmpty())
        printer.setPrinterName(stampante);
    printer.setDocName(d.titolo->toUpper());
    QString errore;
    // The order matters: nothing is drawn on an invalid printer, and the state is read after
    // drawing. If errore is still empty, the message names the printer instead.
    if (!printer.isValid() || !StampaListino(&printer, d, righe, &errore)
        || printer.printerState() == QPrinter::Error) {
        Errore(errore.isEmpty() ? msgPrinterNotAvailable.arg(printer.printerName()) : errore, chiamante);
        return false;
    }
    return true;
}

void AnteprimaListino(QWidget *chiamante, const QString &stampante, const DescrizioneListino &d,
                      const QVector<QStringList> &righe)
{
    // A PDF device: the preview shows what the printer would get, printer or not.
    QPrinter printer(QPrinter::HighResolution);
    // A name that is not installed leaves the printer as it was built, and the preview opens all
    // the same.
    if (!stampante.isEmpty() && ElencoStampanti().contains(stampante))
        printer.setPrinterName(stampante);
    QPrintPreviewDialog anteprima(&printer, chiamante);
    anteprima.setObjectName(QStringLiteral("anteprimaListino"));
    anteprima.setWindowTitle(TogliAmpersand(msgPrintPreview));
    // The dialog asks again whenever it must lay out the pages anew. The captured references stay
    // valid because exec holds this function until the dialog closes.
    QObject::connect(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima,
                     [&](QPrinter *p) { StampaListino(p, d, righe); });
    if (auto *barra = anteprima.findChild<QToolBar *>()) {
        QAction *pdf = barra->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("azionePdf"));
        QObject::connect(pdf, &QAction::triggered, &anteprima,
                         [&] { SalvaListinoPdf(&anteprima, d, righe); });
    }
    anteprima.resize(chiamante && chiamante->window() ? chiamante->window()->size() * 0.8 : QSize(900, 700));
    anteprima.exec();
}

bool SalvaListinoPdf(QWidget *chiamante, const DescrizioneListino &d, const QVector<QStringList> &righe,
                     QString file)
{
    if (file.isEmpty()) {
        file = NomeDaSalvare(chiamante, TogliAmpersand(msgPrintPreview),
                             d.titolo->toUpper() + QStringLiteral(".pdf"), msgPdfFiles);
        // No name means that nothing was chosen: false, without a message.
        if (file.isEmpty())
            return false;
        // Only a name from the dialog is completed: "elenco" becomes "elenco.pdf", while
        // "elenco.txt" stays. A name passed by the caller is used as it is.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".pdf");
    }
    QByteArray pdf;
    QString errore;
    {
        // The PDF is built in memory, and the block ends the writer and then the buffer before the
        // bytes are used.
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        QPdfWriter w(&b);
        ImpostaPdfListino(w, d);
        StampaListino(&w, d, righe, &errore);
    }
    // errore carries the outcome of both steps: after a drawing error the write is skipped and an
    // existing file of that name keeps its content.
    if (errore.isEmpty())
        ScriviFileAtomico(file, pdf, &errore);
    if (!errore.isEmpty()) {
        Errore(errore, chiamante);
        return false;
    }
    ConfermaFileScritto(file, chiamante);
    return true;
}

} // namespace ztr
