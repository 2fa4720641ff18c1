#pragma once
// Holiday editor: periods from a first to a last day, both included.
#include "schedule/ui/finestraorario.h"

namespace ztr {

class frmFerie : public FinestraOrario {
    Q_OBJECT
public:
    explicit frmFerie(Ambiente &ambiente);

    // Choosing any cell fills the two day boxes from its row.
    void dbgrdFerie_RowColChange(int riga, int colonna);

protected:
    Esito Scrivi(bool nuovo, int riga, const QString &primo, QString &secondo) override;
    void Riempi() override;

private:
    EditorFerie &Ferie() { return static_cast<EditorFerie &>(Editor()); }
};

} // namespace ztr
