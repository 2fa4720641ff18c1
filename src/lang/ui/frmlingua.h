#pragma once
// Language window: Italiano, English, Français, Deutsch.
#include "app/ui/finestra.h"

class QRadioButton;

namespace ztr {

class frmLingua : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmLingua(QWidget *genitore = nullptr);
    void Apri();
    QRadioButton *optLingua[4];
    void cmdOk_Click();
};

} // namespace ztr
