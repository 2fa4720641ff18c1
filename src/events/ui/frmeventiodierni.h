#pragma once
// Today's events: the last NumRighe events of the day archive, re-read every
// half second and rewritten only when more events have been stored.
#include "ui/finestra.h"

#include <cstdint>
#include <memory>

namespace ztr {

class ModelloListino;

class frmEventiOdierni : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmEventiOdierni(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmEventiOdierni() override;

    // Shows the view where the menu places it (the first time: opening steps).
    void Apri();
    // Number of event rows. The grid takes it at its first fill; an open grid
    // keeps its size, so rows are never written beyond it.
    void ImpostaNumRighe(int16_t n);

    ModelloListino &Griglia() const;
    QString DataArchivio() const;
    int EventiVisualizzati() const;
    // The rows the listing prints: up to the first row without a type.
    QVector<QStringList> RigheDaStampare() const;

    void tmrLoad_Timer();
    void tmrRefresh_Timer();
    void cmdStampa_Click();
    void cmdAnteprima_Click();
    void cmdChiudi_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void FormattaGriglia();
    void IntestaGriglia();
    void CaricaGriglia();
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
