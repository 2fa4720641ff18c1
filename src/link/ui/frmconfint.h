#pragma once
// Interface configuration window: what the interface reports of itself.
#include "app/ui/finestra.h"

namespace ztr {

class frmConfInt : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmConfInt(QWidget *genitore = nullptr);
    ~frmConfInt() override;
    void Apri();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    struct Dati;
    Dati *d_;
};

} // namespace ztr
