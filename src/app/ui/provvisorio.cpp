// Temporary definitions of windows being written on other branches.
#include "help/ui/frminfo.h"
#include "help/ui/frmistruzioni.h"
#include "security/ui/password_ui.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/istruzioni.h"

#include <QCloseEvent>

namespace ztr {
struct frmIstruzioni::Dati {};
bool VisualizzatorePdfDisponibile() { return false; }
frmIstruzioni::frmIstruzioni(QWidget *g) : FinestraFiglia(g), d_(nullptr) {}
frmIstruzioni::~frmIstruzioni() = default;
bool frmIstruzioni::Apri() { return false; }
void frmIstruzioni::closeEvent(QCloseEvent *e) { FinestraFiglia::closeEvent(e); }
void frmIstruzioni::resizeEvent(QResizeEvent *) {}
struct frmInfo::Dati {};
frmInfo::frmInfo(QWidget *g) : FinestraFiglia(g), d_(nullptr) {}
frmInfo::~frmInfo() = default;
void frmInfo::Apri() { Mostra(0, 0); }

// Fills the three global passwords from the first record of the table. The tests run in order and
// stop at the first failure: when the archive or the table does not open, or the table is empty,
// it returns false and the globals keep their former values.
bool LeggiPasswordAvvio()
{
    Archivio db;
    // Declared after the archive, so it is destroyed before it on every return.
    Recordset rs;
    if (!db.Apri(Percorso(QStringLiteral("Archivi/Anagrafico.orv")), PasswordArchivi)
        || !rs.Apri(db, sql::TabellaPassword, Recordset::Dynaset) || rs.FineSet())
        return false;
    // Blanks around the stored text are dropped, so a field holding only spaces gives an empty
    // password.
    PasswordPrincipale = rs.Campo(QStringLiteral("PassProg")).trimmed();
    PasswordUtenti = rs.Campo(QStringLiteral("PassUte")).trimmed();
    PasswordDiagnostica = rs.Campo(QStringLiteral("PassUtility")).trimmed();
    return true;
}
void ApriPassProg(MDIForm1 &, int16_t, bool) {}
void mnuAttPass_Click(MDIForm1 &, int16_t) {}
void ImpostaTestiPassword(MDIForm1 &) {}
} // namespace ztr
