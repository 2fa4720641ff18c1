/*
 * Prints or previews the last events of the current day, as many as the operator types. Apri makes
 * a registry copy and loads the names from it; they serve until the window closes, when the copy
 * is deleted. Both buttons go through Righe, which checks the input, reads the day archive afresh
 * and returns finished listing rows, so a second printout includes events stored since the first.
 * An empty answer from Righe means there is nothing to print.
 */
#include "events/ui/frmprnlastev.h"

#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/nomi.h"
#include "events/nominativi.h"
#include "events/odierni.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "events/listini.h"
#include "ui/ambiente.h"
#include "ui/stampa_ui.h"
#include "util/aiuti.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace ztr {

namespace {
// Name of this window's registry copy, written in Apri and deleted in closeEvent.
const QString CopiaRegistro = nomi::CopiaUltimi();
}

struct frmPrnLastEv::Dati {
    QLabel *lblPrnLast = nullptr, *lblPrnEv = nullptr;
    QLineEdit *txtNumEv = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr, *cmdAnteprima = nullptr;
    QTimer *tmrStampa = nullptr;
    Nominativi nomi;
    // Tells Apri whether the copy and the names are already loaded, and closeEvent whether there
    // is a copy to delete.
    bool aperta = false;
};

frmPrnLastEv::frmPrnLastEv(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmPrnLastEv"));
    setWindowTitle(msgPrintLastEvents2);
    // Binds by position and must name every field of Dati: a new field there needs a name here
    // too, or this line no longer compiles.
    auto &[lblPrnLast, lblPrnEv, txtNumEv, cmdOk, cmdAnnulla, cmdAnteprima, tmrStampa, nomi, aperta] = *d_;
    tmrStampa = new QTimer(this);
    tmrStampa->setObjectName(QStringLiteral("tmrStampa"));
    auto *g = new QGridLayout(this);
    lblPrnLast = new QLabel(msgPrintLast, this);
    lblPrnLast->setObjectName(QStringLiteral("lblPrnLast"));
    lblPrnLast->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtNumEv = new QLineEdit(this);
    txtNumEv->setObjectName(QStringLiteral("txtNumEv"));
    lblPrnLast->setBuddy(txtNumEv);
    txtNumEv->setMaxLength(4);
    txtNumEv->setMaximumWidth(Px(900));
    lblPrnEv = new QLabel(msgEvents, this);
    lblPrnEv->setObjectName(QStringLiteral("lblPrnEv"));
    g->addWidget(lblPrnLast, 0, 0);
    g->addWidget(txtNumEv, 0, 1);
    g->addWidget(lblPrnEv, 0, 2);
    auto *h = new QHBoxLayout();
    cmdOk = new QPushButton(msgOk, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdAnteprima = new QPushButton(msgPrintPreview, this);
    cmdAnteprima->setObjectName(QStringLiteral("cmdAnteprima"));
    cmdAnnulla = new QPushButton(msgClose, this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    h->addWidget(cmdOk);
    h->addWidget(cmdAnteprima);
    h->addWidget(cmdAnnulla);
    g->addLayout(h, 1, 0, 1, 3);
    InvioPremeOk(this, cmdOk);
    EscPremeAnnulla(this, cmdAnnulla);
    connect(txtNumEv, &QLineEdit::textChanged, this, &frmPrnLastEv::txtNumEv_Change);
    connect(cmdOk, &QPushButton::clicked, this, &frmPrnLastEv::cmdOk_Click);
    connect(cmdAnteprima, &QPushButton::clicked, this, &frmPrnLastEv::cmdAnteprima_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmPrnLastEv::cmdAnnulla_Click);
}

frmPrnLastEv::~frmPrnLastEv() = default;


void frmPrnLastEv::Apri()
{
    // Already open: brought forward unchanged.
    if (d_->aperta) {
        Attiva();
        return;
    }
    if (QMdiSubWindow *sub = Mostra(0, 0)) {
        sub->move(InFrazione(GeometriaPrincipale().size(), sub->size(), 3, 4));
    }
    d_->txtNumEv->setFocus();
    // Set before the copy is tried, so closeEvent removes whatever the copy left behind even if
    // loading the names fails.
    d_->aperta = true;
    // A window opened again after closing would otherwise still hold the previous number.
    d_->txtNumEv->clear();
    const Contesto ctx = Amb().ContestoArchivi();
    const QString copia = ctx.Percorso(CopiaRegistro);
    Archivio registro;
    QString errore;
    // The first failure ends the chain. errore holds the reason of a failed copy or load; when
    // only the opening failed it is empty and registro supplies the text. The window stays open
    // after the message.
    if (!CopiaFile(ctx.Percorso(nomi::Registro()), copia, &errore)
        || !registro.Apri(copia, ctx.passwordArchivi) || !d_->nomi.Carica(registro, &errore))
        Messaggio(errore.isEmpty() ? registro.UltimoErrore() : errore, QMessageBox::NoIcon);
}

// Keeps digits only; the upper limit is the field's four characters, so 9999. Writing the
// corrected text calls this handler once more, which then finds nothing to change.
void frmPrnLastEv::txtNumEv_Change()
{
    const QString t = SoloCifre(d_->txtNumEv->text());
    if (t != d_->txtNumEv->text())
        d_->txtNumEv->setText(t);
}

// The checks run from the cheapest to the costliest: number, printer, archive file, then the
// reading itself. Each refusal returns an empty list, so the callers need no error flag.
QVector<QStringList> frmPrnLastEv::Righe(bool anteprima)
{
    const int n = ValoreIntero(d_->txtNumEv->text());
    // Clears the field without a message, unlike the refusals below.
    if (n <= 0) {
        d_->txtNumEv->clear();
        return {};
    }
    if (!anteprima && Amb().IndiceStampante() == -1) {
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
        return {};
    }
    // The day archive reception is writing to, read on a connection of our own.
    const Contesto ctx = Amb().ContestoArchivi();
    // The day comes from the link, not from the system clock, so around midnight it is still the
    // day the link reports.
    const QString oggi = Amb().Link().GiornoCorrente();
    EventiDelGiorno giorno;
    QVector<RigaEvento> eventi;
    // An empty day is tested first, so no path is built from it.
    if (oggi.isEmpty() || !EsisteFile(PercorsoGiorno(ctx, oggi))) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return {};
    }
    if (!giorno.Apri(ctx, oggi) || !giorno.Ultime(n, &eventi)) {
        Messaggio(giorno.UltimoErrore(), QMessageBox::NoIcon);
        return {};
    }
    // The archive can exist and still hold no events; this gives the same message as a missing
    // file.
    if (eventi.isEmpty()) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return {};
    }
    // The names must be in the rows before ValoriRighe turns them into the listing's cells.
    for (RigaEvento &r : eventi)
        d_->nomi.Completa(r);
    return ValoriRighe(ListinoUltimiEventi, eventi);
}

void frmPrnLastEv::cmdOk_Click()
{
    // Righe has already dealt with the operator when it returns nothing, so no message is added
    // here.
    const QVector<QStringList> righe = Righe(false);
    if (!righe.isEmpty())
        StampaListinoSuStampante(this, *d_->tmrStampa, Amb().StampanteCorrente(), ListinoUltimiEventi, righe);
}

void frmPrnLastEv::cmdAnteprima_Click()
{
    // true skips the printer check, so a preview also works with no printer installed.
    const QVector<QStringList> righe = Righe(true);
    if (!righe.isEmpty())
        AnteprimaListino(this, Amb().StampanteCorrente(), ListinoUltimiEventi, righe);
}

void frmPrnLastEv::cmdAnnulla_Click()
{
    ChiudiFinestra();
}

void frmPrnLastEv::closeEvent(QCloseEvent *e)
{
    // A window that was never opened, or is already closed, has no copy to delete. Clearing the
    // flag lets a later Apri make a new one.
    if (d_->aperta)
        EliminaFile(Amb().ContestoArchivi().Percorso(CopiaRegistro));
    d_->aperta = false;
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
