#pragma once
// Password setting window: the new password typed twice, stored by the flow.
#include "ui/finestra.h"
#include <cstdint>
#include <memory>

namespace ztr {

class FlussoPassword;

class frmInsPass : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInsPass(FlussoPassword &flusso, QWidget *genitore = nullptr);
    ~frmInsPass() override;
    // Shows the window (or brings it forward) with the texts of a kind
    // (1 main, 2 user list, 3 diagnostics).
    void Apri(int16_t tipo);
    int16_t TipoPass() const;
    // True once the window has been closed (it is deleted soon after).
    bool Chiusa() const;
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cmdOk_Click();
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
