#pragma once
// A plain progress window over another window: a caption, a bar, and the
// day label and cancel button of the search progress kept hidden.
#include "app/ui/finestra.h"

class QLabel;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;

namespace ztr {

// Places a child window centred over another one, a third of the way down.
void CentraSopra(QMdiSubWindow *sub, QWidget *sopra);

class frmAvanzamento : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmAvanzamento(const QString &titolo, QWidget *genitore = nullptr);
    // Shown centred over sopra, a third of the way down.
    void Apri(QWidget *sopra, int massimo);
    void Avanza(int valore);
    QProgressBar *prgBarRic = nullptr;
    QLabel *lblGiorno = nullptr;
    QPushButton *cmdAnnulla = nullptr;
};

} // namespace ztr
