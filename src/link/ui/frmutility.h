#pragma once
// Diagnostic window: shows the last code received, its channel and type, as
// the link reports it, in "txtCodice", "txtCanale" and "txtTipo".
#include "ui/finestra.h"

#include <memory>

namespace ztr {

class Collegamento;
struct EventoDecodificato;

class frmUtility : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmUtility(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmUtility() override;
    void Apri();
    void MostraEvento(const EventoDecodificato &e);
signals:
    // The window has been closed.
    void Chiudi();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
