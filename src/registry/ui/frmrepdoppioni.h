#pragma once
// The duplicate report "RepDoppioni.txt" shown in a fixed-pitch font, with
// printing of the selection or of the whole report.
#include "app/ui/finestra.h"
#include "archive/contesto.h"

#include <QTimer>

class QPagedPaintDevice;
class QPushButton;
class QTextEdit;

namespace ztr {

class frmRepDoppioni : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmRepDoppioni(const Contesto &ctx, QWidget *genitore = nullptr);
    void Apri(QWidget *sopra);

    QTextEdit *rtbRepDoppioni = nullptr;
    QPushButton *cmdOk = nullptr, *cmdStampa = nullptr, *cmdAnteprima = nullptr;
    QTimer tmrStampa;

    void cmdStampa_Click();
    // The print preview, which also saves the report as PDF.
    void cmdAnteprima_Click();
    // What printing sends: the selection, or all of the report.
    QString TestoDaStampare() const;
    // Prints that text in the report's font on any paged device.
    bool Stampa(QPagedPaintDevice &dispositivo) const;
    // The report as a PDF file, written whole or not at all; the operator
    // is told the outcome (over genitore).
    bool SalvaPdf(const QString &file, QWidget *genitore);

signals:
    void Chiudi();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool chiusa_ = false;
};

} // namespace ztr
