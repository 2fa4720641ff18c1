#pragma once
// Prints the last N events of the current day, with the names of a registry
// copy made when the window opens; stays open for further printouts.
#include "app/ui/finestra.h"


namespace ztr {

class Collegamento;

class frmPrnLastEv : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmPrnLastEv(QWidget *genitore = nullptr);
    ~frmPrnLastEv() override;
    // The link whose reception writes the current day archive.
    void ImpostaCollegamento(Collegamento &c);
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
    Dati *d_;
};

} // namespace ztr
