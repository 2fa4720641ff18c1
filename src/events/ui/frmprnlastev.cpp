#include "events/ui/frmprnlastev.h"

#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "events/nominativi.h"
#include "events/odierni.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "events/listini.h"
#include "print/ui/stampa_ui.h"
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
const QString CopiaRegistro = QStringLiteral("Archivi/AnaPrn.orv");
}

struct frmPrnLastEv::Dati {
    QLabel *lblPrnLast = nullptr, *lblPrnEv = nullptr;
    QLineEdit *txtNumEv = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr, *cmdAnteprima = nullptr;
    QTimer *tmrStampa = nullptr;
    Nominativi nomi;
    Collegamento *link = nullptr;
    bool aperta = false;
};

frmPrnLastEv::frmPrnLastEv(QWidget *genitore) : FinestraFiglia(genitore), d_(new Dati)
{
    setObjectName(QStringLiteral("frmPrnLastEv"));
    setWindowTitle(msgPrintLastEvents2);
    auto &[lblPrnLast, lblPrnEv, txtNumEv, cmdOk, cmdAnnulla, cmdAnteprima, tmrStampa, nomi, link, aperta] = *d_;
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

frmPrnLastEv::~frmPrnLastEv()
{
    delete d_;
}

void frmPrnLastEv::ImpostaCollegamento(Collegamento &c)
{
    d_->link = &c;
}

void frmPrnLastEv::Apri()
{
    // Already open: brought forward unchanged.
    if (d_->aperta) {
        Attiva();
        return;
    }
    if (QMdiSubWindow *sub = Mostra(0, 0)) {
        MDIForm1 *m = MDIForm1::Istanza();
        sub->move(std::max(0, (m->width() - sub->width()) / 3), std::max(0, (m->height() - sub->height()) / 4));
    }
    d_->txtNumEv->setFocus();
    d_->aperta = true;
    d_->txtNumEv->clear();
    const Contesto ctx = ContestoProgramma();
    const QString copia = ctx.Percorso(CopiaRegistro);
    Archivio registro;
    QString errore;
    if (!CopiaFile(ctx.Percorso(QStringLiteral("Archivi/Anagrafico.orv")), copia, &errore)
        || !registro.Apri(copia, ctx.passwordArchivi) || !d_->nomi.Carica(registro, &errore))
        Messaggio(errore.isEmpty() ? registro.UltimoErrore() : errore, QMessageBox::NoIcon);
}

void frmPrnLastEv::txtNumEv_Change()
{
    const QString t = SoloCifre(d_->txtNumEv->text());
    if (t != d_->txtNumEv->text())
        d_->txtNumEv->setText(t);
}

QVector<QStringList> frmPrnLastEv::Righe(bool anteprima)
{
    const int n = ValoreIntero(d_->txtNumEv->text());
    if (n <= 0) {
        d_->txtNumEv->clear();
        return {};
    }
    if (!anteprima && IndiceStampante == -1) {
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
        return {};
    }
    // The day archive reception is writing to, read on a connection of our own.
    const Contesto ctx = ContestoProgramma();
    const QString oggi = d_->link ? d_->link->GiornoCorrente() : QString();
    EventiDelGiorno giorno;
    QVector<RigaEvento> eventi;
    if (oggi.isEmpty() || !EsisteFile(PercorsoGiorno(ctx, oggi))) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return {};
    }
    if (!giorno.Apri(ctx, oggi) || !giorno.Ultime(n, &eventi)) {
        Messaggio(giorno.UltimoErrore(), QMessageBox::NoIcon);
        return {};
    }
    if (eventi.isEmpty()) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return {};
    }
    for (RigaEvento &r : eventi)
        d_->nomi.Completa(r);
    return ValoriRighe(ListinoUltimiEventi, eventi);
}

void frmPrnLastEv::cmdOk_Click()
{
    const QVector<QStringList> righe = Righe(false);
    if (!righe.isEmpty())
        StampaListinoSuStampante(this, *d_->tmrStampa, ListinoUltimiEventi, righe);
}

void frmPrnLastEv::cmdAnteprima_Click()
{
    const QVector<QStringList> righe = Righe(true);
    if (!righe.isEmpty())
        AnteprimaListino(this, ListinoUltimiEventi, righe);
}

void frmPrnLastEv::cmdAnnulla_Click()
{
    ChiudiFinestra();
}

void frmPrnLastEv::closeEvent(QCloseEvent *e)
{
    if (d_->aperta)
        EliminaFile(ContestoProgramma().Percorso(CopiaRegistro));
    d_->aperta = false;
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
