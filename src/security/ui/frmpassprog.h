#pragma once
// Password prompt: access to the program, the user list or the diagnostics,
// or removal of a password. It asks and reports; the flow decides what follows.
#include "ui/finestra.h"
#include <cstdint>
#include <memory>

namespace ztr {

class FlussoPassword;

class frmPassProg : public FinestraFiglia {
    Q_OBJECT
public:
    // tipo: 1 main, 2 user list, 3 diagnostics; disattiva: asked to remove the password.
    explicit frmPassProg(FlussoPassword &flusso, int16_t tipo = 1, bool disattiva = false,
                         QWidget *genitore = nullptr);
    ~frmPassProg() override;
    int16_t TipoPass() const;
    bool DisattivaPW() const;
    void Apri();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cmdOk_Click();
    void cmdAnnulla_Click();
    void Esci(int16_t modo);
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
