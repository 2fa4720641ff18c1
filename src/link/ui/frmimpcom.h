#pragma once
// Port-selection window: COM1 to COM8, connection test.
#include "ui/finestra.h"
#include <cstdint>
#include <memory>

namespace ztr {

class frmImpCom : public FinestraFiglia {
    Q_OBJECT
public:
    // prima: the first run, which cannot be cancelled.
    explicit frmImpCom(Ambiente &ambiente, bool prima = false, QWidget *genitore = nullptr);
    ~frmImpCom() override;
    // Load and show, placed in the main window.
    void Apri();

    // Event handlers (public so that tests can drive them).
    void tmrLoad_Timer();
    void cmdOk_Click();
    void cmdAnnulla_Click();
    void cmdProva_Click();
    // The scan of the ports has run and the window takes input.
    bool Pronta() const;
    // Maps COM number com (1 to 8) to the device: the "COMn=" line of the
    // settings, with the device's stable name when it has one, stored by OK
    // (CANCEL drops it); the row of that number shows it at once. False (and
    // the operator told) for a number or path that cannot be mapped.
    bool Associa(int com, const QString &dispositivo);
    void cmdAssocia_Click();

signals:
    // mode 1 = confirmed with port 1 to 8; mode 2 = cancelled, port 0.
    void Chiudi(int16_t porta, int16_t modo);
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    // Index of the selected option, -1 when none.
    int Selezionata() const;
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
