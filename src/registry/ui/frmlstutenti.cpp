/*
 * Runs the user list window: a grid and two search boxes over a working copy of the registry,
 * which reaches the registry on save and is given up on cancel. After an edit, the list changes
 * first, then the model is reloaded, the search boxes are refilled and the current row is shown
 * again. Opening must succeed before a short timer starts the load, and the grid gets its model
 * only when that load ends. Long runs use one worker thread that posts its results back to the
 * window, while shared flags mark a run as going on or ask it to stop.
 */
#include "registry/ui/frmlstutenti.h"
#include "ui/dialoghi.h"
#include "ui/griglie.h"
#include "archive/file.h"
#include "ui/frmricercapr.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "registry/listini.h"
#include "print/stampa.h"
#include "ui/stampa_ui.h"
#include "registry/importazione.h"
#include "registry/troncato.h"
#include "registry/ui/frmaddcod.h"
#include "registry/ui/frminscodice.h"
#include "registry/ui/frmrepdoppioni.h"
#include "registry/ui/grigliautenti.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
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
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace ztr {

namespace {

// Refills a search box from rows already in the wanted order. Each item shows a surname or a name
// but carries the user's code, so two users with the same surname remain distinct choices.
void Riempi(QComboBox *c, const QVector<RigaUtente> &righe, bool cognomi)
{
    // Clearing and filling move the current index. Without the blocker each refill would start a
    // search and move the grid's row.
    const QSignalBlocker b(c);
    c->clear();
    for (const RigaUtente &r : righe)
        c->addItem(cognomi ? r.Cognome : r.Nome, r.Codice);
    // Qt selects the first item added to an empty combo box. Going back to -1 leaves the box blank
    // until the operator chooses.
    c->setCurrentIndex(-1);
}

// Selects the first item bound to the code; false when there is none.
bool ScegliCodice(QComboBox *c, const QString &codice)
{
    // Setting one box from the other must stay silent, or the two change handlers would call each
    // other.
    const QSignalBlocker b(c);
    const int i = c->findData(codice);
    c->setCurrentIndex(i);
    return i >= 0;
}

} // namespace

// The window's private state. Except for the stop flag, the fields here are written by the
// window's own thread; the worker reaches the list through this structure, so it must outlive the
// worker.
struct frmLstUtenti::Dati {
    QGroupBox *FrameRicerca = nullptr;
    QLabel *lblCognome = nullptr, *lblNome = nullptr, *lblMessage = nullptr;
    QComboBox *dbcmbCognome = nullptr, *dbcmbNome = nullptr;
    GrigliaUtenti *dbgrdDati = nullptr;
    QPushButton *cmdSalva = nullptr, *cmdChiudi = nullptr, *cmdNuovo = nullptr,
                *cmdModifica = nullptr, *cmdElimina = nullptr, *cmdStampa = nullptr,
                *cmdPrecod = nullptr, *cmdRicTx = nullptr, *cmdDoppioni = nullptr,
                *cmdAnteprima = nullptr, *cmdImporta = nullptr, *cmdEsporta = nullptr;
    QTimer tmrLoad, tmrRicOn, tmrStampa;
    // Counts the waits of one recognition, starting from 1 at the press of the button.
    int16_t TentativiRic = 0;

    // These pointers turn null by themselves when the child window is destroyed, so a test on them
    // is enough before use.
    QPointer<frmInsCodice> objInsCodice;
    QPointer<frmAddCod> objAddCod;
    QPointer<frmRepDoppioni> objRepDoppioni;

    Collegamento *link = nullptr;
    std::unique_ptr<ListaUtenti> lista;
    ModelloUtenti *modello = nullptr;
    OrdineVista *vista = nullptr;   // the grid's order over modello
    QString tipoModifica;   // type of the row chosen for MODIFICA
    // Set before the window closes itself, so that closeEvent lets the close through without
    // asking about changes again.
    bool chiusuraPropria = false;
    // While this is set, closeEvent refuses to close and only raises the stop flag.
    bool occupata = false;   // a long run over the working copy is going on
    bool esitoDato = false;  // Chiudi has been raised
    // One thread object serves both runs. It stays joinable until the handler of the run's end
    // joins it, and Importa takes that as the sign that a run is still open.
    std::thread lavoro;   // the load's refresh or an import
    // Written by the window and read by the worker, hence atomic. It must be put back to false
    // before each new run, since a refused close may have left it true.
    std::atomic<bool> ferma{false};
};

frmLstUtenti::frmLstUtenti(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmLstUtenti"));
    d_->link = &ambiente.Link();
    d_->lista = std::make_unique<ListaUtenti>(ambiente.ContestoArchivi(), ambiente.Protocollo());
    auto *v = new QVBoxLayout(this);

    d_->FrameRicerca = new QGroupBox(msgSearch, this);
    d_->FrameRicerca->setObjectName(QStringLiteral("FrameRicerca"));
    auto *r = new QHBoxLayout(d_->FrameRicerca);
    // Creates one label and box pair and stores the pointers through the reference parameters, so
    // the fields of Dati are valid as soon as the call returns.
    auto combo = [&](QLabel *&l, const char *nl, const QString &t, QComboBox *&c, const char *nc) {
        l = new QLabel(t, d_->FrameRicerca);
        l->setObjectName(QString::fromLatin1(nl));
        c = new QComboBox(d_->FrameRicerca);
        c->setObjectName(QString::fromLatin1(nc));
        l->setBuddy(c);
        c->setMinimumWidth(Px(2800));
        c->setMaxVisibleItems(15);
        r->addWidget(l);
        r->addWidget(c);
    };
    combo(d_->lblCognome, "lblCognome", msgSurname, d_->dbcmbCognome, "dbcmbCognome");
    r->addSpacing(Px(400));
    combo(d_->lblNome, "lblNome", msgName, d_->dbcmbNome, "dbcmbNome");
    r->addStretch();
    v->addWidget(d_->FrameRicerca);

    d_->dbgrdDati = new GrigliaUtenti(this);
    d_->dbgrdDati->setMinimumSize(Px(11200), Px(5200));
    v->addWidget(d_->dbgrdDati);

    d_->lblMessage = new QLabel(this);
    d_->lblMessage->setObjectName(QStringLiteral("lblMessage"));
    d_->lblMessage->setStyleSheet(QStringLiteral("color: red"));
    d_->lblMessage->hide();

    auto pulsante = [&](QPushButton *&b, const char *nome, const QString &testo) {
        b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumWidth(Px(1500));
        b->setAutoDefault(false);
    };
    pulsante(d_->cmdSalva, "cmdSalva", msgSave);
    pulsante(d_->cmdChiudi, "cmdChiudi", msgCancel);
    pulsante(d_->cmdNuovo, "cmdNuovo", msgNew);
    pulsante(d_->cmdModifica, "cmdModifica", msgModify);
    pulsante(d_->cmdElimina, "cmdElimina", msgDelete);
    pulsante(d_->cmdStampa, "cmdStampa", msgPrint);
    pulsante(d_->cmdAnteprima, "cmdAnteprima", msgPrintPreview);
    pulsante(d_->cmdPrecod, "cmdPrecod", msgNewPrecoded);
    pulsante(d_->cmdRicTx, "cmdRicTx", msgTxRecognition);
    pulsante(d_->cmdDoppioni, "cmdDoppioni", msgDoubles);
    pulsante(d_->cmdImporta, "cmdImporta", msgImportCsv);
    pulsante(d_->cmdEsporta, "cmdEsporta", msgExportCsv);
    auto *b1 = new QHBoxLayout();
    for (QPushButton *b : {d_->cmdNuovo, d_->cmdModifica, d_->cmdElimina, d_->cmdPrecod, d_->cmdRicTx})
        b1->addWidget(b);
    auto *b2 = new QHBoxLayout();
    for (QPushButton *b : {d_->cmdDoppioni, d_->cmdStampa, d_->cmdAnteprima, d_->cmdImporta, d_->cmdEsporta})
        b2->addWidget(b);
    b2->addStretch();
    for (QPushButton *b : {d_->cmdSalva, d_->cmdChiudi})
        b2->addWidget(b);
    v->addLayout(b1);
    v->addLayout(b2);
    setWindowTitle(msgUserList2);
    QWidget *griglia = findChild<QWidget *>(QStringLiteral("dbgrdDati"));
    griglia->setAccessibleName(msgUserList2);
    // Tab order as the rows of buttons read, after the grid.
    QWidget *ordine[] = {griglia, d_->cmdNuovo, d_->cmdModifica, d_->cmdElimina, d_->cmdPrecod, d_->cmdRicTx, d_->cmdDoppioni,
                         d_->cmdStampa, d_->cmdAnteprima, d_->cmdImporta, d_->cmdEsporta, d_->cmdSalva, d_->cmdChiudi};
    // Tab order is set pair by pair: the 13 widgets of the array need 12 calls, each linking a
    // widget to the one before it.
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(d_->dbcmbCognome, &QComboBox::currentIndexChanged, this, &frmLstUtenti::dbcmbCognome_Change);
    connect(d_->dbcmbNome, &QComboBox::currentIndexChanged, this, &frmLstUtenti::dbcmbNome_Change);
    connect(d_->cmdSalva, &QPushButton::clicked, this, &frmLstUtenti::cmdSalva_Click);
    connect(d_->cmdChiudi, &QPushButton::clicked, this, &frmLstUtenti::cmdChiudi_Click);
    connect(d_->cmdNuovo, &QPushButton::clicked, this, &frmLstUtenti::cmdNuovo_Click);
    connect(d_->cmdModifica, &QPushButton::clicked, this, &frmLstUtenti::cmdModifica_Click);
    connect(d_->cmdElimina, &QPushButton::clicked, this, &frmLstUtenti::cmdElimina_Click);
    connect(d_->cmdStampa, &QPushButton::clicked, this, &frmLstUtenti::cmdStampa_Click);
    connect(d_->cmdAnteprima, &QPushButton::clicked, this, &frmLstUtenti::cmdAnteprima_Click);
    connect(d_->cmdPrecod, &QPushButton::clicked, this, &frmLstUtenti::cmdPrecod_Click);
    connect(d_->cmdRicTx, &QPushButton::clicked, this, &frmLstUtenti::cmdRicTx_Click);
    connect(d_->cmdDoppioni, &QPushButton::clicked, this, &frmLstUtenti::cmdDoppioni_Click);
    connect(d_->cmdImporta, &QPushButton::clicked, this, &frmLstUtenti::cmdImporta_Click);
    connect(d_->cmdEsporta, &QPushButton::clicked, this, &frmLstUtenti::cmdEsporta_Click);
    // All three timers fire once per start. A repeating wait, as in the recognition, has to start
    // its timer again.
    d_->tmrLoad.setSingleShot(true);
    d_->tmrRicOn.setSingleShot(true);
    d_->tmrStampa.setSingleShot(true);
    connect(&d_->tmrLoad, &QTimer::timeout, this, &frmLstUtenti::tmrLoad_Timer);
    connect(&d_->tmrRicOn, &QTimer::timeout, this, &frmLstUtenti::tmrRicOn_Timer);
    // During the recognition a received code is taken at once.
    if (d_->link)
        connect(d_->link, &Collegamento::CodiceRicevuto, this, &frmLstUtenti::Link_CodiceRicevuto);

    d_->modello = new ModelloUtenti(*d_->lista, this);
    // Raised by the model with an error text, empty on success. The search boxes are refilled in
    // both cases, because an edited surname or name would otherwise remain there in its old form.
    connect(d_->modello, &ModelloUtenti::Scritta, this, [this](const QString &errore) {
        if (!errore.isEmpty())
            Messaggio(errore, QMessageBox::NoIcon, QMessageBox::Ok, this);
        RiempiCombo();
    });
    connect(d_->dbgrdDati, &GrigliaUtenti::CellaCambiata, this, &frmLstUtenti::dbgrdDati_Change);
}

frmLstUtenti::~frmLstUtenti()
{
    // A run still going is stopped; nothing it did is put in place.
    d_->ferma = true;
    // Destroying a thread that is still joinable ends the program, so the join is required. It
    // also comes before the QObject part of the window goes away, so the worker never posts to a
    // dead object; calls still queued for the window are dropped by Qt.
    if (d_->lavoro.joinable())
        d_->lavoro.join();
}

ListaUtenti &frmLstUtenti::Lista()
{
    return *d_->lista;
}

bool frmLstUtenti::RiconoscimentoInAttesa() const
{
    // The timer runs for the whole wait, restarted at each tick, so its state is the only record
    // of a recognition under way.
    return d_->tmrRicOn.isActive();
}

bool frmLstUtenti::Apri()
{
    // The window is shown before the list is opened, so an error box has a window behind it. On
    // failure the result 2 is raised before the close, and the caller also gets false.
    Mostra(0, 0, FissaImmobile);
    if (!d_->lista->Apri()) {
        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon);
        Esito(2);
        d_->chiusuraPropria = true;
        ChiudiFinestra();
        return false;
    }
    // The load starts from the event loop, after this method has returned, so the caller has its
    // answer before any long work begins.
    d_->tmrLoad.start(100);
    // Recognition waits for a code from the interface, so a state other than 0 leaves it disabled.
    // The handlers that enable the button again run only after a press, which a disabled button
    // cannot give.
    if (Amb().StatoInterfaccia() != 0)
        d_->cmdRicTx->setEnabled(false);
    RiempiCombo();
    return true;
}

