#pragma once
// The duplicate report "RepDoppioni.txt" shown in a fixed-pitch font, with
// printing of the selection or of the whole report.
#include "ui/finestra.h"

#include <memory>

class QPagedPaintDevice;

namespace ztr {

class frmRepDoppioni : public FinestraFiglia {
    Q_OBJECT
public:
    // The report of the context's program folder, in "rtbRepDoppioni".
    explicit frmRepDoppioni(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmRepDoppioni() override;
    void Apri(QWidget *sopra);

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
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
