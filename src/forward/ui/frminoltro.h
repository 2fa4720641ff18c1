#pragma once
// Set-up window of the forwarder: the site name, each destination on or off
// with its settings, a test button per destination (run off the program's
// thread) and a status line per destination.
#include "ui/finestra.h"
#include "forward/destinazione.h"

#include <memory>

namespace ztr {

class ServizioInoltro;
struct ImpostazioniInoltro;

class frmInoltro : public FinestraFiglia {
    Q_OBJECT
public:
    frmInoltro(Ambiente &ambiente, ServizioInoltro &servizio, QWidget *genitore = nullptr);
    ~frmInoltro() override;
    void Apri();
    // The status lines from the forwarder's last state.
    void AggiornaStato();

    // Event handlers (public so that tests can drive them).
    void cmdOk_Click();
    void cmdProva_Click(const QString &nome);
    // Waits for a test under way (tests, closing).
    void AttendiProva();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Costruisci();
    void Carica();
    ImpostazioniInoltro Campi() const;
    bool Valida(const ImpostazioniInoltro &imp, QString *errore) const;

    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
