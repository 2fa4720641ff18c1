#pragma once
// About box with the program's version.
#include "app/ui/finestra.h"

namespace ztr {

class frmInfo : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInfo(QWidget *genitore = nullptr);
    ~frmInfo() override;
    void Apri();
private:
    struct Dati;
    Dati *d_;
};

} // namespace ztr
