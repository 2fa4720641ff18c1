/*
 * Runs the event search window: it reads the filters, searches the archives, shows the result in a
 * grid, prints or exports it, and writes an attendance report. Search and export start a worker
 * thread and wait for it in a nested event loop, so their handlers continue in order after the
 * job. The attendance report returns at once and finishes in PresenzeFinite when its thread ends.
 * Workers report progress through calls queued to the window and stop when their callback returns
 * false. A close during a job is only noted and carried out once the job has returned. The name
 * lists come from a private copy of the registry, deleted at the close.
 */
#include "events/ui/frmeventi.h"

#include "archive/archivio.h"
#include "events/ricerca.h"

#include "ui/dialoghi.h"
#include "ui/griglie.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "events/esporta.h"
#include "events/fogliopresenze.h"
#include "events/presenze.h"
#include "ui/frmricercapr.h"
#include "lang/messaggi.h"
#include "events/listini.h"
#include "events/pdfpresenze.h"
#include "ui/ambiente.h"
#include "ui/stampa_ui.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace ztr {

namespace {
// Days whose archive could not be read, one "DD/MM/YYYY" a line after the text.
QString GiorniIlleggibili(const QStringList &giorni)
{
    return msgUnreadableDaysSkipped + QStringLiteral("\r\n") + giorni.join(QStringLiteral("\r\n"));
}
} // namespace

// The attendance report while it runs: the worker thread and what it tells.
struct frmEventi::Presenze {
    // Set by the window's thread and polled by the worker at each progress callback, hence atomic.
    std::atomic<bool> annulla{false};
    // Owned by this struct's user: PresenzeFinite or the window's destructor waits for the thread
    // and then deletes it.
    QThread *filo = nullptr;
    // Turns null by itself when the progress window is destroyed, so it is tested before each use,
    // on the window's thread only.
    QPointer<frmRicercapr> avanzamento;
    // Written by the worker, read after it has finished.
    bool ok = false, annullata = false;
    QString errore;
    QStringList illeggibili;
    // Day rows counted by the calculation; zero leads to the "no events" message instead of the
    // confirmation.
    qint64 righe = 0;
    QString percorso;
};

// Everything the window holds: its widgets, the registry copy with its recordsets, the search and
// the state of the running job. The widgets are children of the window, so the plain pointers here
// do not own them.
struct frmEventi::Dati {
    explicit Dati(const Contesto &c) : ctx(c), ricerca(ctx) {}
    QGroupBox *FrameRic = nullptr;
    QLabel *lblDataOrig = nullptr, *lblDataFine = nullptr, *lblOraPart = nullptr, *lblOraFine = nullptr,
           *lblCodice = nullptr, *lblCognome = nullptr, *lblNome = nullptr, *lblTipo = nullptr,
           *lblCanali = nullptr, *lblTipoEv = nullptr;
    QLineEdit *txtDataOrig = nullptr, *txtDataFine = nullptr, *txtOraIn = nullptr, *txtOraFine = nullptr,
              *txtCodice = nullptr;
    QComboBox *dbcmbCognome = nullptr, *dbcmbNome = nullptr, *cmbCanali = nullptr;
    QCheckBox *chkTipo[2] = {}, *chkCanali[4] = {};
    QPushButton *cmdRicerca = nullptr, *cmdStampa = nullptr, *cmdAnteprima = nullptr, *cmdToExcel = nullptr,
                *cmdPresenze = nullptr, *cmdChiudi = nullptr;
    QTimer *tmrStampa = nullptr;
    QTableView *dbgrdDati = nullptr;
    // The model behind the grid. Printing takes its rows, and export its row count, from here and
    // not from the view.
    ModelloRisultati DataGrid;
    bool RicercaAttiva = false;
    // Progress window of a search or an export; the attendance report keeps its own in Presenze.
    QPointer<frmRicercapr> objRicercaPr;

    // Must stay declared before ricerca: members are initialised in declaration order, and ricerca
    // is built from this one.
    Contesto ctx;
    Archivio dbAnaCon;
    Recordset rsCodici, rsElencoCognomi, rsElencoNomi;
    Nominativi nominativi;
    RicercaEventi ricerca;
    // True while one of the code and name boxes is changing the others, so that their change
    // handlers return at once instead of calling each other.
    bool inSincronia = false;
    // While a search or an export runs (input is processed meanwhile), a
    // close is put off until the job has returned.
    bool occupato = false;
    // Set by closeEvent during a job. The job's end then skips its messages and closes the window.
    bool chiudiDopo = false;
    std::atomic<bool> annulla{false};   // read by the search's worker
    // Not null from the start of the attendance report until PresenzeFinite takes it over;
    // PresenzeInCorso relies on this.
    std::unique_ptr<Presenze> presenze;
};

// Marks the window busy for the life of a handler, whichever return it leaves by, and carries out
// a postponed close at the end.
struct frmEventi::Occupato {
    QPointer<frmEventi> f;
    explicit Occupato(frmEventi *finestra) : f(finestra) { f->d_->occupato = true; }
    ~Occupato()
    {
        // The window may have been destroyed while the handler waited in its event loop; then
        // there is nothing left to reset.
        if (!f)
            return;
        f->d_->occupato = false;
        if (f->d_->chiudiDopo)
            f->ChiudiFinestra();
    }
};

