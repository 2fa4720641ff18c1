#pragma once
// Password prompt: access to the program, the user list or the diagnostics,
// or removal of a password.
#include "ui/finestra.h"
#include <cstdint>

namespace ztr {

class frmPassProg : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmPassProg(QWidget *genitore = nullptr);
    ~frmPassProg() override;
    int16_t TipoPass = 1;       // 1 main, 2 user list, 3 diagnostics
    bool DisattivaPW = false;   // true: asked to remove the password
    void Apri();
signals:
    // Modo 1 right password (access), 2 cancelled (access), 3 right (removal), 4 cancelled (removal).
    void Chiudi(int16_t Modo, int16_t TipoPass);
protected:
    void closeEvent(QCloseEvent *e) override;
    // Keeps the window where it was placed: no dragging by the title bar.
private:
    void cmdOk_Click();
    void cmdAnnulla_Click();
    void Esci(int16_t modo);
    struct Dati;
    Dati *d_;
};

} // namespace ztr
