#pragma once
// The password windows: opening them, and the pieces they share.
#include "ui/finestra.h"

#include <cstdint>

class QLineEdit;

namespace ztr {

class FlussoPassword;
class frmInsPass;
class frmPassProg;

// Shows a new prompt for the password of a kind (disattiva: to remove it).
frmPassProg *ApriPassProg(FlussoPassword &flusso, int16_t tipo, bool disattiva);
// Shows the window that sets the password of a kind: the one still open
// below ambito, else a new one.
frmInsPass *ApriInsPass(FlussoPassword &flusso, QWidget *ambito, int16_t tipo);

// Pieces of the two password windows: a masked box of LunghezzaPassword
// characters; the way their OK and Cancel buttons sit, centred in their row;
// the window placed in the middle of the work area, a third of the way down.
QLineEdit *CasellaPassword(QWidget *finestra, const char *nome);
OpzioniOkAnnulla OkAnnullaPassword(bool escAnnulla);
void PosizionaFinestraPassword(QWidget *finestra);

} // namespace ztr
