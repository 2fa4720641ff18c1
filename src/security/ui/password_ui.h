#pragma once
// How the main window uses the passwords.
#include <cstdint>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace ztr {

class MDIForm1;

// Shows a new frmPassProg as objPassProg and handles its outcome.
void ApriPassProg(MDIForm1 &m, int16_t tipo, bool disattiva);
// Menu entries mnuAttPass, mnuAttPassUte, mnuAttPassUty (tipo 1, 2, 3).
void mnuAttPass_Click(MDIForm1 &m, int16_t tipo);
// The three password entries get their enable or disable captions.
void ImpostaTestiPassword(MDIForm1 &m);

// The entry of a kind offers to remove its password.
void MostraPasswordImpostata(MDIForm1 &m, int16_t tipo);

// Pieces of the two password windows: a masked box of LunghezzaPassword
// characters; OK and Cancel created and centred in a row; the window placed
// in the middle of the work area, a third of the way down.
QLineEdit *CasellaPassword(QWidget *finestra, const char *nome);
QHBoxLayout *PulsantiOkAnnulla(QWidget *finestra, QPushButton *&ok, QPushButton *&annulla);
void PosizionaFinestraPassword(QWidget *finestra);

// Outcome of objPassProg (Modo 1 to 4, TipoPass 1 to 3).
void objPassProg_Chiudi(MDIForm1 &m, int16_t Modo, int16_t TipoPass);

} // namespace ztr
