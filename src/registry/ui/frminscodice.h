#pragma once
// Code entry: one new code for the user list, or a new code and type for an
// existing user. The first code the interface reports after the window
// opened is captured into the code box. The controls are "lblCodice",
// "txtCodice", "optTipo0" (TX), "optTipo1" (DKS), "cmdOk", "cmdAnnulla".
#include "ui/finestra.h"

#include <cstdint>
#include <memory>

namespace ztr {

class Collegamento;
class ListaUtenti;
struct EventoDecodificato;

class frmInsCodice : public FinestraFiglia {
    Q_OBJECT
public:
    // rsAnaIns: the list whose users the duplicate check reads; ModIns
    // "NUOVO" or "MODIFICA"; CodMod the code being changed ("-1" when new).
    // Codes received on the context's link are captured.
    frmInsCodice(Ambiente &ambiente, ListaUtenti *rsAnaIns, const QString &ModIns,
                 const QString &CodMod, QWidget *genitore = nullptr);
    ~frmInsCodice() override;
    void Apri(QWidget *sopra);

    // A code from the link: the first one after the window opened is taken.
    void Link_CodiceRicevuto(const EventoDecodificato &e);
    // No code taken yet, and the window still open.
    bool InCattura() const;
    void txtCodice_Change();
    void cmdOk_Click();
    void cmdAnnulla_Click();

signals:
    // Modalita 1: confirmed (CodiceMod "-1" for a new code); 2: cancelled.
    void Chiudi(const QString &Codice, const QString &Tipo, int16_t Modalita, const QString &CodiceMod);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Esito(const QString &codice, const QString &tipo, int16_t modalita, const QString &codiceMod);
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
