#pragma once
// Password setting window.
#include "app/ui/finestra.h"
#include <cstdint>

namespace ztr {

class frmInsPass : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInsPass(QWidget *genitore = nullptr);
    ~frmInsPass() override;
    int16_t TipoPass = 1;
    void Apri();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    struct Dati;
    Dati *d_;
};

} // namespace ztr
