// Temporary definitions of windows being written on other branches.
#include "help/ui/frminfo.h"
#include "help/ui/frmistruzioni.h"
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "security/ui/password_ui.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/istruzioni.h"

#include <QCloseEvent>

namespace ztr {
struct frmImpCom::Dati {};
frmImpCom::frmImpCom(QWidget *g) : FinestraFiglia(g), d_(nullptr) {}
frmImpCom::~frmImpCom() = default;
void frmImpCom::Apri() { Mostra(0, 0); }
void frmImpCom::closeEvent(QCloseEvent *e) { FinestraFiglia::closeEvent(e); }
struct frmConfInt::Dati {};
frmConfInt::frmConfInt(QWidget *g) : FinestraFiglia(g), d_(nullptr) {}
frmConfInt::~frmConfInt() = default;
void frmConfInt::Apri() { Mostra(0, 0); }
void frmConfInt::closeEvent(QCloseEvent *e) { FinestraFiglia::closeEvent(e); }
struct frmTempochk::Dati {};
frmTempochk::frmTempochk(QWidget *g) : FinestraFiglia(g), d_(nullptr) {}
frmTempochk::~frmTempochk() = default;
void frmTempochk::Apri() { Mostra(0, 0); }
void frmTempochk::closeEvent(QCloseEvent *e) { FinestraFiglia::closeEvent(e); }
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

bool LeggiPasswordAvvio()
{
    Archivio db;
    Recordset rs;
    if (!db.Apri(Percorso(QStringLiteral("Archivi/Anagrafico.orv")), PasswordArchivi)
        || !rs.Apri(db, sql::TabellaPassword, Recordset::Dynaset) || rs.FineSet())
        return false;
    PasswordPrincipale = rs.Campo(QStringLiteral("PassProg")).trimmed();
    PasswordUtenti = rs.Campo(QStringLiteral("PassUte")).trimmed();
    PasswordDiagnostica = rs.Campo(QStringLiteral("PassUtility")).trimmed();
    return true;
}
void ApriPassProg(MDIForm1 &, int16_t, bool) {}
void mnuAttPass_Click(MDIForm1 &, int16_t) {}
void ImpostaTestiPassword(MDIForm1 &) {}
} // namespace ztr