void frmLstUtenti::Abilita(bool abilita)
{
    // Inside the main window the whole subwindow is disabled, frame included. The plain widget is
    // used when there is no subwindow. Each call with false needs a later one with true, made by
    // the child window's Chiudi handler.
    if (QMdiSubWindow *s = Sotto())
        s->setEnabled(abilita);
    else
        setEnabled(abilita);
}

bool frmLstUtenti::Vuota()
{
    // Guards the commands that need at least one user: true means the operator has already been
    // told and the command must stop.
    if (!d_->lista->Vuota())
        return false;
    Messaggio(msgNoRegisteredUsers, QMessageBox::Information, QMessageBox::Ok, this);
    return true;
}

frmRicercapr *frmLstUtenti::Avanzamento(const QString &titolo, int massimo)
{
    // The search progress window as a plain one: no day, no cancel.
    auto *pr = new frmRicercapr();
    pr->ImpostaTitolo(titolo);
    pr->MostraTesto(false);
    pr->MostraAnnulla(false);
    pr->ImpostaMassimo(massimo);
    pr->ImpostaValore(0);
    pr->Apri(this);
    // Called on the window's own thread by runs that block it, so the progress window has to be
    // drawn by hand; the event loop would not get to it before the run ends.
    pr->Aggiorna(true);
    return pr;
}

