#pragma once
// Progress window of the event search and the export, usable by any long
// job: a caption, one line of text, a progress bar and a cancel button.
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class frmRicercapr : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmRicercapr(QWidget *genitore = nullptr);
    ~frmRicercapr() override;

    // Shows the window over the child window sopra (centred, a third of the
    // way down) and disables that one until Chiudi.
    void Apri(FinestraFiglia *sopra);
    // Closes the window and enables again the window it was opened over.
    void Chiudi();

    void ImpostaTitolo(const QString &titolo);
    void ImpostaTesto(const QString &testo);
    void ImpostaMassimo(int massimo);
    void ImpostaValore(int valore);
    void MostraAnnulla(bool mostra);
    // True once cancel was pressed (or the window was closed by the operator).
    bool Annullato() const;
    // Repaints the window, at most every 50 ms unless subito (for a job that
    // runs on the GUI thread).
    void Aggiorna(bool subito = false);

    // The line of text ("lblGiorno") shown or not.
    void MostraTesto(bool mostra);

    void cmdAnnulla_Click();
signals:
    void Annulla();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
