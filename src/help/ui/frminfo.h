#pragma once
// About box with the program's version.
#include "ui/finestra.h"

#include <memory>


namespace ztr {

class frmInfo : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmInfo(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmInfo() override;
    // Sets the texts and shows the box centred in the main window, a quarter
    // of the free height down; an open box is only brought to the front.
    void Apri();
private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