// Builds the widgets and the layout, connects the signals, then loads the registry copy and the
// initial values. A failed load is reported, but the window is still built to the end.
frmEventi::frmEventi(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>(ambiente.ContestoArchivi()))
{
    setObjectName(QStringLiteral("frmEventi"));
    const auto etichetta = [this](const char *nome, const QString &testo) {
        auto *l = new QLabel(testo, this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    const auto casella = [this](const char *nome, int limite) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(limite);
        return t;
    };
    const auto combo = [this](const char *nome) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        c->setMinimumWidth(Px(2600));
        return c;
    };

    d_->FrameRic = new QGroupBox(msgSearchParameters, this);
    d_->FrameRic->setObjectName(QStringLiteral("FrameRic"));
    d_->lblDataOrig = etichetta("lblDataOrig", msgFromDate);
    d_->lblDataFine = etichetta("lblDataFine", msgToDate);
    d_->lblOraPart = etichetta("lblOraPart", msgStartingTime);
    d_->lblOraFine = etichetta("lblOraFine", msgFinishingTime);
    d_->lblCodice = etichetta("lblCodice", msgCode2 + QStringLiteral(":"));
    d_->lblCognome = etichetta("lblCognome", msgSurname);
    d_->lblNome = etichetta("lblNome", msgName);
    d_->lblTipo = etichetta("lblTipo", msgType + QStringLiteral(":"));
    d_->lblCanali = etichetta("lblCanali", msgChannels);
    d_->lblTipoEv = etichetta("lblTipoEv", msgEventType);
    // The limits fit the formats in use: 10 characters for a date such as 31/12/2024, 8 for a time
    // such as 23:59:59.
    d_->txtDataOrig = casella("txtDataOrig", 10);
    d_->txtDataFine = casella("txtDataFine", 10);
    d_->txtOraIn = casella("txtOraIn", 8);
    d_->txtOraFine = casella("txtOraFine", 8);
    d_->txtCodice = casella("txtCodice", 9);
    d_->dbcmbCognome = combo("dbcmbCognome");
    d_->dbcmbNome = combo("dbcmbNome");
    d_->cmbCanali = combo("cmbCanali");
    // The order matters: LeggiFiltri passes the index on as the event type, 0 for all, 1 for only
    // enabled, 2 for only disabled.
    d_->cmbCanali->addItems({msgAll, msgOnlyEnabled, msgOnlyDisabled});
    // Index 0 becomes the filter's tx and index 1 its dks, so the order here and in LeggiFiltri
    // must agree.
    const char *tipi[] = {"TX", "DKS"};
    for (int i = 0; i < 2; ++i) {
        d_->chkTipo[i] = new QCheckBox(QLatin1String(tipi[i]), this);
        d_->chkTipo[i]->setObjectName(QStringLiteral("chkTipo%1").arg(i));
    }
    for (int i = 0; i < 4; ++i) {
        // Gives the letters A to D; box i sets canali[i] of the filter.
        d_->chkCanali[i] = new QCheckBox(QString(QLatin1Char(char('A' + i))), this);
        d_->chkCanali[i]->setObjectName(QStringLiteral("chkCanali%1").arg(i));
    }

    auto *g = new QGridLayout(d_->FrameRic);
    g->addWidget(d_->lblDataOrig, 0, 0);
    g->addWidget(d_->txtDataOrig, 0, 1);
    g->addWidget(d_->lblDataFine, 0, 2);
    g->addWidget(d_->txtDataFine, 0, 3);
    g->addWidget(d_->lblOraPart, 1, 0);
    g->addWidget(d_->txtOraIn, 1, 1);
    g->addWidget(d_->lblOraFine, 1, 2);
    g->addWidget(d_->txtOraFine, 1, 3);
    g->addWidget(d_->lblCodice, 2, 0);
    g->addWidget(d_->txtCodice, 2, 1);
    g->addWidget(d_->lblCognome, 3, 0);
    g->addWidget(d_->dbcmbCognome, 3, 1);
    g->addWidget(d_->lblNome, 3, 2);
    g->addWidget(d_->dbcmbNome, 3, 3);
    g->addWidget(d_->lblTipo, 4, 0);
    auto *ht = new QHBoxLayout();
    for (QCheckBox *c : d_->chkTipo)
        ht->addWidget(c);
    ht->addStretch();
    g->addLayout(ht, 4, 1);
    g->addWidget(d_->lblCanali, 4, 2);
    auto *hc = new QHBoxLayout();
    for (QCheckBox *c : d_->chkCanali)
        hc->addWidget(c);
    hc->addStretch();
    g->addLayout(hc, 4, 3);
    g->addWidget(d_->lblTipoEv, 5, 0);
    g->addWidget(d_->cmbCanali, 5, 1);
    // Each box is named by its label, for a screen reader.
    const std::pair<QLabel *, QWidget *> coppie[] = {
        {d_->lblDataOrig, d_->txtDataOrig}, {d_->lblDataFine, d_->txtDataFine}, {d_->lblOraPart, d_->txtOraIn}, {d_->lblOraFine, d_->txtOraFine},
        {d_->lblCodice, d_->txtCodice}, {d_->lblCognome, d_->dbcmbCognome}, {d_->lblNome, d_->dbcmbNome}, {d_->lblTipoEv, d_->cmbCanali}};
    for (const auto &[etichetta, campo] : coppie)
        etichetta->setBuddy(campo);
    // The event type's list is read after the check boxes above it.
    setTabOrder(d_->chkCanali[3], d_->cmbCanali);

    const auto pulsante = [this](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setMinimumWidth(Px(2200));
        return b;
    };
    d_->cmdRicerca = pulsante("cmdRicerca", msgSearch2);
    d_->cmdStampa = pulsante("cmdStampa", msgPrint);
    d_->cmdAnteprima = pulsante("cmdAnteprima", msgPrintPreview);
    d_->cmdToExcel = pulsante("cmdToExcel", msgExportExcel);
    d_->cmdPresenze = pulsante("cmdPresenze", msgAttendance);
    d_->cmdChiudi = pulsante("cmdChiudi", msgClose);
    auto *vb = new QVBoxLayout();
    for (QPushButton *b : {d_->cmdRicerca, d_->cmdStampa, d_->cmdAnteprima, d_->cmdToExcel, d_->cmdPresenze, d_->cmdChiudi})
        vb->addWidget(b);
    vb->addStretch();

    d_->dbgrdDati = new QTableView(this);
    d_->dbgrdDati->setObjectName(QStringLiteral("dbgrdDati"));
    // The view does not take ownership of the model, which lives in Dati.
    d_->dbgrdDati->setModel(&d_->DataGrid);
    d_->dbgrdDati->setSelectionBehavior(QAbstractItemView::SelectRows);
    d_->dbgrdDati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d_->dbgrdDati->verticalHeader()->setDefaultSectionSize(Px(270));
    d_->dbgrdDati->setMinimumSize(Px(11000), Px(3600));
    d_->dbgrdDati->horizontalHeader()->setStretchLastSection(true);
    // The view sorts by a click on a header; printing and export keep the stored order.
    OrdinaDalClic(d_->dbgrdDati);
    IntestazioniIntere(d_->dbgrdDati);
    // Columns as wide as the listing's fields, and as their header in every
    // language where the grid has room.
    const QFontMetrics fm = d_->dbgrdDati->fontMetrics();
    QVector<int> larghezze;
    QVector<QStringList> intestazioni;
    for (const Colonna &col : ListinoRicercaEventi.colonne) {
        // Room for the field's width in digits plus three average characters: a field of 10 with
        // digits of 7 pixels and an average of 6 gives 70 + 18 = 88 pixels.
        larghezze << fm.horizontalAdvance(QString(col.larghezza, QLatin1Char('0'))) + fm.averageCharWidth() * 3;
        // The grid's own heading wins over the general one. A column with neither contributes a
        // single text instead of one for each language.
        const QString *chiave = col.intestazioneGriglia ? col.intestazioneGriglia : col.intestazione;
        intestazioni << (chiave ? InOgniLingua(chiave) : QStringList{col.IntestazioneGriglia()});
    }
    LarghezzePerIntestazioni(d_->dbgrdDati, larghezze, intestazioni);

    auto *alto = new QHBoxLayout();
    alto->addWidget(d_->FrameRic, 1);
    alto->addLayout(vb);
    auto *v = new QVBoxLayout(this);
    v->addLayout(alto);
    v->addWidget(d_->dbgrdDati, 1);
    setWindowTitle(msgEventSearch);
    d_->dbgrdDati->setAccessibleName(msgEvents2);

    connect(d_->dbcmbCognome, &QComboBox::currentIndexChanged, this, &frmEventi::dbcmbCognome_Change);
    connect(d_->dbcmbNome, &QComboBox::currentIndexChanged, this, &frmEventi::dbcmbNome_Change);
    connect(d_->txtCodice, &QLineEdit::textChanged, this, &frmEventi::txtCodice_Change);
    connect(d_->cmdRicerca, &QPushButton::clicked, this, &frmEventi::cmdRicerca_Click);
    connect(d_->cmdStampa, &QPushButton::clicked, this, &frmEventi::cmdStampa_Click);
    connect(d_->cmdAnteprima, &QPushButton::clicked, this, &frmEventi::cmdAnteprima_Click);
    // Not started here: cmdStampa_Click hands it to the printing function.
    d_->tmrStampa = new QTimer(this);
    d_->tmrStampa->setObjectName(QStringLiteral("tmrStampa"));
    connect(d_->cmdToExcel, &QPushButton::clicked, this, &frmEventi::cmdToExcel_Click);
    connect(d_->cmdPresenze, &QPushButton::clicked, this, &frmEventi::cmdPresenze_Click);
    connect(d_->cmdChiudi, &QPushButton::clicked, this, &frmEventi::cmdChiudi_Click);

    // Load: the registry copy, a fresh result archive, the initial values.
    if (!ApriCopiaAnagrafica())
        Messaggio(d_->dbAnaCon.UltimoErrore(), QMessageBox::NoIcon);
    if (!d_->ricerca.Azzera())
        Messaggio(d_->ricerca.UltimoErrore(), QMessageBox::NoIcon);
    // The default range is the whole of today, from the first to the last second.
    const QString oggi = DataConBarre(DataDiSistema());
    d_->txtDataOrig->setText(oggi);
    d_->txtDataFine->setText(oggi);
    d_->txtOraIn->setText(QStringLiteral("00:00:00"));
    d_->txtOraFine->setText(QStringLiteral("23:59:59"));
    for (QCheckBox *c : d_->chkTipo)
        c->setChecked(true);
    for (QCheckBox *c : d_->chkCanali)
        c->setChecked(true);
    d_->cmbCanali->setCurrentIndex(0);
}

