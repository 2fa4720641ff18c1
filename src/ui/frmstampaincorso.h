#pragma once
// The printing notice, shown over the window that prints a listing and
// closed by that window's tmrStampa.
#include "ui/finestra.h"

class QTimer;

namespace ztr {

class frmStampaInCorso : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmStampaInCorso(QWidget *genitore = nullptr);

    // Shows the notice over chiamante (centred across, a third down), lets the
    // screen repaint and starts tmrStampa for 3000 ms; its timeout stops it and
    // closes the notice.
    static frmStampaInCorso *MostraSopra(QWidget *chiamante, QTimer &tmrStampa);
};

} // namespace ztr
