#pragma once
// Prints the last N events of the current day, with the names of a registry
// copy made when the window opens; stays open for further printouts.
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class frmPrnLastEv : public FinestraFiglia {
    Q_OBJECT
public:
    // The context's link is the one whose reception writes the current day archive.
    explicit frmPrnLastEv(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmPrnLastEv() override;
    void Apri();

    // The rows of the last n events of the day in the printer's column order,
    // after the checks; empty when a check refused (its message shown).
    // anteprima: the no-printer check does not apply.
    QVector<QStringList> Righe(bool anteprima);

    void txtNumEv_Change();
    void cmdOk_Click();
    void cmdAnteprima_Click();
    void cmdAnnulla_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
