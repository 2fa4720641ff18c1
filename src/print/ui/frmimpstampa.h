#pragma once
// Printer choice: the installed printers in the system's order; OK stores
// the index as "PRN" and makes that printer the current one.
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class frmImpStampa : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmImpStampa(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmImpStampa() override;
    // Shows the window; with no printer installed, the message and a disabled OK.
    void Apri();

    void cmdOk_Click();
    void cmdAnnulla_Click();

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
