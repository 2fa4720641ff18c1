#pragma once
// Check-settings window: minutes between the automatic interface checks.
#include "ui/finestra.h"
#include <cstdint>
#include <memory>

namespace ztr {

class frmTempochk : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmTempochk(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmTempochk() override;
    void Apri();

    // Event handlers (public so that tests can drive them).
    void chkAutomatico_Click();
    void txtMinuti_Change();
    void cmdOk_Click();
    void cmdAnnulla_Click();
signals:
    // The new interval, saved as "CHECK"; 0 = check switched off; -1 = cancelled.
    void ModificaMin(int16_t minuti);
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