// An attendance report may still be running and its thread uses this window and Presenze, so it is
// told to stop and waited for before either goes away. The wait lasts until the worker next
// reports progress and sees the flag, or ends by itself.
frmEventi::~frmEventi()
{
    if (d_->presenze) {
        d_->presenze->annulla = true;
        d_->presenze->filo->wait();
        delete d_->presenze->filo;
    }
}

bool frmEventi::PresenzeInCorso() const
{
    return d_->presenze != nullptr;
}

const ModelloRisultati &frmEventi::Risultati() const
{
    return d_->DataGrid;
}

bool frmEventi::RicercaAttiva() const
{
    return d_->RicercaAttiva;
}

// Speaks of the search and export progress window only, not of the attendance report's.
bool frmEventi::AvanzamentoAperto() const
{
    return d_->objRicercaPr != nullptr;
}

// Copies the registry, opens the copy and fills the two name combos from it. Any failure returns
// false before the combos are filled.
bool frmEventi::ApriCopiaAnagrafica()
{
    const QString copia = d_->ctx.Percorso(nomi::CopiaRicerca());
    QString e;
    if (!CopiaArchivio(d_->ctx.Percorso(nomi::Registro()), copia, d_->ctx.passwordArchivi, &e)) {
        // The constructor shows the error held by dbAnaCon, so a failed copy, which happens before
        // that object is opened, has to be stored there by hand.
        d_->dbAnaCon.ImpostaErrore(msgCannotCopyFile.arg(QDir::toNativeSeparators(d_->ctx.Percorso(nomi::Registro())))
                               + (e.isEmpty() ? QString() : QStringLiteral("\r\n") + e));
        return false;
    }
    if (!d_->dbAnaCon.Apri(copia, d_->ctx.passwordArchivi)
        || !d_->rsCodici.Apri(d_->dbAnaCon, sql::CodiciUtenti, Recordset::Snapshot)
        || !d_->rsElencoCognomi.Apri(d_->dbAnaCon, sql::CodiceTipoCognome, Recordset::Snapshot)
        || !d_->rsElencoNomi.Apri(d_->dbAnaCon, sql::CodiceTipoNome, Recordset::Snapshot))
        return false;
    d_->nominativi.Carica(copia, d_->ctx.passwordArchivi, &e);
    RiempiCombo(d_->dbcmbCognome, d_->rsElencoCognomi, "Cognome");
    RiempiCombo(d_->dbcmbNome, d_->rsElencoNomi, "Nome");
    return true;
}

