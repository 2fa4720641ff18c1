#pragma once
// A context for a window under test: a temporary program folder of its own,
// the settings in memory (written to its own settings file), the interface
// state as the test sets it and a link object of its own. No main window and
// no process-wide value is involved.
#include "link/collegamento.h"
#include "support/cartella_temp.h"
#include "ui/ambiente.h"

#include <QHash>

namespace ztr::test {

class AmbienteProva : public Ambiente {
    Q_OBJECT
public:
    // righe: the settings file's lines; the typed values are read from them.
    explicit AmbienteProva(const QStringList &righe = {}, bool conModelli = true);
    ~AmbienteProva() override;

    CartellaTemp &dir() { return dir_; }
    void ImpostaStato(int16_t stato) { stato_ = stato; }
    // Sets a value in memory only, as the app layer would.
    void ImpostaValore(const QString &chiave, int16_t valore) { valori_[chiave] = valore; }
    void ImpostaNomeStampante(const QString &nome) { stampante_ = nome; }

    QString CartellaProgramma() const override { return dir_.percorso(); }
    Contesto ContestoArchivi() const override { return dir_.contesto(); }
    int16_t Valore(const QString &chiave) const override { return valori_.value(chiave); }
    QString StampanteCorrente() const override { return stampante_; }
    QString FileImpostazioni() const override;
    QString Impostazione(const QString &chiave) const override;
    bool ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore = nullptr) override;
    QString DispositivoCom(int n) const override;
    int16_t StatoInterfaccia() const override { return stato_; }
    Collegamento &Link() override { return link_; }

protected:
    void Memorizza(const QString &chiave, int16_t valore) override { valori_[chiave] = valore; }
    void MemorizzaStampante(const QString &nome) override { stampante_ = nome; }

private:
    CartellaTemp dir_;
    QHash<QString, int16_t> valori_;
    QString stampante_;
    int16_t stato_ = 1;
    Collegamento link_;
};

} // namespace ztr::test
