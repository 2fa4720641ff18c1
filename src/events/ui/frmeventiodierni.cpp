#include "events/ui/frmeventiodierni.h"

#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "events/odierni.h"
#include "lang/messaggi.h"
#include "print/listini.h"
#include "print/modello.h"
#include "print/ui/stampa_ui.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ztr {

namespace {

const QString CopiaRegistro = QStringLiteral("Archivi/AnaCon2.orv");

QString Oggi()
{
    return ScambiaGiornoMese(DataDiSistema());
}

} // namespace

struct frmEventiOdierni::Dati {
    ModelloListino *modello = nullptr;
    EventiDelGiorno giorno;
    Nominativi nomi;
    int16_t numRighe = 0;
    int righeGriglia = 0;       // rows of the grid, fixed at the first fill
    bool caricata = false;
    QString dataArchivio;
    int eventiVisualizzati = 0;
    bool aperta = false;
};

frmEventiOdierni::frmEventiOdierni(QWidget *genitore) : FinestraFiglia(genitore), d_(new Dati)
{
    setObjectName(QStringLiteral("frmEventiOdierni"));
    tmrLoad.setObjectName(QStringLiteral("tmrLoad"));
    tmrRefresh.setObjectName(QStringLiteral("tmrRefresh"));
    tmrStampa.setObjectName(QStringLiteral("tmrStampa"));
    tmrLoad.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this, &frmEventiOdierni::tmrLoad_Timer);
    connect(&tmrRefresh, &QTimer::timeout, this, &frmEventiOdierni::tmrRefresh_Timer);

    d_->modello = new ModelloListino(ListinoEventiOdierni, this);
    flxgrdEventi = new QTableView(this);
    flxgrdEventi->setObjectName(QStringLiteral("flxgrdEventi"));
    flxgrdEventi->setModel(d_->modello);
    flxgrdEventi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flxgrdEventi->setSelectionMode(QAbstractItemView::NoSelection);
    flxgrdEventi->setWordWrap(false);

    cmdStampa = new QPushButton(msgPrint, this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdAnteprima = new QPushButton(msgPrintPreview, this);
    cmdAnteprima->setObjectName(QStringLiteral("cmdAnteprima"));
    cmdChiudi = new QPushButton(msgClose, this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(cmdStampa, &QPushButton::clicked, this, &frmEventiOdierni::cmdStampa_Click);
    connect(cmdAnteprima, &QPushButton::clicked, this, &frmEventiOdierni::cmdAnteprima_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmEventiOdierni::cmdChiudi_Click);

    auto *v = new QVBoxLayout(this);
    v->addWidget(flxgrdEventi);
    auto *h = new QHBoxLayout();
    h->addWidget(cmdStampa);
    h->addWidget(cmdAnteprima);
    h->addStretch();
    h->addWidget(cmdChiudi);
    v->addLayout(h);
    FormattaGriglia();
    IntestaGriglia();
}

frmEventiOdierni::~frmEventiOdierni()
{
    delete d_;
}

ModelloListino &frmEventiOdierni::Griglia() const { return *d_->modello; }
QString frmEventiOdierni::DataArchivio() const { return d_->dataArchivio; }
int frmEventiOdierni::EventiVisualizzati() const { return d_->eventiVisualizzati; }

void frmEventiOdierni::FormattaGriglia()
{
    int larghezza = 0;
    const auto &colonne = ListinoEventiOdierni.colonne;
    for (int c = 0; c < colonne.size(); ++c) {
        flxgrdEventi->setColumnWidth(c, Px(colonne[c].larghezzaGriglia));
        larghezza += Px(colonne[c].larghezzaGriglia);
        // Number right, names left, the rest centred.
        const Qt::Alignment a = c == 0 ? Qt::AlignRight : c == 2 || c == 3 ? Qt::AlignLeft : Qt::AlignHCenter;
        d_->modello->ImpostaAllineamento(c, a | Qt::AlignVCenter);
    }
    // The widths were made for a narrow 8-point face ("Arial" resolves to a
    // metric-compatible one); headers wrap over their two lines.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    flxgrdEventi->setFont(f);
    QHeaderView *o = flxgrdEventi->horizontalHeader();
    d_->modello->ImpostaCarattereIntestazioni(f);
    o->setSectionResizeMode(QHeaderView::Fixed);
    o->setHighlightSections(false);
    o->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    QHeaderView *vert = flxgrdEventi->verticalHeader();
    vert->hide();
    vert->setSectionResizeMode(QHeaderView::Fixed);
    vert->setDefaultSectionSize(QFontMetrics(f).height() + Px(90));
    o->setFixedHeight(2 * vert->defaultSectionSize());
    flxgrdEventi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flxgrdEventi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    flxgrdEventi->setFixedSize(larghezza + flxgrdEventi->verticalScrollBar()->sizeHint().width()
                                   + 2 * flxgrdEventi->frameWidth(),
                               Px(5400));
}

void frmEventiOdierni::IntestaGriglia()
{
    setWindowTitle(msgLastEvents);
    cmdChiudi->setText(msgClose);
    cmdStampa->setText(msgPrint);
    cmdAnteprima->setText(msgPrintPreview);
    d_->modello->AggiornaIntestazioni();
}

void frmEventiOdierni::Apri()
{
    MDIForm1 *m = MDIForm1::Istanza();
    const bool prima = !d_->aperta;
    QMdiSubWindow *sub = Mostra(0, 0);
    if (sub) {
        const int barra = m->statusBar() ? m->statusBar()->height() : 0;
        sub->move(std::max(0, (m->width() - sub->width()) / 2),
                  std::max(0, (m->height() - sub->height() - barra) / 3 - Px(230)));
    }
    if (!prima)
        return;
    d_->aperta = true;
    d_->eventiVisualizzati = 0;
    const Contesto ctx = ContestoProgramma();
    const QString copia = ctx.Percorso(CopiaRegistro);
    d_->dataArchivio = Oggi();
    const QString giorno = PercorsoGiorno(ctx, d_->dataArchivio);
    QString errore;
    const bool copiata = CopiaFile(ctx.Percorso(QStringLiteral("Archivi/Anagrafico.orv")), copia, &errore);
    // Without today's archive the view shows its header only and never refreshes.
    if (!EsisteFile(giorno))
        return;
    if (!d_->giorno.Apri(ctx, d_->dataArchivio)) {
        Messaggio(d_->giorno.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    // Without the copy the events still show, with empty names.
    Archivio registro;
    if (!copiata || !registro.Apri(copia, ctx.passwordArchivi) || !d_->nomi.Carica(registro, &errore))
        Messaggio(errore.isEmpty() ? registro.UltimoErrore() : errore, QMessageBox::NoIcon);
    tmrLoad.start(500);
}

void frmEventiOdierni::ImpostaNumRighe(int16_t n)
{
    d_->numRighe = n;
}

void frmEventiOdierni::tmrLoad_Timer()
{
    tmrLoad.stop();
    d_->righeGriglia = std::max<int>(0, d_->numRighe);
    d_->modello->ImpostaNumeroRighe(d_->righeGriglia);
    d_->caricata = true;
    CaricaGriglia();
    tmrRefresh.start(2000);
}

void frmEventiOdierni::tmrRefresh_Timer()
{
    tmrRefresh.stop();
    const QString oggi = Oggi();
    if (oggi != d_->dataArchivio) {
        const Contesto ctx = ContestoProgramma();
        const QString giorno = PercorsoGiorno(ctx, oggi);
        if (EsisteFile(giorno) && d_->giorno.Apri(ctx, oggi)) {
            d_->dataArchivio = oggi;
            d_->modello->Svuota();
            IntestaGriglia();
            d_->eventiVisualizzati = 0;
        }
    }
    CaricaGriglia();
    tmrRefresh.start(500);
}

void frmEventiOdierni::CaricaGriglia()
{
    int n = 0;
    if (!d_->giorno.Aperto() || !d_->giorno.Conta(&n) || n == 0)
        return;
    if (n <= d_->eventiVisualizzati)
        return;
    QVector<RigaEvento> righe;
    if (!d_->giorno.Ultime(std::min(n, d_->righeGriglia), &righe))
        return;
    d_->eventiVisualizzati = n;
    for (int i = 0; i < righe.size(); ++i) {
        d_->nomi.Completa(righe[i]);
        d_->modello->ImpostaRiga(i, ValoriRiga(ListinoEventiOdierni, righe[i]));
    }
}

QVector<QStringList> frmEventiOdierni::RigheDaStampare() const
{
    QVector<QStringList> righe;
    for (const QStringList &r : d_->modello->Righe()) {
        if (r.value(1).isEmpty())
            break;
        righe << r;
    }
    return righe;
}

void frmEventiOdierni::cmdStampa_Click()
{
    const bool attivo = tmrRefresh.isActive();
    tmrRefresh.stop();
    if (IndiceStampante == -1)
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
    else if (RigheDaStampare().isEmpty())
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        StampaListinoSuStampante(this, tmrStampa, ListinoEventiOdierni, RigheDaStampare());
    if (attivo)
        tmrRefresh.start();
}

void frmEventiOdierni::cmdAnteprima_Click()
{
    const bool attivo = tmrRefresh.isActive();
    tmrRefresh.stop();
    if (RigheDaStampare().isEmpty())
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        AnteprimaListino(this, ListinoEventiOdierni, RigheDaStampare());
    if (attivo)
        tmrRefresh.start();
}

void frmEventiOdierni::cmdChiudi_Click()
{
    ChiudiFinestra();
}

void frmEventiOdierni::closeEvent(QCloseEvent *e)
{
    tmrLoad.stop();
    tmrRefresh.stop();
    d_->giorno.Chiudi();
    if (d_->aperta)
        EliminaFile(ContestoProgramma().Percorso(CopiaRegistro));
    d_->aperta = false;
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
