#pragma once
// Number of today's events to show (1 to 1000), stored as "NUMEVOD".
#include "app/ui/finestra.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ztr {

class frmNumEvOd : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmNumEvOd(QWidget *genitore = nullptr);
    void Apri();

    QLabel *lblNumEv = nullptr;
    QLineEdit *txtNumEv = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;

    void txtNumEv_Change();
    void cmdOk_Click();
    void cmdAnnulla_Click();
};

} // namespace ztr
