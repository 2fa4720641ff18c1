#pragma once
// Number of today's events to show (1 to 1000), stored as "NUMEVOD".
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class frmNumEvOd : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmNumEvOd(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmNumEvOd() override;
    void Apri();

    void txtNumEv_Change();
    void cmdOk_Click();
    void cmdAnnulla_Click();

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
