#pragma once
// The user list: a grid over the working copy of the registry, searches by
// surname and name, code entry, bulk entry, deletion, the duplicate report,
// TX recognition and printing. Saved into the registry only by SALVA.
#include "ui/finestra.h"
#include "registry/lista.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QPagedPaintDevice;
class QLineEdit;

namespace ztr {

struct EventoDecodificato;
class frmRicercapr;

class frmLstUtenti : public FinestraFiglia {
    Q_OBJECT
public:
    // The code capture and the TX recognition take the codes of the context's link.
    explicit frmLstUtenti(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmLstUtenti() override;
    // Load: the working copy made and opened. On failure the operator is
    // told, Chiudi(2) is raised and the window closes; false then.
    bool Apri();

    ListaUtenti &Lista();
    // The TX recognition waits for a received code.
    bool RiconoscimentoInAttesa() const;

    // ---- event handlers (public so that tests can drive them)
    void tmrLoad_Timer();
    void tmrRicOn_Timer();
    // A code from the link, taken while the TX recognition waits for one.
    void Link_CodiceRicevuto(const EventoDecodificato &e);
    void dbcmbCognome_Change();
    void dbcmbNome_Change();
    void cmdSalva_Click();
    void cmdChiudi_Click();
    void cmdNuovo_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdStampa_Click();
    void cmdAnteprima_Click();
    // The user list listing, every user in code order, on any paged device.
    bool StampaLista(QPagedPaintDevice &dispositivo, QString *errore = nullptr);
    void cmdPrecod_Click();
    void cmdRicTx_Click();
    void cmdDoppioni_Click();
    // CSV import into the working copy and export of it, after the file dialog.
    void cmdImporta_Click();
    void cmdEsporta_Click();
    // The same on a given file; the operator is told the outcome. False when
    // the file cannot be read (written): nothing is changed then. The import
    // goes on in the background and ends with ImportazioneFinita.
    bool Importa(const QString &file);
    bool Esporta(const QString &file);
    void objInsCodice_Chiudi(const QString &Codice, const QString &Tipo, int16_t Modalita,
                             const QString &CodiceMod);
    void objAddCod_Chiudi(int16_t Modal, const QString &PrimoCod);
    void objRepDoppioni_Chiudi();
    // A cell's text changed while typing in the grid.
    void dbgrdDati_Change(QLineEdit *cella);

signals:
    // 1: the working copy was saved into the registry; 2: closed without saving.
    void Chiudi(int16_t Modalita);
    // An import is over (its summary told), or was stopped.
    void ImportazioneFinita();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Abilita(bool abilita);
    // Shown over this window (disabled meanwhile) until its Chiudi.
    frmRicercapr *Avanzamento(const QString &titolo, int massimo);
    void RiempiCombo();
    void MostraCorrente(int colonna = -1);
    void CercaDaCombo(QComboBox *scelto, QComboBox *altro, bool perCognome);
    void Esito(int16_t modalita);
    void Riconosci(const QString &codice, const QString &tipo);
    void Chiusura(int16_t modalita);
    bool Vuota();
    void FineImportazione(const EsitoImportazioneCsv &esito, ListaUtenti::Insiemi &nuovi, const QString &errore,
                          const QString &file);

    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