void frmEventi::RiempiCombo(QComboBox *c, Recordset &rs, const char *campo)
{
    // Clearing and filling a combo changes its current index; without the blocker the change
    // handlers would run on a half-filled list.
    const QSignalBlocker b(c);
    c->clear();
    // The visible text is the name and the item's data is the user's code. CodiceScelto and the
    // findData calls depend on that pairing, since two users can share a name.
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        c->addItem(rs.Campo(QLatin1String(campo)), rs.Campo(QStringLiteral("Codice")));
    // Qt selects the first item added to an empty combo; -1 takes that away, so that no user is
    // chosen at the start.
    c->setCurrentIndex(-1);
}

// Shows the window as a child of the main one and places it; when no subwindow comes back there is
// nothing to place.
void frmEventi::Apri()
{
    QMdiSubWindow *sub = Mostra(0, 0);
    if (!sub)
        return;
    const QRect m = GeometriaPrincipale();
    const int barra = AltezzaBarraStato();
    // Centred across and a little above a third of the free height. With an area 1200 wide and a
    // window 800 wide, x is 200. The lower bound of 0 keeps the top left corner visible when the
    // window is larger than the area.
    sub->move(std::max(0, (m.width() - sub->width()) / 2),
              std::max(0, (m.height() - sub->height() - barra) / 3 - Px(200)));
}

// Returns the code of the selected item, or an empty string when nothing is selected.
QString frmEventi::CodiceScelto(const QComboBox *c)
{
    return c->currentIndex() < 0 ? QString() : c->currentData().toString();
}

std::pair<QString, QString> frmEventi::CercaNominativo(const QString &codice, const QString &tipo) const
{
    return d_->nominativi.CercaNominativo(codice, tipo);
}

QString frmEventi::FileRisultati() const
{
    return d_->ricerca.FileRisultati();
}

// The two name combos and the code box stay in step: a chosen surname
// empties the code and shows the same user's first name, and the other way round.
void frmEventi::dbcmbCognome_Change()
{
    // The calls below change the other combo, whose handler would otherwise come back here and
    // undo the choice just made.
    if (d_->inSincronia)
        return;
    d_->inSincronia = true;
    if (!d_->dbcmbCognome->currentText().isEmpty())
        d_->txtCodice->clear();
    if (d_->rsElencoNomi.NumeroRecord() > 0) {
        const QString codice = CodiceScelto(d_->dbcmbCognome);
        // The first name is looked up by code, not by text. A user without a first name leaves the
        // other combo unselected, and LeggiFiltri then takes the code from the surname.
        if (d_->rsElencoNomi.TrovaPrimo({{QStringLiteral("Codice"), codice}})
            && !d_->rsElencoNomi.Campo(QStringLiteral("Nome")).isEmpty())
            d_->dbcmbNome->setCurrentIndex(d_->dbcmbNome->findData(codice));
        else
            d_->dbcmbNome->setCurrentIndex(-1);
    }
    d_->inSincronia = false;
}

// The mirror of dbcmbCognome_Change. A user without a surname leaves the surname combo unselected,
// which is why LeggiFiltri falls back to this one.
void frmEventi::dbcmbNome_Change()
{
    if (d_->inSincronia)
        return;
    d_->inSincronia = true;
    if (!d_->dbcmbNome->currentText().isEmpty())
        d_->txtCodice->clear();
    if (d_->rsElencoCognomi.NumeroRecord() > 0) {
        const QString codice = CodiceScelto(d_->dbcmbNome);
        if (d_->rsElencoCognomi.TrovaPrimo({{QStringLiteral("Codice"), codice}})
            && !d_->rsElencoCognomi.Campo(QStringLiteral("Cognome")).isEmpty())
            d_->dbcmbCognome->setCurrentIndex(d_->dbcmbCognome->findData(codice));
        else
            d_->dbcmbCognome->setCurrentIndex(-1);
    }
    d_->inSincronia = false;
}