void frmLstUtenti::RiempiCombo()
{
    // The boxes are filled from two separate orderings, so the same index in the two boxes
    // generally means different users. They are matched by code, not by position.
    Riempi(d_->dbcmbCognome, d_->lista->PerCognome(), true);
    Riempi(d_->dbcmbNome, d_->lista->PerNome(), false);
}

void frmLstUtenti::MostraCorrente(int colonna)
{
    // The list's position is a row of the model, in code order. A negative one means no current
    // user, and vista is null until the load has ended; in both cases there is nothing to show.
    const int riga = d_->lista->Posizione();
    if (riga < 0 || !d_->vista)
        return;
    // A negative column keeps the one in use. With no current cell Qt reports -1, which is raised
    // to 0.
    if (colonna < 0)
        colonna = std::max(0, d_->dbgrdDati->currentIndex().column());
    // With the grid sorted by surname, model row 5 may be shown as view row 0, so the index has to
    // be mapped before it is selected.
    const QModelIndex i = d_->vista->mapFromSource(d_->modello->index(riga, colonna));
    d_->dbgrdDati->setCurrentIndex(i);
    d_->dbgrdDati->scrollTo(i);
}

// ------------------------------------------------------------------ load

void frmLstUtenti::tmrLoad_Timer()
{
    d_->tmrLoad.stop();
    // Connects the grid to the model. The worker's closure carries a copy of this function, but it
    // is run by the window's thread, as widgets require.
    const auto griglia = [this] {
        // The view may be sorted by a click on a header; the list keeps code order.
        d_->vista = new OrdineVista(this);
        d_->vista->setSourceModel(d_->modello);
        d_->dbgrdDati->setModel(d_->vista);
        OrdinaDalClic(d_->dbgrdDati);
        IntestazioniIntere(d_->dbgrdDati);
        // One width for each column: code, type, surname, name, additional information, truncated
        // code. The header texts below must keep the same order. Column 2, the surname, is also
        // the one chosen for a new user.
        QVector<int> larghezze = {1300, 700, 2300, 2300, 2600, 1500};
        for (int &l : larghezze)
            l = Px(l);
        QVector<QStringList> testi;
        for (const QString *t : {&msgCode2, &msgType, &msgUserSurname, &msgUserFirstName,
                                 &msgAdditionalInformation, &msgTruncatedCode})
            testi << InOgniLingua(t);
        LarghezzePerIntestazioni(d_->dbgrdDati, larghezze, testi);
        // The grid gets a new selection model with setModel, so this connection must come after
        // it. From here on a move in the grid moves the list's current row too, and commands such
        // as delete act on the list's row. The view row is mapped back to the model first.
        connect(d_->dbgrdDati->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &i, const QModelIndex &) {
                    d_->lblMessage->clear();
                    if (i.isValid())
                        d_->lista->VaiA(d_->vista->mapToSource(i).row());
                });
        MostraCorrente(0);
    };
    if (!d_->lista->Vuota()) {
        // The refresh runs on a thread of its own with the list, which
        // nothing here touches meanwhile: the progress window holds the list
        // window disabled. CANCEL, or a close, closes the list unchanged.
        auto *pr = new frmRicercapr();
        pr->ImpostaTitolo(msgLoadUsers);
        pr->MostraTesto(false);
        pr->ImpostaMassimo(d_->lista->Righe());
        pr->ImpostaValore(0);
        pr->Apri(this);
        connect(pr, &frmRicercapr::Annulla, this, [this] { d_->ferma = true; });
        // Set before the thread starts, so that a close arriving at the very beginning is already
        // turned away.
        d_->occupata = true;
        d_->ferma = false;
        d_->lavoro = std::thread([this, griglia, pr = QPointer<frmRicercapr>(pr)] {
            QElapsedTimer ultimo;
            ultimo.start();
            const bool ok = d_->lista->AggiornaTroncati([&](int fatti, int totale) {
                // Progress is passed on at most about every 50 ms, to avoid flooding the event
                // queue. The last step always passes: with 1000 users, step 400 coming 10 ms after
                // the previous update is dropped, while step 1000 is shown at once.
                if (ultimo.elapsed() < 50 && fatti < totale)
                    return;
                ultimo.start();
                // The worker may not touch a widget, so the value travels as a queued call. The
                // pointer is tested when the call runs, since the progress window may be gone by
                // then.
                QMetaObject::invokeMethod(this, [pr, fatti] {
                    if (pr)
                        pr->ImpostaValore(fatti);
                }, Qt::QueuedConnection);
            }, &d_->ferma);
            // Posted as the last act of the worker, after all its progress updates, which are
            // therefore handled first.
            QMetaObject::invokeMethod(this, [this, griglia, ok, pr] {
                // The worker has nothing left to do, so the wait is short. The join frees the
                // thread object for an import: assigning to one that is still joinable would end
                // the program.
                d_->lavoro.join();
                d_->occupata = false;
                if (pr)
                    pr->Chiudi();
                // A failure with the stop flag raised is a cancel: the working copy is given up
                // and the window closes with 2. When the refresh reports success the list opens,
                // even if the flag was raised meanwhile.
                if (!ok && d_->ferma) {
                    if (!d_->lista->Annulla())
                        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
                    Chiusura(2);
                    return;
                }
                // A failure that nobody asked for is shown, but the list still opens with what it
                // holds.
                if (!ok)
                    Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
                if (!ProtocolloConRegola(d_->lista->Protocollo()))
                    d_->cmdDoppioni->setEnabled(false);
                RiempiCombo();
                griglia();
            }, Qt::QueuedConnection);
        });
        return;
    }
    griglia();
}

