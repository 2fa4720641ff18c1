#pragma once
// Weekly band editor: bands with their weekdays, start and end times.
#include "schedule/ui/finestraorario.h"

namespace ztr {

class frmSettimana : public FinestraOrario {
    Q_OBJECT
public:
    explicit frmSettimana(Ambiente &ambiente);

    // Event handlers (public so that tests can drive them).
    // Choosing a cell of column 7 or 8 fills the time boxes.
    void dbgrdSettimana_RowColChange(int riga, int colonna);
    // Columns 0 to 6 switch the weekday of the band and store it at once.
    void dbgrdSettimana_DblClick(int riga, int colonna);

protected:
    Esito Scrivi(bool nuovo, int riga, const QString &primo, QString &secondo) override;
    void Riempi() override;

private:
    EditorFasce &Fasce() { return static_cast<EditorFasce &>(Editor()); }
};

} // namespace ztr
