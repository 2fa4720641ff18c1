#pragma once
// Bulk entry of pre-coded transmitters: a count and a starting code, one TX
// user without name added to the list's working copy for every code of the
// run not registered yet.
#include "ui/finestra.h"

#include <cstdint>
#include <memory>

class QLineEdit;

namespace ztr {

class frmAddCod : public FinestraFiglia {
    Q_OBJECT
public:
    // The run is added with the context's protocol. The controls are
    // "txtNumTrasm", "txtCodPart", "Bar", "lblMessage", "cmdOK", "cmdAnnulla".
    explicit frmAddCod(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmAddCod() override;
    void Apri(QWidget *sopra);

    // Largest starting code plus count.
    static constexpr qint64 Limite = 251658239;

    void txtNumTrasm_Change();
    void txtCodPart_Change();
    void cmdOK_Click();
    void cmdAnnulla_Click();

signals:
    // Modal 1: the run was carried out, PrimoCod the first code added (empty
    // when none was); 2: cancelled or failed.
    void Chiudi(int16_t Modal, const QString &PrimoCod);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    static void TogliUltimo(QLineEdit *t);
    // Starting code plus count past Limite, and the message that says so.
    bool OltreIlLimite() const;
    void MostraLimite();
    void Esito(int16_t modal, const QString &primo);
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
