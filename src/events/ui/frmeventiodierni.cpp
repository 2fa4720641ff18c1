/*
 * Keeps a grid of the newest events of today's archive up to date while the window is open. On the
 * first opening Apri copies the registry, loads the names from the copy, opens the day archive and
 * starts tmrLoad. That timer fixes the grid's size and hands over to tmrRefresh, which polls the
 * archive through CaricaGriglia and moves to the next day's archive when the date changes. The row
 * count has to be set before tmrLoad fires, or the grid gets no rows. Printing and preview take
 * their rows from the model, not from the archive.
 */
#include "events/ui/frmeventiodierni.h"

#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/nomi.h"
#include "events/nominativi.h"
#include "events/odierni.h"
#include "lang/messaggi.h"
#include "events/listini.h"
#include "print/modello.h"
#include "ui/ambiente.h"
#include "ui/stampa_ui.h"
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
#include <QTimer>
#include <QVBoxLayout>

namespace ztr {

namespace {

// Apri writes the registry copy under this name and closeEvent deletes it, so both must keep using
// the same constant.
const QString CopiaRegistro = nomi::CopiaOdierni();

// The day in the form used to find its archive: the system date with day and month exchanged. Apri
// stores the string and tmrRefresh_Timer compares with it, so both must get it from here.
QString Oggi()
{
    return ScambiaGiornoMese(DataDiSistema());
}

} // namespace

struct frmEventiOdierni::Dati {
    QTableView *flxgrdEventi = nullptr;
    QPushButton *cmdChiudi = nullptr, *cmdStampa = nullptr, *cmdAnteprima = nullptr;
    QTimer *tmrLoad = nullptr, *tmrRefresh = nullptr, *tmrStampa = nullptr;
    ModelloListino *modello = nullptr;
    EventiDelGiorno giorno;
    Nominativi nomi;
    // Rows asked for by ImpostaNumRighe; it is read once, when tmrLoad fires, and stays 0 until
    // set.
    int16_t numRighe = 0;
    int righeGriglia = 0;       // rows of the grid, fixed at the first fill
    bool caricata = false;
    // Day whose archive the view follows; a difference from Oggi() is what triggers the change of
    // day.
    QString dataArchivio;
    // Total events in the archive at the last fill, not the rows on screen: with 120 events in a
    // grid of 50 rows it holds 120.
    int eventiVisualizzati = 0;
    // True from the first Apri until the window closes, so that a second Apri only shows and
    // places the window.
    bool aperta = false;
};

frmEventiOdierni::frmEventiOdierni(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmEventiOdierni"));
    const auto timer = [this](const char *nome) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    d_->tmrLoad = timer("tmrLoad");
    d_->tmrRefresh = timer("tmrRefresh");
    d_->tmrStampa = timer("tmrStampa");
    // Only tmrLoad is single-shot. tmrRefresh repeats, but its handler stops and restarts it;
    // tmrStampa is not connected here, being handed to the printing function.
    d_->tmrLoad->setSingleShot(true);
    connect(d_->tmrLoad, &QTimer::timeout, this, &frmEventiOdierni::tmrLoad_Timer);
    connect(d_->tmrRefresh, &QTimer::timeout, this, &frmEventiOdierni::tmrRefresh_Timer);

    d_->modello = new ModelloListino(ListinoEventiOdierni, this);
    d_->flxgrdEventi = new QTableView(this);
    d_->flxgrdEventi->setObjectName(QStringLiteral("flxgrdEventi"));
    d_->flxgrdEventi->setModel(d_->modello);
    d_->flxgrdEventi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d_->flxgrdEventi->setSelectionMode(QAbstractItemView::NoSelection);
    d_->flxgrdEventi->setWordWrap(false);

    d_->cmdStampa = new QPushButton(msgPrint, this);
    d_->cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    d_->cmdAnteprima = new QPushButton(msgPrintPreview, this);
    d_->cmdAnteprima->setObjectName(QStringLiteral("cmdAnteprima"));
    d_->cmdChiudi = new QPushButton(msgClose, this);
    d_->cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(d_->cmdStampa, &QPushButton::clicked, this, &frmEventiOdierni::cmdStampa_Click);
    connect(d_->cmdAnteprima, &QPushButton::clicked, this, &frmEventiOdierni::cmdAnteprima_Click);
    connect(d_->cmdChiudi, &QPushButton::clicked, this, &frmEventiOdierni::cmdChiudi_Click);

    auto *v = new QVBoxLayout(this);
    v->addWidget(d_->flxgrdEventi);
    auto *h = new QHBoxLayout();
    h->addWidget(d_->cmdStampa);
    h->addWidget(d_->cmdAnteprima);
    h->addStretch();
    h->addWidget(d_->cmdChiudi);
    v->addLayout(h);
    FormattaGriglia();
    IntestaGriglia();
}

frmEventiOdierni::~frmEventiOdierni() = default;

ModelloListino &frmEventiOdierni::Griglia() const { return *d_->modello; }
QString frmEventiOdierni::DataArchivio() const { return d_->dataArchivio; }
int frmEventiOdierni::EventiVisualizzati() const { return d_->eventiVisualizzati; }

// Fixes every measure of the grid from the listing's column widths and the font. The horizontal
// scroll bar is off, so the grid must be wide enough for all its columns.
void frmEventiOdierni::FormattaGriglia()
{
    int larghezza = 0;
    const auto &colonne = ListinoEventiOdierni.colonne;
    for (int c = 0; c < colonne.size(); ++c) {
        d_->flxgrdEventi->setColumnWidth(c, Px(colonne[c].larghezzaGriglia));
        // The converted widths are added, not the raw ones, so the sum has the same rounding as
        // the columns themselves.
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
    d_->flxgrdEventi->setFont(f);
    QHeaderView *o = d_->flxgrdEventi->horizontalHeader();
    d_->modello->ImpostaCarattereIntestazioni(f);
    o->setSectionResizeMode(QHeaderView::Fixed);
    o->setHighlightSections(false);
    o->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    QHeaderView *vert = d_->flxgrdEventi->verticalHeader();
    vert->hide();
    vert->setSectionResizeMode(QHeaderView::Fixed);
    vert->setDefaultSectionSize(QFontMetrics(f).height() + Px(90));
    // Two row heights, for headers that wrap once; it reads the section size, so it must follow
    // the line that sets it.
    o->setFixedHeight(2 * vert->defaultSectionSize());
    d_->flxgrdEventi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d_->flxgrdEventi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns, the vertical scroll bar that is always on, and the frame on both sides. Leaving one
    // out would cover part of the last column.
    d_->flxgrdEventi->setFixedSize(larghezza + d_->flxgrdEventi->verticalScrollBar()->sizeHint().width()
                                   + 2 * d_->flxgrdEventi->frameWidth(),
                               Px(5400));
}

// Run by the constructor and again at a change of day; it touches titles, captions and headers but
// no event rows.
void frmEventiOdierni::IntestaGriglia()
{
    setWindowTitle(msgLastEvents);
    d_->flxgrdEventi->setAccessibleName(TogliAmpersand(msgLastEvents));
    d_->cmdChiudi->setText(msgClose);
    d_->cmdStampa->setText(msgPrint);
    d_->cmdAnteprima->setText(msgPrintPreview);
    d_->modello->AggiornaIntestazioni();
}

void frmEventiOdierni::Apri()
{
    const bool prima = !d_->aperta;
    QMdiSubWindow *sub = Mostra(0, 0);
    if (sub) {
        const QRect m = GeometriaPrincipale();
        const int barra = AltezzaBarraStato();
        // Centred across; down, a third of the free height less a fixed offset. With a main height
        // of 800, a window of 470 and a bar of 30 the third is 100. max keeps the window from
        // starting above or left of the main area.
        sub->move(std::max(0, (m.width() - sub->width()) / 2),
                  std::max(0, (m.height() - sub->height() - barra) / 3 - Px(230)));
    }
    if (!prima)
        return;
    // Set before the archives are tried, so even when a step below gives up, closeEvent still
    // deletes the copy and a repeated Apri does not run the steps again.
    d_->aperta = true;
    d_->eventiVisualizzati = 0;
    const Contesto ctx = Amb().ContestoArchivi();
    const QString copia = ctx.Percorso(CopiaRegistro);
    d_->dataArchivio = Oggi();
    const QString giorno = PercorsoGiorno(ctx, d_->dataArchivio);
    QString errore;
    // The outcome is kept and reported only after the day archive has opened.
    const bool copiata = CopiaFile(ctx.Percorso(nomi::Registro()), copia, &errore);
    // Without today's archive the view shows its header only and never refreshes.
    if (!EsisteFile(giorno))
        return;
    if (!d_->giorno.Apri(ctx, d_->dataArchivio)) {
        Messaggio(d_->giorno.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    // Without the copy the events still show, with empty names.
    Archivio registro;
    // The tests stop at the first failure. Copying and loading the names report through errore; a
    // failed opening leaves it empty, and the text then comes from registro.
    if (!copiata || !registro.Apri(copia, ctx.passwordArchivi) || !d_->nomi.Carica(registro, &errore))
        Messaggio(errore.isEmpty() ? registro.UltimoErrore() : errore, QMessageBox::NoIcon);
    // The first fill waits half a second, so the caller can still set the number of rows after
    // Apri has returned.
    d_->tmrLoad->start(500);
}

void frmEventiOdierni::ImpostaNumRighe(int16_t n)
{
    d_->numRighe = n;
}

void frmEventiOdierni::tmrLoad_Timer()
{
    d_->tmrLoad->stop();
    // A negative count becomes 0. From here the size is fixed, and CaricaGriglia never asks for
    // more rows than this.
    d_->righeGriglia = std::max<int>(0, d_->numRighe);
    d_->modello->ImpostaNumeroRighe(d_->righeGriglia);
    d_->caricata = true;
    CaricaGriglia();
    d_->tmrRefresh->start(2000);
}

void frmEventiOdierni::tmrRefresh_Timer()
{
    // Stopped during the work and started again at the end, so the half second runs from the end
    // of one reading to the start of the next.
    d_->tmrRefresh->stop();
    const QString oggi = Oggi();
    if (oggi != d_->dataArchivio) {
        const Contesto ctx = Amb().ContestoArchivi();
        const QString giorno = PercorsoGiorno(ctx, oggi);
        // The view moves on only when the new day's archive exists and opens. Until then
        // dataArchivio keeps the old day, and the next tick tries again.
        if (EsisteFile(giorno) && d_->giorno.Apri(ctx, oggi)) {
            d_->dataArchivio = oggi;
            d_->modello->Svuota();
            IntestaGriglia();
            // Without this the new day would stay hidden: after 800 events yesterday, today's
            // first 3 would count as nothing new in CaricaGriglia.
            d_->eventiVisualizzati = 0;
        }
    }
    CaricaGriglia();
    d_->tmrRefresh->start(500);
}

// Rewrites the rows only when the archive has grown since the last fill; an empty or unreadable
// archive leaves the grid as it is.
void frmEventiOdierni::CaricaGriglia()
{
    int n = 0;
    if (!d_->giorno.Aperto() || !d_->giorno.Conta(&n) || n == 0)
        return;
    if (n <= d_->eventiVisualizzati)
        return;
    QVector<RigaEvento> righe;
    // With 120 events and 50 rows it reads 50, with 3 events only 3. On failure eventiVisualizzati
    // is still the old count, so the next tick reads again.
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
        // value(1) is also empty for a row with too few cells, so the unused rows at the bottom of
        // the grid end the list.
        if (r.value(1).isEmpty())
            break;
        righe << r;
    }
    return righe;
}

void frmEventiOdierni::cmdStampa_Click()
{
    // Remembered because the refresh may not be running, for example without an archive for today;
    // printing must not start it then.
    const bool attivo = d_->tmrRefresh->isActive();
    d_->tmrRefresh->stop();
    if (Amb().IndiceStampante() == -1)
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
    else if (RigheDaStampare().isEmpty())
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        StampaListinoSuStampante(this, *d_->tmrStampa, Amb().StampanteCorrente(), ListinoEventiOdierni, RigheDaStampare());
    // start() without an argument keeps the last interval: 500 ms, or 2000 when the first refresh
    // had not come yet.
    if (attivo)
        d_->tmrRefresh->start();
}

// Like cmdStampa_Click, but without the check for an installed printer.
void frmEventiOdierni::cmdAnteprima_Click()
{
    const bool attivo = d_->tmrRefresh->isActive();
    d_->tmrRefresh->stop();
    if (RigheDaStampare().isEmpty())
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        AnteprimaListino(this, Amb().StampanteCorrente(), ListinoEventiOdierni, RigheDaStampare());
    if (attivo)
        d_->tmrRefresh->start();
}

void frmEventiOdierni::cmdChiudi_Click()
{
    ChiudiFinestra();
}

void frmEventiOdierni::closeEvent(QCloseEvent *e)
{
    // Both timers stop before the archive is closed, so no later tick fills the grid from it.
    d_->tmrLoad->stop();
    d_->tmrRefresh->stop();
    d_->giorno.Chiudi();
    if (d_->aperta)
        EliminaFile(Amb().ContestoArchivi().Percorso(CopiaRegistro));
    d_->aperta = false;
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
