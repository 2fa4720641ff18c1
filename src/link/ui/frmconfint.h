#pragma once
// Interface configuration window: what the interface reports of itself.
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class frmConfInt : public FinestraFiglia {
    Q_OBJECT
public:
    // Reads through the context's link.
    explicit frmConfInt(Ambiente &ambiente, QWidget *genitore = nullptr);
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
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