// ---------------------------------------------------------------- search

void frmLstUtenti::CercaDaCombo(QComboBox *scelto, QComboBox *altro, bool perCognome)
{
    // An empty text covers both a box with no choice and a user whose surname or name is blank.
    if (d_->lista->Vuota() || scelto->currentText().isEmpty())
        return;
    const QString codice = scelto->currentData().toString();
    const QString testoAltro = perCognome ? d_->lista->NomeDi(codice) : d_->lista->CognomeDi(codice);
    // The other box follows the same code. A user chosen by surname who has no name leaves the
    // name box empty, rather than showing the name of the user found before.
    if (testoAltro.isEmpty() || !ScegliCodice(altro, codice)) {
        const QSignalBlocker b(altro);
        altro->setCurrentIndex(-1);
    }
    if (d_->lista->Trova(codice))
        MostraCorrente();
}

void frmLstUtenti::dbcmbCognome_Change()
{
    CercaDaCombo(d_->dbcmbCognome, d_->dbcmbNome, true);
}

void frmLstUtenti::dbcmbNome_Change()
{
    CercaDaCombo(d_->dbcmbNome, d_->dbcmbCognome, false);
}

// -------------------------------------------------------------- editing

void frmLstUtenti::dbgrdDati_Change(QLineEdit *cella)
{
    d_->lblMessage->clear();
    // Set while the cell is still being typed in, so that cancelling or closing asks about the
    // change even before the edit is written.
    d_->lista->Modificato = true;
    // The text is cut on the right as it is typed, so no more than LunghezzaCampo characters stay
    // in the cell.
    if (cella->text().size() > LunghezzaCampo) {
        cella->setText(cella->text().left(LunghezzaCampo));
        d_->lblMessage->setText(msgMax15Car);
    }
}

