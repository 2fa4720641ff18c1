#pragma once
// Event search window: parameters, the search over the day archives, the
// result grid, printing and export of the result.
#include "ui/finestra.h"
#include "events/ui/modellorisultati.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace ztr {

class Recordset;
struct FiltriRicerca;

class frmEventi : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmEventi(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmEventi() override;
    // Places the window in the main window and shows it.
    void Apri();

    // Event handlers (public so that tests can drive them).
    void dbcmbCognome_Change();
    void dbcmbNome_Change();
    void txtCodice_Change();
    void cmdRicerca_Click();
    void cmdStampa_Click();
    void cmdAnteprima_Click();
    void cmdToExcel_Click();
    // The attendance report of the current filters, written off the GUI
    // thread behind the progress window.
    void cmdPresenze_Click();
    bool PresenzeInCorso() const;
    void cmdChiudi_Click();
    void objRicercaPr_Annulla();

    // Surname and first name of a code and type in the registry copy.
    std::pair<QString, QString> CercaNominativo(const QString &codice, const QString &tipo) const;
    QString FileRisultati() const;
    // The result shown in the grid; a search is running; its progress window is open.
    const ModelloRisultati &Risultati() const;
    bool RicercaAttiva() const;
    bool AvanzamentoAperto() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool ApriCopiaAnagrafica();
    void RiempiCombo(QComboBox *c, Recordset &rs, const char *campo);
    // The bound code of a combo's chosen row; empty when none is chosen.
    static QString CodiceScelto(const QComboBox *c);
    bool Valida();
    // The filters of the fields, validated; false (the operator told) when not.
    bool LeggiFiltri(FiltriRicerca *f);
    // The save dialog; the path with a known extension (else the chosen
    // filter's) and the index of the chosen filter. Empty when cancelled.
    QString ChiediFile(const QStringList &filtri, const QStringList &estensioni, int *scelto);
    // True when the file does not exist or the operator agrees to replace it.
    bool ConfermaSovrascrittura(const QString &percorso);
    struct Presenze;
    void PresenzeFinite();
    // Runs lavoro on a worker thread and returns when it has ended.
    void InLavoro(const std::function<void()> &lavoro);
    // The result as rows of the event-search listing.
    QVector<QStringList> RigheDaStampare() const;
    void Errore(QLineEdit *casella, const QString &testo);

    struct Occupato;
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
