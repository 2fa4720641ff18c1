#pragma once
// How the main window uses the passwords.
#include <cstdint>

namespace ztr {

class MDIForm1;

// Start-up: reads the Password table of the user archive into the
// process-wide passwords. False when the table has no record or cannot be read.
bool LeggiPasswordAvvio();
// Shows a new frmPassProg as objPassProg and handles its outcome.
void ApriPassProg(MDIForm1 &m, int16_t tipo, bool disattiva);
// Menu entries mnuAttPass, mnuAttPassUte, mnuAttPassUty (tipo 1, 2, 3).
void mnuAttPass_Click(MDIForm1 &m, int16_t tipo);
// The three password entries get their enable or disable captions.
void ImpostaTestiPassword(MDIForm1 &m);

} // namespace ztr