void frmLstUtenti::cmdElimina_Click()
{
    // An open cell edit is confirmed before the command reads the list or changes its row. The
    // other commands begin in the same way.
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const RigaUtente u = d_->lista->Corrente();
    if (Messaggio(msgDeleteUser + u.Cognome + QLatin1Char(' ') + u.Nome + QStringLiteral(" ?"),
                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // Read before the model is reloaded, because the reload can drop the grid's current cell. The
    // cursor then returns to the same column on the list's new current row.
    const int colonna = d_->dbgrdDati->currentIndex().column();
    if (!d_->lista->Elimina())
        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    d_->modello->Ricarica();
    RiempiCombo();
    MostraCorrente(colonna);
}

// ------------------------------------------------------- child windows

void frmLstUtenti::cmdNuovo_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    // A new code has no earlier type; a value left over from a previous change would otherwise be
    // passed on to RegistraCodice.
    d_->tipoModifica.clear();
    d_->objInsCodice = new frmInsCodice(Amb(), d_->lista.get(), QStringLiteral("NUOVO"), QStringLiteral("-1"));
    connect(d_->objInsCodice, &frmInsCodice::Chiudi, this, &frmLstUtenti::objInsCodice_Chiudi);
    Abilita(false);
    d_->objInsCodice->Apri(Sotto());
}

void frmLstUtenti::cmdModifica_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const RigaUtente u = d_->lista->Corrente();
    // The row chosen is the one changed, also when its code exists as TX and DKS.
    d_->tipoModifica = u.Tipo;
    d_->objInsCodice = new frmInsCodice(Amb(), d_->lista.get(), QStringLiteral("MODIFICA"), u.Codice);
    connect(d_->objInsCodice, &frmInsCodice::Chiudi, this, &frmLstUtenti::objInsCodice_Chiudi);
    Abilita(false);
    d_->objInsCodice->Apri(Sotto());
}

void frmLstUtenti::objInsCodice_Chiudi(const QString &Codice, const QString &Tipo,
                                       int16_t Modalita, const QString &CodiceMod)
{
    // Done before the result is looked at, so a cancelled entry also gives the list window back.
    Abilita(true);
    if (Modalita != 1)
        return;
    // After a failure the model and the boxes are still refreshed below, so the screen shows what
    // the list really holds.
    if (!d_->lista->RegistraCodice(Codice, Tipo, CodiceMod, d_->tipoModifica))
        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    d_->modello->Ricarica();
    RiempiCombo();
    // A new user's surname is what the operator types next.
    MostraCorrente(CodiceMod == QLatin1String("-1") ? 2 : 0);
    d_->dbgrdDati->setFocus();
}

void frmLstUtenti::cmdPrecod_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    d_->objAddCod = new frmAddCod(Amb());
    connect(d_->objAddCod, &frmAddCod::Chiudi, this, &frmLstUtenti::objAddCod_Chiudi);
    Abilita(false);
    d_->objAddCod->Apri(Sotto());
}

void frmLstUtenti::objAddCod_Chiudi(int16_t Modal, const QString &PrimoCod)
{
    Abilita(true);
    if (Modal != 1)
        return;
    // The codes were added by the other window, so the list is told the first of them before the
    // model is reloaded from it.
    d_->lista->DopoPrecodificati(PrimoCod);
    d_->modello->Ricarica();
    RiempiCombo();
    MostraCorrente(0);
}

