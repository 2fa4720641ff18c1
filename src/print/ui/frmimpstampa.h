#pragma once
// Printer choice: the installed printers in the system's order; OK stores
// the index as "PRN" and makes that printer the current one.
#include "app/ui/finestra.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ztr {

class frmImpStampa : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmImpStampa(QWidget *genitore = nullptr);
    // Shows the window; with no printer installed, the message and a disabled OK.
    void Apri();

    QComboBox *cmbStampanti = nullptr;
    QLabel *lblSelStampa = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr;

    void cmdOk_Click();
    void cmdAnnulla_Click();
};

} // namespace ztr