void frmEventi::txtCodice_Change()
{
    const QString t = d_->txtCodice->text();
    // An emptied box leaves the combos alone; otherwise the clear() in their handlers would cancel
    // the choice that caused it.
    if (t.isEmpty() || d_->inSincronia)
        return;
    const QString cifre = SoloCifre(t);
    // Typing "12a" puts "12" back in the box. That setText enters this method again, and the inner
    // call unselects the combos, so this one can return.
    if (cifre != t) {
        d_->txtCodice->setText(cifre);   // changes again, with nothing left to do
        return;
    }
    // A typed code and a chosen name exclude each other; the guard keeps the combo handlers from
    // clearing the code while they are unselected.
    d_->inSincronia = true;
    d_->dbcmbCognome->setCurrentIndex(-1);
    d_->dbcmbNome->setCurrentIndex(-1);
    d_->inSincronia = false;
}

// Shows the message, then puts the cursor in the wrong box with its text selected, so that typing
// replaces it. The box is null for errors that concern a group of check boxes.
void frmEventi::Errore(QLineEdit *casella, const QString &testo)
{
    Messaggio(testo, QMessageBox::Warning);
    if (casella) {
        casella->setFocus();
        casella->selectAll();
    }
}

// Checks the boxes from top to bottom and stops at the first error, so the user sees one message
// at a time.
bool frmEventi::Valida()
{
    if (!DataValida(d_->txtDataOrig->text())) {
        Errore(d_->txtDataOrig, msgIncorrectDateFormatDd);
        return false;
    }
    if (!DataValida(d_->txtDataFine->text())) {
        Errore(d_->txtDataFine, msgIncorrectDateFormatDd);
        return false;
    }
    if (!OraValida(d_->txtOraIn->text())) {
        Errore(d_->txtOraIn, msgIncorrectTimeFormatHh);
        return false;
    }
    if (!OraValida(d_->txtOraFine->text())) {
        Errore(d_->txtOraFine, msgIncorrectTimeFormatHh);
        return false;
    }
    // Dates are compared in their sortable form, because as typed "31/01/2024" would come after
    // "01/02/2024". Both have passed DataValida by now, and equal dates are accepted.
    if (DataOrdinabile(d_->txtDataOrig->text()) > DataOrdinabile(d_->txtDataFine->text())) {
        Errore(d_->txtDataOrig, msgStartingDateMustCome);
        return false;
    }
    if (!d_->chkCanali[0]->isChecked() && !d_->chkCanali[1]->isChecked() && !d_->chkCanali[2]->isChecked()
        && !d_->chkCanali[3]->isChecked()) {
        Errore(nullptr, msgChooseLeastOneChannel);
        return false;
    }
    if (!d_->chkTipo[0]->isChecked() && !d_->chkTipo[1]->isChecked()) {
        Errore(nullptr, msgChooseLeastOneType);
        return false;
    }
    return true;
}

// Turns the boxes into a filter for the search or the attendance report. On false the user has
// already been told why, and the caller must not use the filter.
bool frmEventi::LeggiFiltri(FiltriRicerca *filtri)
{
    if (!Valida())
        return false;
    FiltriRicerca &f = *filtri;
    f = {};
    // A chosen user: the surname combo's code, else (a user without
    // surname) the first-name combo's.
    QString utente = CodiceScelto(d_->dbcmbCognome);
    if (utente.isEmpty())
        utente = CodiceScelto(d_->dbcmbNome);
    // The test is on the selected index and not on the code, so a selected item with an empty code
    // is still looked up and not taken for "no user".
    if (d_->dbcmbCognome->currentIndex() >= 0 || d_->dbcmbNome->currentIndex() >= 0) {
        if (!d_->rsCodici.TrovaPrimo({{QStringLiteral("Codice"), utente}})) {
            Errore(nullptr, msgCodeNameNotData);
            return false;
        }
        f.perCodice = true;
        f.codice = utente;
    } else if (!d_->txtCodice->text().isEmpty()) {
        // A typed code is used as it stands, without the lookup that a chosen name goes through.
        f.perCodice = true;
        f.codice = d_->txtCodice->text();
    }
    f.dataOrig = d_->txtDataOrig->text();
    f.dataFine = d_->txtDataFine->text();
    f.oraIn = d_->txtOraIn->text();
    f.oraFine = d_->txtOraFine->text();
    f.tx = d_->chkTipo[0]->isChecked();
    f.dks = d_->chkTipo[1]->isChecked();
    for (int i = 0; i < 4; ++i)
        f.canali[i] = d_->chkCanali[i]->isChecked();
    f.tipoEvento = d_->cmbCanali->currentIndex();
    return true;
}

