#pragma once
// Interface configuration window: what the interface reports of itself.
#include "app/ui/finestra.h"

namespace ztr {

class Collegamento;

class frmConfInt : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmConfInt(Collegamento &link, QWidget *genitore = nullptr);
    ~frmConfInt() override;
    void Apri();

    // Event handlers (public so that tests can drive them).
    void tmrLoad_Timer();
    void cmdLeggi_Click();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    // One reading: the exchange and the fields.
    void Leggi();
    struct Dati;
    Dati *d_;
};

} // namespace ztr
