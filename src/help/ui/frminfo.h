#pragma once
// About box with the program's version.
#include "app/ui/finestra.h"

class QLabel;
class QPushButton;

namespace ztr {

class frmInfo : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInfo(QWidget *genitore = nullptr);
    ~frmInfo() override;
    // Sets the texts and shows the box centred in the main window, a quarter
    // of the free height down; an open box is only brought to the front.
    void Apri();
    QLabel *lblVersione() const;
    QLabel *Image1() const;
    QPushButton *cmdOk() const;
private:
    struct Dati;
    Dati *d_;
};

} // namespace ztr
