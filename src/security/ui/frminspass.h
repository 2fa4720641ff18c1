#pragma once
// Password setting window.
#include "ui/finestra.h"
#include <cstdint>

namespace ztr {

class frmInsPass : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInsPass(QWidget *genitore = nullptr);
    ~frmInsPass() override;
    int16_t TipoPass = 1;
    // Shows the window (or brings it forward) with the texts of TipoPass.
    void Apri();
    // True once the window has been closed (it is deleted soon after).
    bool Chiusa() const;
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cmdOk_Click();
    struct Dati;
    Dati *d_;
};

} // namespace ztr
