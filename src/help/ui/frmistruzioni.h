#pragma once
// Instruction viewer: one of the PDF manuals inside the program's window.
#include "ui/finestra.h"
#include <cstdint>

class QPdfDocument;
class QPdfView;

namespace ztr {

// True when the PDF component can be used on this computer.
bool VisualizzatorePdfDisponibile();

class frmIstruzioni : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmIstruzioni(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmIstruzioni() override;
    int16_t Istruzioni = 1;   // 1 ZTR 710 hardware, 2 software, 3 ZTR 720 hardware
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
    Dati *d_;
};

} // namespace ztr
