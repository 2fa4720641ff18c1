#pragma once
// Notice window: the interface does not answer.
#include "ui/finestra.h"

namespace ztr {

class frmMessage : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmMessage(Ambiente &ambiente, QWidget *genitore = nullptr);
    // Shows the notice at the centre of the main window, a third down.
    void Apri();
signals:
    void Chiudi();
protected:
    void closeEvent(QCloseEvent *e) override;
};

} // namespace ztr