void frmLstUtenti::cmdDoppioni_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const Contesto ctx = Amb().ContestoArchivi();
    QPointer<frmRicercapr> pr;
    QStringList righe;
    // This search runs on the window's own thread. Updating the progress window can let a close
    // request in, and the flag makes closeEvent refuse it while the list is in use.
    d_->occupata = true;
    const bool ok = d_->lista->CercaDoppioni(msgRealCode, msgTruncatedCode2, righe,
                                          [&](int fatti, int totale) {
                                              // The progress window is created at the first
                                              // report, when the total is known. A search that
                                              // reports nothing shows no window.
                                              if (!pr)
                                                  pr = Avanzamento(msgFindDoubles, totale);
                                              pr->ImpostaValore(fatti);
                                              pr->Aggiorna();
                                          });
    d_->occupata = false;
    if (pr)
        pr->Chiudi();
    QString errore = ok ? QString() : d_->lista->UltimoErrore();
    // Three ways lead past this block: a failed search, no duplicates, or a report that could not
    // be written. The first and the last leave an error text; an empty one therefore means that no
    // duplicates were found.
    if (ok && !righe.isEmpty() && ScriviReportDoppioni(ctx, righe, &errore)) {
        d_->objRepDoppioni = new frmRepDoppioni(Amb());
        connect(d_->objRepDoppioni, &frmRepDoppioni::Chiudi, this, &frmLstUtenti::objRepDoppioni_Chiudi);
        Abilita(false);
        d_->objRepDoppioni->Apri(Sotto());
        return;
    }
    // Without a report window to show it, a report left by an earlier search or by a failed write
    // is not kept.
    QFile::remove(FileReportDoppioni(ctx));
    Abilita(true);
    if (!errore.isEmpty())
        Messaggio(errore, QMessageBox::NoIcon, QMessageBox::Ok, this);
    else
        Messaggio(msgNoDoublesFound, QMessageBox::Information, QMessageBox::Ok, this);
}

void frmLstUtenti::objRepDoppioni_Chiudi()
{
    Abilita(true);
}

// ------------------------------------------------------- CSV in and out

namespace {

QString MotivoScarto(Scarto s)
{
    switch (s) {
    case Scarto::CodiceNonValido: return msgReasonInvalidCode;
    case Scarto::CodiceTroppoGrande: return msgReasonCodeTooLarge;
    case Scarto::TipoSconosciuto: return msgReasonUnknownType;
    case Scarto::GiaPresente: return msgReasonAlreadyPresent;
    case Scarto::VirgoletteAperte: return msgReasonUnbalancedQuote;
    }
    return {};
}

// Rows of skipped lines listed in the summary; the rest are counted.
constexpr int ScartiElencati = 20;
// A value shown in the summary is cut to this many characters, so that the
// box keeps its size whatever a row holds.
constexpr int LunghezzaMostrata = 24;

QString Accorciato(const QString &t)
{
    // The ellipsis counts as a character: a value of 30 becomes its first 23 plus the ellipsis, 24
    // in all, while one of exactly 24 is left whole.
    return t.size() <= LunghezzaMostrata ? t : t.left(LunghezzaMostrata - 1) + QChar(0x2026);
}

// The summary of an import, in the box's words.
QString Riepilogo(const EsitoImportazioneCsv &esito, const QString &errore)
{
    const QVector<RigaScartata> &scartate = esito.esame.scartate;
    QString testo = msgImportSummary.arg(esito.aggiunti).arg(scartate.size()).arg(esito.esame.tagliate.size());
    // With 25 skipped rows, 20 are listed and the closing line counts the other 5. With 20 or
    // fewer that line is left out.
    const int elencati = std::min<int>(ScartiElencati, scartate.size());
    // The code and the reason are put in by one arg call with two values. Chained calls would take
    // a percent sign and digit inside a code read from the file for a placeholder.
    for (int i = 0; i < elencati; ++i)
        testo += QStringLiteral("\r\n")
                 + msgImportSkippedRow.arg(scartate[i].riga)
                       .arg(Accorciato(scartate[i].codice), MotivoScarto(scartate[i].motivo));
    if (scartate.size() > elencati)
        testo += QStringLiteral("\r\n") + msgImportMoreSkipped.arg(scartate.size() - elencati);
    if (!errore.isEmpty())
        testo += QStringLiteral("\r\n\r\n") + errore;
    return testo;
}

} // namespace

void frmLstUtenti::cmdImporta_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    const QString file = NomeDaAprire(this, TogliAmpersand(msgImportCsv), msgCsvFiles);
    if (!file.isEmpty())
        Importa(file);
}

void frmLstUtenti::cmdEsporta_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    QString file = NomeDaSalvare(this, TogliAmpersand(msgExportCsv), QString(), msgCsvFiles);
    if (file.isEmpty())
        return;
    // A name typed without an extension gets one: "utenti" becomes "utenti.csv", while
    // "utenti.txt" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    Esporta(file);
}