// Checks the filters, clears the old result, runs the search on a worker and loads what it wrote
// into the grid. Invalid filters leave the previous result on show.
void frmEventi::cmdRicerca_Click()
{
    // Declared first so that it is destroyed last: its destructor may close the window, and no
    // other local of this handler is alive by then.
    const Occupato occupato(this);
    FiltriRicerca f;
    if (!LeggiFiltri(&f))
        return;

    d_->DataGrid.Svuota();
    if (!d_->ricerca.Azzera()) {
        Messaggio(d_->ricerca.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    auto *pr = new frmRicercapr();
    d_->objRicercaPr = pr;
    connect(pr, &frmRicercapr::Annulla, this, &frmEventi::objRicercaPr_Annulla);
    d_->RicercaAttiva = true;
    // Clears the mark of an earlier cancelled search, which would stop this one at its first
    // progress report.
    d_->annulla = false;
    pr->Apri(this);
    bool ok = false;
    // The search runs on a worker with copies of what it needs; its
    // progress reaches the window through the event queue.
    InLavoro([this, &ok, f, nomi = d_->nominativi] {
        QString giorno;
        ok = d_->ricerca.Cerca(f, nomi, [&](const Avanzamento &a) {
            // Reports a new day at once and otherwise one value in 256 (0, 256, 512 and so on), so
            // that a long search does not flood the window's event queue.
            if (a.giorno != giorno || (a.valore & 255) == 0) {
                const bool nuovo = a.giorno != giorno;
                giorno = a.giorno;
                const QString testo = msgDay + a.giorno;
                // Widgets may be touched on the window's thread only, so the update is queued
                // there with copies of its values. The progress window can be gone by the time it
                // runs, hence the test inside.
                QMetaObject::invokeMethod(this, [this, nuovo, testo, a] {
                    if (!d_->objRicercaPr)
                        return;
                    if (nuovo)
                        d_->objRicercaPr->ImpostaTesto(testo);
                    d_->objRicercaPr->ImpostaMassimo(a.massimo);
                    d_->objRicercaPr->ImpostaValore(a.valore);
                }, Qt::QueuedConnection);
            }
            // This return value is how a cancel or a close reaches the running search.
            return !d_->annulla;
        });
    });
    d_->RicercaAttiva = false;
    // Done whatever the outcome of the search, so the grid shows what the result file holds even
    // after an error.
    d_->DataGrid.Carica(d_->ricerca.FileRisultati(), d_->ctx.passwordArchivi);
    if (d_->objRicercaPr)
        d_->objRicercaPr->Chiudi();
    // The window is about to close: no messages, and the destructor of Occupato does the rest.
    if (d_->chiudiDopo)
        return;
    if (!ok) {
        Messaggio(d_->ricerca.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    if (!d_->ricerca.GiorniIlleggibili().isEmpty())
        Messaggio(GiorniIlleggibili(d_->ricerca.GiorniIlleggibili()), QMessageBox::Warning);
    if (d_->DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsFound, QMessageBox::Information);
    else
        d_->dbgrdDati->setCurrentIndex(d_->DataGrid.index(0, 0));
}

// Only raises the flag. The search ends later, when its next progress report returns false, and
// cmdRicerca_Click then goes on as usual.
void frmEventi::objRicercaPr_Annulla()
{
    d_->RicercaAttiva = false;
    d_->annulla = true;
}

// Runs the job on a new thread and returns only when it has ended, so a job may capture the
// caller's locals by reference.
void frmEventi::InLavoro(const std::function<void()> &lavoro)
{
    // The window waits for the worker in an event loop of its own, as a
    // modal dialog does: input, timers and reception go on meanwhile.
    QThread *filo = QThread::create(lavoro);
    QEventLoop attesa;
    // Connected before the start and queued: even a job that ends before exec() begins leaves its
    // quit waiting in the queue, and the loop cannot hang.
    connect(filo, &QThread::finished, &attesa, &QEventLoop::quit, Qt::QueuedConnection);
    filo->start();
    attesa.exec();
    // The finished signal comes from the thread while it is still winding up; deleting the object
    // before it has really ended would be an error.
    filo->wait();
    delete filo;
    // What the worker queued before it ended is shown before the result.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Builds the text rows for printing and preview in the model's order, whatever sorting the grid
// shows.
QVector<QStringList> frmEventi::RigheDaStampare() const
{
    QVector<QStringList> righe;
    righe.reserve(d_->DataGrid.rowCount());
    for (int i = 0; i < d_->DataGrid.rowCount(); ++i)
        righe << ValoriRiga(ListinoRicercaEventi, d_->DataGrid.Riga(i));
    return righe;
}

// The printer is checked before the rows, so without one that message comes first even when the
// grid is empty.
void frmEventi::cmdStampa_Click()
{
    if (Amb().IndiceStampante() == -1)
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
    else if (d_->DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        StampaListinoSuStampante(this, *d_->tmrStampa, Amb().StampanteCorrente(), ListinoRicercaEventi, RigheDaStampare());
}

void frmEventi::cmdAnteprima_Click()
{
    if (d_->DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        AnteprimaListino(this, Amb().StampanteCorrente(), ListinoRicercaEventi, RigheDaStampare());
}

// Asks for a file name and returns it with an extension, or an empty string when the user cancels,
// in which case *scelto is left unchanged. The two lists go in pairs: extension i belongs to
// filter i.
QString frmEventi::ChiediFile(const QStringList &filtri, const QStringList &estensioni, int *scelto)
{
    QString filtro = filtri.value(0);
    QString percorso = NomeDaSalvare(this, QString(), QString(), filtri.join(QStringLiteral(";;")), &filtro, false);
    if (percorso.isEmpty())
        return {};
    *scelto = std::max<int>(0, int(filtri.indexOf(filtro)));
    // The name's extension chooses the format; a name without a known one
    // is given the extension of the chosen filter.
    if (!estensioni.contains(QFileInfo(percorso).suffix().toLower())) {
        // With the xlsx filter, "report" and "report." both become "report.xlsx", and "report.txt"
        // becomes "report.txt.xlsx". A name that ends in any listed extension is kept, even when
        // another filter was chosen.
        if (!percorso.endsWith(QLatin1Char('.')))
            percorso += QLatin1Char('.');
        percorso += estensioni.value(*scelto);
    }
    return percorso;
}

// Asks only when the file exists. It works on the final path, since ChiediFile may have added an
// extension to the name given in the dialog.
bool frmEventi::ConfermaSovrascrittura(const QString &percorso)
{
    return !EsisteFile(percorso)
        || Messaggio(msgFile2 + QFileInfo(percorso).fileName() + msgAlreadyExistsOverwrite, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// Exports the result to xls, xlsx or csv. The writer reads the result file rather than the grid,
// and the grid supplies only the row count.
void frmEventi::cmdToExcel_Click()
{
    const Occupato occupato(this);
    if (d_->DataGrid.rowCount() == 0) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return;
    }
    int filtro = 0;
    QString percorso = ChiediFile({msgMicrosoftExcelWorkingFolder, msgExcelWorkbookXlsx, msgTextSemicolonCsv},
                                  {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}, &filtro);
    if (percorso.isEmpty())
        return;
    // The filter's index gives the format to fall back on: 0 is xls, 1 is xlsx and 2 is csv, in
    // the order of the lists above.
    const FormatoFoglio formato = FormatoOScelto(
        percorso, filtro == 1 ? FormatoFoglio::Xlsx : filtro == 2 ? FormatoFoglio::Csv : FormatoFoglio::Xls);
    auto scrittore = CreaScrittore(formato);
    // A maximum of 0 means no limit. The test comes before the overwrite question, so the user is
    // not asked about a file that will not be written.
    if (scrittore->RigheMassime() > 0 && d_->DataGrid.rowCount() > scrittore->RigheMassime()) {
        Messaggio(msgTooManyEventsXls.arg(d_->DataGrid.rowCount()), QMessageBox::Warning);
        return;
    }
    // The export replaces the old file only once it is complete.
    if (EsisteFile(percorso) && !ConfermaSovrascrittura(percorso))
        return;
    auto *pr = new frmRicercapr();
    d_->objRicercaPr = pr;
    pr->ImpostaTitolo(msgExporting);
    // An export cannot be cancelled: its callback returns nothing that could stop it.
    pr->MostraAnnulla(false);
    pr->ImpostaTesto(msgRecord + QStringLiteral(":"));
    pr->Apri(this);
    pr->ImpostaMassimo(d_->DataGrid.rowCount());
    QString errore;
    // Starts as an error, so that success is reported only when the export itself says so.
    EsitoEsportazione esito = EsitoEsportazione::Errore;
    // The captures by reference hold because InLavoro does not return before the worker has ended.
    InLavoro([&, risultati = d_->ricerca.FileRisultati(), password = d_->ctx.passwordArchivi] {
        esito = EsportaRisultati(
            risultati, password, *scrittore, percorso, NomeFoglioEsportazione(), IntestazioniEsportazione(),
            [this](qint64 scritte, qint64 totale) {
                // Lets through one count in 256 and the last one: of 300 rows, 256 and 300 are
                // shown.
                if ((scritte & 255) != 0 && scritte < totale)
                    return;
                QMetaObject::invokeMethod(this, [this, scritte, totale] {
                    if (!d_->objRicercaPr)
                        return;
                    d_->objRicercaPr->ImpostaValore(int(scritte));
                    if (scritte < totale)
                        d_->objRicercaPr->ImpostaTesto(msgRecord + QStringLiteral(": ") + QString::number(scritte));
                }, Qt::QueuedConnection);
            },
            &errore);
    });
    if (d_->objRicercaPr)
        d_->objRicercaPr->Chiudi();
    if (d_->chiudiDopo)
        return;
    if (esito == EsitoEsportazione::TroppeRighe)
        Messaggio(msgTooManyEventsXls.arg(d_->DataGrid.rowCount()), QMessageBox::Warning);
    else if (esito == EsitoEsportazione::Errore)
        Messaggio(errore, QMessageBox::NoIcon);
    else
        ConfermaFileScritto(percorso, this);
}

// Starts the attendance report and returns while it runs, so it sets the busy flag by hand instead
// of using Occupato; PresenzeFinite clears it. The events come from the filters and the archives,
// not from the grid, so no search is needed first.
void frmEventi::cmdPresenze_Click()
{
    if (d_->occupato)
        return;
    FiltriRicerca f;
    if (!LeggiFiltri(&f))
        return;
    int filtro = 0;
    const QString percorso = ChiediFile(
        {msgExcelWorkbookXlsx, msgAttendanceCsvDay, msgAttendanceCsvMonth, msgPdfFiles},
        {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("csv"), QStringLiteral("pdf")}, &filtro);
    if (percorso.isEmpty() || !ConfermaSovrascrittura(percorso))
        return;
    const QString estensione = QFileInfo(percorso).suffix().toLower();
    const bool pdf = estensione == QLatin1String("pdf");
    const bool csv = estensione == QLatin1String("csv");
    // A csv file holds one sheet: the months when the third filter was chosen, otherwise the days.
    // This also covers a .csv name typed under another filter. The other formats get all sheets.
    const int fogli = csv ? (filtro == 2 ? FoglioMesi : FoglioGiorni) : TuttiIFogli;
    const QChar decimale = Amb().Lingua() == LinguaInglese ? QLatin1Char('.') : QLatin1Char(',');
    // Shared so that the worker's copy keeps the writer alive after this method has returned.
    std::shared_ptr<FilePresenze> file(pdf ? CreaPdfPresenze(decimale)
                                           : CreaFilePresenze(csv ? FormatoFoglio::Csv : FormatoFoglio::Xlsx, decimale));

    d_->occupato = true;
    d_->presenze = std::make_unique<Presenze>();
    // The lambdas below hold this plain pointer; the object stays in d_->presenze until the thread
    // has finished.
    Presenze *lavoro = d_->presenze.get();
    lavoro->percorso = percorso;
    auto *pr = new frmRicercapr();
    lavoro->avanzamento = pr;
    pr->ImpostaTitolo(msgAttendanceReport);
    pr->ImpostaTesto(msgDay + f.dataOrig);
    // From 01/03 to 03/03 daysTo gives 2, and adding 2 makes 4 steps: three days and the one
    // before.
    const int giorni = int(QDate::fromString(f.dataOrig, QStringLiteral("dd/MM/yyyy"))
                               .daysTo(QDate::fromString(f.dataFine, QStringLiteral("dd/MM/yyyy"))))
        + 2;   // the day before is read too
    pr->ImpostaMassimo(giorni);
    connect(pr, &frmRicercapr::Annulla, this, [lavoro] { lavoro->annulla = true; });
    pr->Apri(this);

    // The worker reads copies; what it tells the window goes through the
    // window's event queue.
    lavoro->filo = QThread::create([this, lavoro, f, file, percorso, fogli, nomi = d_->nominativi, ctx = d_->ctx]() mutable {
        CalcoloPresenze calcolo(ctx);
        QString giorno;
        int fatti = 0;
        // When the file cannot be started the calculation is skipped, and the error is then taken
        // from the file.
        lavoro->ok = file->Inizia(percorso, fogli)
            && calcolo.Calcola(f, nomi, *file, [&](const Avanzamento &av) {
                   // The bar moves one step for each new day; further reports within the same day
                   // only check for a cancel.
                   if (av.giorno != giorno) {
                       giorno = av.giorno;
                       // The day before the first is read too; it is not shown.
                       const QString testo = msgDay
                           + (DataOrdinabile(av.giorno) < DataOrdinabile(f.dataOrig) ? f.dataOrig : av.giorno);
                       const int valore = ++fatti;
                       QMetaObject::invokeMethod(this, [lavoro, testo, valore] {
                           if (!lavoro->avanzamento)
                               return;
                           lavoro->avanzamento->ImpostaTesto(testo);
                           lavoro->avanzamento->ImpostaValore(valore);
                       }, Qt::QueuedConnection);
                   }
                   return !lavoro->annulla;
               });
        lavoro->annullata = calcolo.Annullata();
        // The file is completed only after a full run; after an error or a cancel it stays
        // unfinished and is dropped below.
        if (lavoro->ok && !lavoro->annullata)
            lavoro->ok = file->Termina();
        // The calculation's error comes first; the file's is used when the calculation has none.
        if (!lavoro->ok)
            lavoro->errore = calcolo.UltimoErrore().isEmpty() ? file->UltimoErrore() : calcolo.UltimoErrore();
        lavoro->illeggibili = calcolo.GiorniIlleggibili();
        lavoro->righe = calcolo.RigheGiorno();
        file.reset();   // an unfinished file is removed here, on this thread
    });
    // Queued to the same window as the progress calls, which were posted earlier and so are
    // delivered first. They can therefore still use the Presenze object that PresenzeFinite
    // destroys.
    connect(lavoro->filo, &QThread::finished, this, &frmEventi::PresenzeFinite, Qt::QueuedConnection);
    lavoro->filo->start();
}

// Ends the attendance report on the window's thread: joins the worker, frees the window for other
// jobs and tells the result.
void frmEventi::PresenzeFinite()
{
    // Taking the object out makes PresenzeInCorso false from here on, and keeps the window's
    // destructor from waiting for the same thread again.
    std::unique_ptr<Presenze> lavoro = std::move(d_->presenze);
    lavoro->filo->wait();
    delete lavoro->filo;
    d_->occupato = false;
    if (lavoro->avanzamento)
        lavoro->avanzamento->Chiudi();
    if (d_->chiudiDopo) {
        ChiudiFinestra();
        return;
    }
    // A cancel was the user's own choice and gets no message.
    if (lavoro->annullata)
        return;
    // One message at most, the most serious first: an error, then the skipped days, then an empty
    // report, and only then the confirmation of the written file.
    if (!lavoro->ok)
        Messaggio(lavoro->errore, QMessageBox::NoIcon);
    else if (!lavoro->illeggibili.isEmpty())
        Messaggio(GiorniIlleggibili(lavoro->illeggibili), QMessageBox::Warning);
    else if (lavoro->righe == 0)
        Messaggio(msgNoEventsFound, QMessageBox::Information);
    else
        ConfermaFileScritto(lavoro->percorso, this);
}

void frmEventi::cmdChiudi_Click()
{
    ChiudiFinestra();
}

// Either puts the close off until the running job ends, or releases the archives and deletes the
// temporary files.
void frmEventi::closeEvent(QCloseEvent *e)
{
    if (d_->occupato) {
        // A close while searching or exporting (the program ending) stops the
        // search; the window closes when the job has returned.
        d_->RicercaAttiva = false;
        d_->annulla = true;
        // The attendance report has a cancel flag of its own; d_->annulla stops only a search.
        if (d_->presenze)
            d_->presenze->annulla = true;
        d_->chiudiDopo = true;
        e->ignore();
        return;
    }
    // The order matters: the recordsets close before the archive they read, and the archive before
    // its file is deleted.
    d_->DataGrid.Svuota();
    d_->rsCodici.Chiudi();
    d_->rsElencoCognomi.Chiudi();
    d_->rsElencoNomi.Chiudi();
    d_->dbAnaCon.Chiudi();
    EliminaFile(d_->ctx.Percorso(nomi::CopiaRicerca()));
    EliminaFile(d_->ricerca.FileRisultati());
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
