#pragma once
// Instruction viewer: one of the PDF manuals inside the program's window.
#include "ui/finestra.h"

#include <memory>
#include <cstdint>

class QPdfDocument;
class QPdfView;

namespace ztr {

// True when the PDF component can be used on this computer.
bool VisualizzatorePdfDisponibile();

class frmIstruzioni : public FinestraFiglia {
    Q_OBJECT
public:
    // manuale: 1 ZTR 710 hardware, 2 software, 3 ZTR 720 hardware.
    explicit frmIstruzioni(Ambiente &ambiente, int16_t manuale = 1, QWidget *genitore = nullptr);
    ~frmIstruzioni() override;
    // Load; false (and the window closed, Chiudi raised) when the manual is missing.
    bool Apri();
    // The viewer control and the loaded document.
    QPdfView *ReadPdf() const;
    QPdfDocument *Documento() const;
    // Viewer size from the window size: width - 150, height - 400 twips, each
    // only while the window is larger than that, and never past the frame.
    void Ridimensiona();
signals:
    void Chiudi(int16_t TipoIst);
protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
