// Temporary definitions of windows being written on other branches.
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"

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

} // namespace ztr