bool frmLstUtenti::Importa(const QString &file)
{
    d_->dbgrdDati->ConfermaModifica();
    // Refuses a second run while the load or another import has not been joined yet. It returns
    // false without a message, so the caller must not take false to mean that the file was
    // unreadable.
    if (d_->lavoro.joinable())
        return false;
    QFile f(file);
    QByteArray dati;
    if (f.open(QIODevice::ReadOnly))
        dati = f.readAll();
    // readAll gives no sign of a read that failed halfway, other than the file's error state.
    // Testing it keeps a partly read file from being imported.
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        Messaggio(msgCannotReadFile.arg(QDir::toNativeSeparators(file)) + QStringLiteral("\r\n")
                      + f.errorString(),
                  QMessageBox::Critical, QMessageBox::Ok, this);
        return false;
    }
    // Checked and added on a thread of its own; reception and the screen go
    // on meanwhile. Only the new record sets are put in place here.
    auto *pr = new frmRicercapr();
    pr->ImpostaTitolo(TogliAmpersand(msgImportCsv));
    pr->MostraTesto(false);
    // The number of rows is not known before the import reports it, so 1 stands in until the first
    // update sets the real maximum.
    pr->ImpostaMassimo(1);
    pr->ImpostaValore(0);
    pr->Apri(this);
    connect(pr, &frmRicercapr::Annulla, this, [this] { d_->ferma = true; });
    d_->occupata = true;
    d_->ferma = false;
    // Context and protocol are taken here and copied into the thread, together with the file's
    // bytes, so the import does not ask the window for them.
    const Contesto ctx = Amb().ContestoArchivi();
    const int protocollo = d_->lista->Protocollo();
    d_->lavoro = std::thread([this, ctx, protocollo, dati, file, pr = QPointer<frmRicercapr>(pr)] {
        // The results are shared with the queued call below, which runs when the worker's own
        // variables may already be gone.
        auto esito = std::make_shared<EsitoImportazioneCsv>();
        auto nuovi = std::make_shared<ListaUtenti::Insiemi>();
        QString errore;
        QElapsedTimer ultimo;
        ultimo.start();
        ImportaCsv(ctx, protocollo, dati, *esito, [&](int fatti, int totale) {
            if (ultimo.elapsed() < 50 && fatti < totale)
                return;
            ultimo.start();
            QMetaObject::invokeMethod(this, [pr, fatti, totale] {
                if (pr) {
                    pr->ImpostaMassimo(totale);
                    pr->ImpostaValore(fatti);
                }
            }, Qt::QueuedConnection);
        }, &d_->ferma, &errore);
        // The record sets are read again only if something was added, and by the worker, so the
        // window does not wait for it. If this reading fails, the list's error replaces that of
        // the import.
        const bool letti = esito->aggiunti == 0 || d_->lista->LeggiInsiemi(*nuovi);
        QMetaObject::invokeMethod(this, [this, esito, nuovi, errore, letti, file, pr] {
            FineImportazione(*esito, *nuovi, letti ? errore : d_->lista->UltimoErrore(), file);
            if (pr)
                pr->Chiudi();
        }, Qt::QueuedConnection);
    });
    return true;
}

void frmLstUtenti::FineImportazione(const EsitoImportazioneCsv &esito, ListaUtenti::Insiemi &nuovi,
                                    const QString &errore, const QString &file)
{
    d_->lavoro.join();
    d_->occupata = false;
    // With nothing added the list, the grid and the current row stay as they were.
    if (esito.aggiunti > 0) {
        d_->lista->MettiInsiemi(nuovi, esito.primoAggiunto);
        d_->modello->Ricarica();
        RiempiCombo();
        MostraCorrente(0);
    }
    // A file that is not text gets its own message in place of the summary. An import that was
    // stopped shows no box, since the operator asked for it.
    if (esito.esame.nonTesto)
        Messaggio(msgImportNotText.arg(QDir::toNativeSeparators(file)), QMessageBox::Critical, QMessageBox::Ok,
                  this);
    else if (!esito.fermato)
        Messaggio(Riepilogo(esito, errore), errore.isEmpty() ? QMessageBox::Information : QMessageBox::Critical,
                  QMessageBox::Ok, this);
    // Raised however the import ended, after the thread is joined, so a receiver may start another
    // one at once.
    emit ImportazioneFinita();
}

bool frmLstUtenti::Esporta(const QString &file)
{
    d_->dbgrdDati->ConfermaModifica();
    // Exports the working copy, edits not yet saved included, in the list's order and not in the
    // order the grid is sorted by.
    const QVector<RigaUtente> utenti = d_->lista->Tutti();
    QString errore;
    if (!ScriviFileAtomico(file, ScriviCsv(utenti), &errore)) {
        Messaggio(msgCannotWriteFile.arg(QDir::toNativeSeparators(file)) + QStringLiteral("\r\n")
                      + errore,
                  QMessageBox::Critical, QMessageBox::Ok, this);
        return false;
    }
    // The language takes part in the choice because the counts that use the singular are not the
    // same in every language.
    const QString &esportati = Singolare(utenti.size(), Amb().Lingua()) ? msgExportedUser : msgExportedUsers;
    // The path goes in last, so a percent sign in a file name is not taken for a placeholder.
    Messaggio(esportati.arg(utenti.size()).arg(QDir::toNativeSeparators(file)),
              QMessageBox::Information, QMessageBox::Ok, this);
    return true;
}

// ------------------------------------------------------- TX recognition

void frmLstUtenti::cmdRicTx_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    // Stays disabled for the whole wait, so a second press cannot restart the count. A recognised
    // code or the end of the wait enables it again.
    d_->cmdRicTx->setEnabled(false);
    // Codes received before the press are delivered first: they do not count.
    if (d_->link)
        d_->link->Sincronizza();
    d_->TentativiRic = 1;
    d_->tmrRicOn.start(100);
}

