#pragma once
// Splash window: the product picture while the program starts.
#include "ui/finestra.h"

namespace ztr {

class Splash : public FinestraFiglia {
    Q_OBJECT
public:
    explicit Splash(Ambiente &ambiente, QWidget *genitore = nullptr);
    void Apri();
};

} // namespace ztr
