#pragma once
// The program's own context: the values are the process-wide ones of
// globali.h, the settings file is the program folder's "Impost.stp".
#include "ui/ambiente.h"

namespace ztr {

class AmbienteProgramma : public Ambiente {
    Q_OBJECT
public:
    explicit AmbienteProgramma(Collegamento &link, QObject *genitore = nullptr);

    QString CartellaProgramma() const override;
    Contesto ContestoArchivi() const override;
    int16_t Valore(const QString &chiave) const override;
    QString StampanteCorrente() const override;
    QString FileImpostazioni() const override;
    QString Impostazione(const QString &chiave) const override;
    bool ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore = nullptr) override;
    QString DispositivoCom(int n) const override;
    int16_t StatoInterfaccia() const override;
    Collegamento &Link() override { return link_; }

protected:
    void Memorizza(const QString &chiave, int16_t valore) override;
    void MemorizzaStampante(const QString &nome) override;

private:
    Collegamento &link_;
};

} // namespace ztr