void frmLstUtenti::Link_CodiceRicevuto(const EventoDecodificato &e)
{
    // Between two ticks of the wait only; a code entry window capturing
    // takes the code itself.
    if (!d_->tmrRicOn.isActive() || (d_->objInsCodice && d_->objInsCodice->InCattura()))
        return;
    // Stopped before the code is looked up, so that further codes arriving while a message is open
    // are ignored and one press gives one answer.
    d_->tmrRicOn.stop();
    Riconosci(e.codice, e.tipo);
}

void frmLstUtenti::Riconosci(const QString &codice, const QString &tipo)
{
    // The search goes by the code alone; the type is used just for the text of the message.
    if (d_->lista->Trova(codice))
        MostraCorrente(0);
    else
        Messaggio(msgTheCode + QLatin1Char(' ') + tipo + QLatin1Char(' ') + codice
                      + QLatin1Char(' ') + msgStillNotDataList,
                  QMessageBox::Information, QMessageBox::Ok, this);
    MostraCorrente(0);
    d_->cmdRicTx->setEnabled(true);
}

void frmLstUtenti::tmrRicOn_Timer()
{
    d_->tmrRicOn.stop();
    // The count goes from 1 to 100 in 99 ticks of 100 ms, so the wait lasts about 9.9 seconds. It
    // then ends without a message.
    if (++d_->TentativiRic < 100)
        d_->tmrRicOn.start(100);
    else
        d_->cmdRicTx->setEnabled(true);
}

// ------------------------------------------------------------- printing

void frmLstUtenti::cmdStampa_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    // An index of -1 means that no printer is installed. The check is made here and not in the
    // preview.
    if (Amb().IndiceStampante() == -1) {
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    StampaListinoSuStampante(this, d_->tmrStampa, Amb().StampanteCorrente(), ListinoUtenti, ValoriRighe(ListinoUtenti, d_->lista->Tutti()));
}

void frmLstUtenti::cmdAnteprima_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    AnteprimaListino(this, Amb().StampanteCorrente(), ListinoUtenti, ValoriRighe(ListinoUtenti, d_->lista->Tutti()));
}

bool frmLstUtenti::StampaLista(QPagedPaintDevice &dispositivo, QString *errore)
{
    // Prints on the device supplied by the caller, without dialogs. A failure is reported through
    // errore and the result.
    return StampaListino(&dispositivo, ListinoUtenti, ValoriRighe(ListinoUtenti, d_->lista->Tutti()),
                         errore);
}

// ---------------------------------------------------------- save, close

void frmLstUtenti::Esito(int16_t modalita)
{
    // The result is raised once at most, though several paths of closing lead here. Whoever opened
    // the window can count on a single Chiudi: 1 for saved, 2 for not saved.
    if (d_->esitoDato)
        return;
    d_->esitoDato = true;
    emit Chiudi(modalita);
}

void frmLstUtenti::Chiusura(int16_t modalita)
{
    // The result goes out before the window closes, and the flag is set before the close so that
    // closeEvent does not ask or save again.
    Esito(modalita);
    d_->chiusuraPropria = true;
    ChiudiFinestra();
}

void frmLstUtenti::cmdSalva_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    if (!d_->lista->Salva()) {
        // The registry is unchanged and the edits are still in the working copy.
        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
        d_->modello->Ricarica();
        return;
    }
    Chiusura(1);
}

void frmLstUtenti::cmdChiudi_Click()
{
    d_->dbgrdDati->ConfermaModifica();
    // Without changes there is no question. Any answer but Yes keeps the window open with the
    // edits intact.
    if (d_->lista->Modificato
        && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No, this)
            != QMessageBox::Yes)
        return;
    // Done also when nothing was modified. An error here is shown but does not keep the window
    // open.
    if (!d_->lista->Annulla())
        Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    Chiusura(2);
}

void frmLstUtenti::closeEvent(QCloseEvent *e)
{
    // The result has already been settled by a button or by a failed opening, so the working copy
    // must not be saved or cancelled a second time.
    if (d_->chiusuraPropria || d_->esitoDato) {
        FinestraFiglia::closeEvent(e);
        return;
    }
    // The close box, or the main window closing; not in the middle of a run
    // over the working copy, which the progress window lets the screen repaint.
    // A run is stopped first: an import adds nothing, the load closes the list.
    if (d_->occupata) {
        d_->ferma = true;
        e->ignore();
        return;
    }
    d_->dbgrdDati->ConfermaModifica();
    d_->tmrRicOn.stop();
    // Starts as not saved and becomes 1 only after a successful save. An unmodified list and the
    // answer No therefore both end with the working copy being cancelled.
    int16_t modalita = 2;
    if (d_->lista->Modificato) {
        const auto r = Messaggio(msgSaveChangesUserList, QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        if (r == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        if (r == QMessageBox::Yes) {
            if (!d_->lista->Salva()) {
                // Nothing is lost: the window stays open with the working copy.
                Messaggio(d_->lista->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
                d_->modello->Ricarica();
                e->ignore();
                return;
            }
            modalita = 1;
        }
    }
    if (modalita == 2)
        d_->lista->Annulla();
    // Raised before the base class handles the event, and only on paths where the close really
    // goes ahead; the refusals above return without a result.
    Esito(modalita);
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
