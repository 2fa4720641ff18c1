#include "events/ui/frmeventi.h"

#include "ui/dialoghi.h"
#include "ui/griglie.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "events/esporta.h"
#include "events/fogliopresenze.h"
#include "events/presenze.h"
#include "events/testi.h"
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
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace ztr {

struct frmEventi::Occupato {
    QPointer<frmEventi> f;
    explicit Occupato(frmEventi *finestra) : f(finestra) { f->occupato_ = true; }
    ~Occupato()
    {
        if (!f)
            return;
        f->occupato_ = false;
        if (f->chiudiDopo_)
            f->ChiudiFinestra();
    }
};

frmEventi::frmEventi(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), ctx_(ambiente.ContestoArchivi()), ricerca_(ctx_)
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

    FrameRic = new QGroupBox(msgSearchParameters, this);
    FrameRic->setObjectName(QStringLiteral("FrameRic"));
    lblDataOrig = etichetta("lblDataOrig", msgFromDate);
    lblDataFine = etichetta("lblDataFine", msgToDate);
    lblOraPart = etichetta("lblOraPart", msgStartingTime);
    lblOraFine = etichetta("lblOraFine", msgFinishingTime);
    lblCodice = etichetta("lblCodice", msgCode2 + QStringLiteral(":"));
    lblCognome = etichetta("lblCognome", msgSurname);
    lblNome = etichetta("lblNome", msgName);
    lblTipo = etichetta("lblTipo", msgType + QStringLiteral(":"));
    lblCanali = etichetta("lblCanali", msgChannels);
    lblTipoEv = etichetta("lblTipoEv", msgEventType);
    txtDataOrig = casella("txtDataOrig", 10);
    txtDataFine = casella("txtDataFine", 10);
    txtOraIn = casella("txtOraIn", 8);
    txtOraFine = casella("txtOraFine", 8);
    txtCodice = casella("txtCodice", 9);
    dbcmbCognome = combo("dbcmbCognome");
    dbcmbNome = combo("dbcmbNome");
    cmbCanali = combo("cmbCanali");
    cmbCanali->addItems({msgAll, msgOnlyEnabled, msgOnlyDisabled});
    const char *tipi[] = {"TX", "DKS"};
    for (int i = 0; i < 2; ++i) {
        chkTipo[i] = new QCheckBox(QLatin1String(tipi[i]), this);
        chkTipo[i]->setObjectName(QStringLiteral("chkTipo%1").arg(i));
    }
    for (int i = 0; i < 4; ++i) {
        chkCanali[i] = new QCheckBox(QString(QLatin1Char(char('A' + i))), this);
        chkCanali[i]->setObjectName(QStringLiteral("chkCanali%1").arg(i));
    }

    auto *g = new QGridLayout(FrameRic);
    g->addWidget(lblDataOrig, 0, 0);
    g->addWidget(txtDataOrig, 0, 1);
    g->addWidget(lblDataFine, 0, 2);
    g->addWidget(txtDataFine, 0, 3);
    g->addWidget(lblOraPart, 1, 0);
    g->addWidget(txtOraIn, 1, 1);
    g->addWidget(lblOraFine, 1, 2);
    g->addWidget(txtOraFine, 1, 3);
    g->addWidget(lblCodice, 2, 0);
    g->addWidget(txtCodice, 2, 1);
    g->addWidget(lblCognome, 3, 0);
    g->addWidget(dbcmbCognome, 3, 1);
    g->addWidget(lblNome, 3, 2);
    g->addWidget(dbcmbNome, 3, 3);
    g->addWidget(lblTipo, 4, 0);
    auto *ht = new QHBoxLayout();
    for (QCheckBox *c : chkTipo)
        ht->addWidget(c);
    ht->addStretch();
    g->addLayout(ht, 4, 1);
    g->addWidget(lblCanali, 4, 2);
    auto *hc = new QHBoxLayout();
    for (QCheckBox *c : chkCanali)
        hc->addWidget(c);
    hc->addStretch();
    g->addLayout(hc, 4, 3);
    g->addWidget(lblTipoEv, 5, 0);
    g->addWidget(cmbCanali, 5, 1);
    // Each box is named by its label, for a screen reader.
    const std::pair<QLabel *, QWidget *> coppie[] = {
        {lblDataOrig, txtDataOrig}, {lblDataFine, txtDataFine}, {lblOraPart, txtOraIn}, {lblOraFine, txtOraFine},
        {lblCodice, txtCodice}, {lblCognome, dbcmbCognome}, {lblNome, dbcmbNome}, {lblTipoEv, cmbCanali}};
    for (const auto &[etichetta, campo] : coppie)
        etichetta->setBuddy(campo);
    // The event type's list is read after the check boxes above it.
    setTabOrder(chkCanali[3], cmbCanali);

    const auto pulsante = [this](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setMinimumWidth(Px(2200));
        return b;
    };
    cmdRicerca = pulsante("cmdRicerca", msgSearch2);
    cmdStampa = pulsante("cmdStampa", msgPrint);
    cmdAnteprima = pulsante("cmdAnteprima", msgPrintPreview);
    cmdToExcel = pulsante("cmdToExcel", msgExportExcel);
    cmdPresenze = pulsante("cmdPresenze", msgAttendance);
    cmdChiudi = pulsante("cmdChiudi", msgClose);
    auto *vb = new QVBoxLayout();
    for (QPushButton *b : {cmdRicerca, cmdStampa, cmdAnteprima, cmdToExcel, cmdPresenze, cmdChiudi})
        vb->addWidget(b);
    vb->addStretch();

    dbgrdDati = new QTableView(this);
    dbgrdDati->setObjectName(QStringLiteral("dbgrdDati"));
    dbgrdDati->setModel(&DataGrid);
    dbgrdDati->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdDati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdDati->verticalHeader()->setDefaultSectionSize(Px(270));
    dbgrdDati->setMinimumSize(Px(11000), Px(3600));
    dbgrdDati->horizontalHeader()->setStretchLastSection(true);
    // The view sorts by a click on a header; printing and export keep the stored order.
    OrdinaDalClic(dbgrdDati);
    IntestazioniIntere(dbgrdDati);
    // Columns as wide as the listing's fields, and as their header in every
    // language where the grid has room.
    const QFontMetrics fm = dbgrdDati->fontMetrics();
    QVector<int> larghezze;
    QVector<QStringList> intestazioni;
    for (const Colonna &col : ListinoRicercaEventi.colonne) {
        larghezze << fm.horizontalAdvance(QString(col.larghezza, QLatin1Char('0'))) + fm.averageCharWidth() * 3;
        const QString *chiave = col.intestazioneGriglia ? col.intestazioneGriglia : col.intestazione;
        intestazioni << (chiave ? InOgniLingua(chiave) : QStringList{col.IntestazioneGriglia()});
    }
    LarghezzePerIntestazioni(dbgrdDati, larghezze, intestazioni);

    auto *alto = new QHBoxLayout();
    alto->addWidget(FrameRic, 1);
    alto->addLayout(vb);
    auto *v = new QVBoxLayout(this);
    v->addLayout(alto);
    v->addWidget(dbgrdDati, 1);
    setWindowTitle(msgEventSearch);
    dbgrdDati->setAccessibleName(msgEvents2);

    connect(dbcmbCognome, &QComboBox::currentIndexChanged, this, &frmEventi::dbcmbCognome_Change);
    connect(dbcmbNome, &QComboBox::currentIndexChanged, this, &frmEventi::dbcmbNome_Change);
    connect(txtCodice, &QLineEdit::textChanged, this, &frmEventi::txtCodice_Change);
    connect(cmdRicerca, &QPushButton::clicked, this, &frmEventi::cmdRicerca_Click);
    connect(cmdStampa, &QPushButton::clicked, this, &frmEventi::cmdStampa_Click);
    connect(cmdAnteprima, &QPushButton::clicked, this, &frmEventi::cmdAnteprima_Click);
    tmrStampa = new QTimer(this);
    tmrStampa->setObjectName(QStringLiteral("tmrStampa"));
    connect(cmdToExcel, &QPushButton::clicked, this, &frmEventi::cmdToExcel_Click);
    connect(cmdPresenze, &QPushButton::clicked, this, &frmEventi::cmdPresenze_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmEventi::cmdChiudi_Click);

    // Load: the registry copy, a fresh result archive, the initial values.
    if (!ApriCopiaAnagrafica())
        Messaggio(dbAnaCon.UltimoErrore(), QMessageBox::NoIcon);
    if (!ricerca_.Azzera())
        Messaggio(ricerca_.UltimoErrore(), QMessageBox::NoIcon);
    const QString oggi = DataConBarre(DataDiSistema());
    txtDataOrig->setText(oggi);
    txtDataFine->setText(oggi);
    txtOraIn->setText(QStringLiteral("00:00:00"));
    txtOraFine->setText(QStringLiteral("23:59:59"));
    for (QCheckBox *c : chkTipo)
        c->setChecked(true);
    for (QCheckBox *c : chkCanali)
        c->setChecked(true);
    cmbCanali->setCurrentIndex(0);
}

// The attendance report while it runs: the worker thread and what it tells.
struct frmEventi::Presenze {
    std::atomic<bool> annulla{false};
    QThread *filo = nullptr;
    QPointer<frmRicercapr> avanzamento;
    // Written by the worker, read after it has finished.
    bool ok = false, annullata = false;
    QString errore;
    QStringList illeggibili;
    qint64 righe = 0;
    QString percorso;
};

frmEventi::~frmEventi()
{
    if (presenze_) {
        presenze_->annulla = true;
        presenze_->filo->wait();
        delete presenze_->filo;
    }
}

bool frmEventi::ApriCopiaAnagrafica()
{
    const QString copia = ctx_.Percorso(nomi::CopiaRicerca());
    QString e;
    if (!CopiaArchivio(ctx_.Percorso(nomi::Registro()), copia, ctx_.passwordArchivi, &e)) {
        dbAnaCon.ImpostaErrore(msgCannotCopyFile.arg(QDir::toNativeSeparators(ctx_.Percorso(nomi::Registro())))
                               + (e.isEmpty() ? QString() : QStringLiteral("\r\n") + e));
        return false;
    }
    if (!dbAnaCon.Apri(copia, ctx_.passwordArchivi)
        || !rsCodici.Apri(dbAnaCon, sql::CodiciUtenti, Recordset::Snapshot)
        || !rsElencoCognomi.Apri(dbAnaCon, sql::CodiceTipoCognome, Recordset::Snapshot)
        || !rsElencoNomi.Apri(dbAnaCon, sql::CodiceTipoNome, Recordset::Snapshot))
        return false;
    nomi_.Carica(copia, ctx_.passwordArchivi, &e);
    RiempiCombo(dbcmbCognome, rsElencoCognomi, "Cognome");
    RiempiCombo(dbcmbNome, rsElencoNomi, "Nome");
    return true;
}

void frmEventi::RiempiCombo(QComboBox *c, Recordset &rs, const char *campo)
{
    const QSignalBlocker b(c);
    c->clear();
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        c->addItem(rs.Campo(QLatin1String(campo)), rs.Campo(QStringLiteral("Codice")));
    c->setCurrentIndex(-1);
}

void frmEventi::Apri()
{
    QMdiSubWindow *sub = Mostra(0, 0);
    if (!sub)
        return;
    const QRect m = GeometriaPrincipale();
    const int barra = AltezzaBarraStato();
    sub->move(std::max(0, (m.width() - sub->width()) / 2),
              std::max(0, (m.height() - sub->height() - barra) / 3 - Px(200)));
}

QString frmEventi::CodiceScelto(const QComboBox *c)
{
    return c->currentIndex() < 0 ? QString() : c->currentData().toString();
}

std::pair<QString, QString> frmEventi::CercaNominativo(const QString &codice, const QString &tipo) const
{
    return nomi_.CercaNominativo(codice, tipo);
}

QString frmEventi::FileRisultati() const
{
    return ricerca_.FileRisultati();
}

// The two name combos and the code box stay in step: a chosen surname
// empties the code and shows the same user's first name, and the other way round.
void frmEventi::dbcmbCognome_Change()
{
    if (inSincronia_)
        return;
    inSincronia_ = true;
    if (!dbcmbCognome->currentText().isEmpty())
        txtCodice->clear();
    if (rsElencoNomi.NumeroRecord() > 0) {
        const QString codice = CodiceScelto(dbcmbCognome);
        if (rsElencoNomi.TrovaPrimo({{QStringLiteral("Codice"), codice}})
            && !rsElencoNomi.Campo(QStringLiteral("Nome")).isEmpty())
            dbcmbNome->setCurrentIndex(dbcmbNome->findData(codice));
        else
            dbcmbNome->setCurrentIndex(-1);
    }
    inSincronia_ = false;
}

void frmEventi::dbcmbNome_Change()
{
    if (inSincronia_)
        return;
    inSincronia_ = true;
    if (!dbcmbNome->currentText().isEmpty())
        txtCodice->clear();
    if (rsElencoCognomi.NumeroRecord() > 0) {
        const QString codice = CodiceScelto(dbcmbNome);
        if (rsElencoCognomi.TrovaPrimo({{QStringLiteral("Codice"), codice}})
            && !rsElencoCognomi.Campo(QStringLiteral("Cognome")).isEmpty())
            dbcmbCognome->setCurrentIndex(dbcmbCognome->findData(codice));
        else
            dbcmbCognome->setCurrentIndex(-1);
    }
    inSincronia_ = false;
}

void frmEventi::txtCodice_Change()
{
    const QString t = txtCodice->text();
    if (t.isEmpty() || inSincronia_)
        return;
    const QString cifre = SoloCifre(t);
    if (cifre != t) {
        txtCodice->setText(cifre);   // changes again, with nothing left to do
        return;
    }
    inSincronia_ = true;
    dbcmbCognome->setCurrentIndex(-1);
    dbcmbNome->setCurrentIndex(-1);
    inSincronia_ = false;
}

void frmEventi::Errore(QLineEdit *casella, const QString &testo)
{
    Messaggio(testo, QMessageBox::Warning);
    if (casella) {
        casella->setFocus();
        casella->selectAll();
    }
}

bool frmEventi::Valida()
{
    if (!DataValida(txtDataOrig->text())) {
        Errore(txtDataOrig, msgIncorrectDateFormatDd);
        return false;
    }
    if (!DataValida(txtDataFine->text())) {
        Errore(txtDataFine, msgIncorrectDateFormatDd);
        return false;
    }
    if (!OraValida(txtOraIn->text())) {
        Errore(txtOraIn, msgIncorrectTimeFormatHh);
        return false;
    }
    if (!OraValida(txtOraFine->text())) {
        Errore(txtOraFine, msgIncorrectTimeFormatHh);
        return false;
    }
    if (DataOrdinabile(txtDataOrig->text()) > DataOrdinabile(txtDataFine->text())) {
        Errore(txtDataOrig, msgStartingDateMustCome);
        return false;
    }
    if (!chkCanali[0]->isChecked() && !chkCanali[1]->isChecked() && !chkCanali[2]->isChecked()
        && !chkCanali[3]->isChecked()) {
        Errore(nullptr, msgChooseLeastOneChannel);
        return false;
    }
    if (!chkTipo[0]->isChecked() && !chkTipo[1]->isChecked()) {
        Errore(nullptr, msgChooseLeastOneType);
        return false;
    }
    return true;
}

bool frmEventi::LeggiFiltri(FiltriRicerca *filtri)
{
    if (!Valida())
        return false;
    FiltriRicerca &f = *filtri;
    f = {};
    // A chosen user: the surname combo's code, else (a user without
    // surname) the first-name combo's.
    QString utente = CodiceScelto(dbcmbCognome);
    if (utente.isEmpty())
        utente = CodiceScelto(dbcmbNome);
    if (dbcmbCognome->currentIndex() >= 0 || dbcmbNome->currentIndex() >= 0) {
        if (!rsCodici.TrovaPrimo({{QStringLiteral("Codice"), utente}})) {
            Errore(nullptr, msgCodeNameNotData);
            return false;
        }
        f.perCodice = true;
        f.codice = utente;
    } else if (!txtCodice->text().isEmpty()) {
        f.perCodice = true;
        f.codice = txtCodice->text();
    }
    f.dataOrig = txtDataOrig->text();
    f.dataFine = txtDataFine->text();
    f.oraIn = txtOraIn->text();
    f.oraFine = txtOraFine->text();
    f.tx = chkTipo[0]->isChecked();
    f.dks = chkTipo[1]->isChecked();
    for (int i = 0; i < 4; ++i)
        f.canali[i] = chkCanali[i]->isChecked();
    f.tipoEvento = cmbCanali->currentIndex();
    return true;
}

void frmEventi::cmdRicerca_Click()
{
    const Occupato occupato(this);
    FiltriRicerca f;
    if (!LeggiFiltri(&f))
        return;

    DataGrid.Svuota();
    if (!ricerca_.Azzera()) {
        Messaggio(ricerca_.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    auto *pr = new frmRicercapr();
    objRicercaPr = pr;
    connect(pr, &frmRicercapr::Annulla, this, &frmEventi::objRicercaPr_Annulla);
    RicercaAttiva = true;
    annulla_ = false;
    pr->Apri(this);
    bool ok = false;
    // The search runs on a worker with copies of what it needs; its
    // progress reaches the window through the event queue.
    InLavoro([this, &ok, f, nomi = nomi_] {
        QString giorno;
        ok = ricerca_.Cerca(f, nomi, [&](const Avanzamento &a) {
            if (a.giorno != giorno || (a.valore & 255) == 0) {
                const bool nuovo = a.giorno != giorno;
                giorno = a.giorno;
                const QString testo = msgDay + a.giorno;
                QMetaObject::invokeMethod(this, [this, nuovo, testo, a] {
                    if (!objRicercaPr)
                        return;
                    if (nuovo)
                        objRicercaPr->ImpostaTesto(testo);
                    objRicercaPr->ImpostaMassimo(a.massimo);
                    objRicercaPr->ImpostaValore(a.valore);
                }, Qt::QueuedConnection);
            }
            return !annulla_;
        });
    });
    RicercaAttiva = false;
    DataGrid.Carica(ricerca_.FileRisultati(), ctx_.passwordArchivi);
    if (objRicercaPr)
        objRicercaPr->Chiudi();
    if (chiudiDopo_)
        return;
    if (!ok) {
        Messaggio(ricerca_.UltimoErrore(), QMessageBox::NoIcon);
        return;
    }
    if (!ricerca_.GiorniIlleggibili().isEmpty())
        Messaggio(TestoGiorniIlleggibili(Amb().Lingua(), ricerca_.GiorniIlleggibili()), QMessageBox::Warning);
    if (DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsFound, QMessageBox::Information);
    else
        dbgrdDati->setCurrentIndex(DataGrid.index(0, 0));
}

void frmEventi::objRicercaPr_Annulla()
{
    RicercaAttiva = false;
    annulla_ = true;
}

void frmEventi::InLavoro(const std::function<void()> &lavoro)
{
    // The window waits for the worker in an event loop of its own, as a
    // modal dialog does: input, timers and reception go on meanwhile.
    QThread *filo = QThread::create(lavoro);
    QEventLoop attesa;
    connect(filo, &QThread::finished, &attesa, &QEventLoop::quit, Qt::QueuedConnection);
    filo->start();
    attesa.exec();
    filo->wait();
    delete filo;
    // What the worker queued before it ended is shown before the result.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QVector<QStringList> frmEventi::RigheDaStampare() const
{
    QVector<QStringList> righe;
    righe.reserve(DataGrid.rowCount());
    for (int i = 0; i < DataGrid.rowCount(); ++i)
        righe << ValoriRiga(ListinoRicercaEventi, DataGrid.Riga(i));
    return righe;
}

void frmEventi::cmdStampa_Click()
{
    if (Amb().IndiceStampante() == -1)
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information);
    else if (DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        StampaListinoSuStampante(this, *tmrStampa, Amb().StampanteCorrente(), ListinoRicercaEventi, RigheDaStampare());
}

void frmEventi::cmdAnteprima_Click()
{
    if (DataGrid.rowCount() == 0)
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
    else
        AnteprimaListino(this, Amb().StampanteCorrente(), ListinoRicercaEventi, RigheDaStampare());
}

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
        if (!percorso.endsWith(QLatin1Char('.')))
            percorso += QLatin1Char('.');
        percorso += estensioni.value(*scelto);
    }
    return percorso;
}

bool frmEventi::ConfermaSovrascrittura(const QString &percorso)
{
    return !EsisteFile(percorso)
        || Messaggio(msgFile2 + QFileInfo(percorso).fileName() + msgAlreadyExistsOverwrite, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void frmEventi::cmdToExcel_Click()
{
    const Occupato occupato(this);
    if (DataGrid.rowCount() == 0) {
        Messaggio(msgNoEventsAvailable, QMessageBox::Information);
        return;
    }
    int filtro = 0;
    QString percorso = ChiediFile({msgMicrosoftExcelWorkingFolder, FiltroXlsx(Amb().Lingua()), FiltroCsv(Amb().Lingua())},
                                  {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}, &filtro);
    if (percorso.isEmpty())
        return;
    const FormatoFoglio formato = FormatoOScelto(
        percorso, filtro == 1 ? FormatoFoglio::Xlsx : filtro == 2 ? FormatoFoglio::Csv : FormatoFoglio::Xls);
    auto scrittore = CreaScrittore(formato);
    if (scrittore->RigheMassime() > 0 && DataGrid.rowCount() > scrittore->RigheMassime()) {
        Messaggio(TestoTroppeRigheXls(Amb().Lingua(), DataGrid.rowCount()), QMessageBox::Warning);
        return;
    }
    // The export replaces the old file only once it is complete.
    if (EsisteFile(percorso) && !ConfermaSovrascrittura(percorso))
        return;
    auto *pr = new frmRicercapr();
    objRicercaPr = pr;
    pr->ImpostaTitolo(msgExporting);
    pr->MostraAnnulla(false);
    pr->ImpostaTesto(msgRecord + QStringLiteral(":"));
    pr->Apri(this);
    pr->ImpostaMassimo(DataGrid.rowCount());
    QString errore;
    EsitoEsportazione esito = EsitoEsportazione::Errore;
    InLavoro([&, risultati = ricerca_.FileRisultati(), password = ctx_.passwordArchivi] {
        esito = EsportaRisultati(
            risultati, password, *scrittore, percorso, NomeFoglioEsportazione(), IntestazioniEsportazione(),
            [this](qint64 scritte, qint64 totale) {
                if ((scritte & 255) != 0 && scritte < totale)
                    return;
                QMetaObject::invokeMethod(this, [this, scritte, totale] {
                    if (!objRicercaPr)
                        return;
                    objRicercaPr->ImpostaValore(int(scritte));
                    if (scritte < totale)
                        objRicercaPr->ImpostaTesto(msgRecord + QStringLiteral(": ") + QString::number(scritte));
                }, Qt::QueuedConnection);
            },
            &errore);
    });
    if (objRicercaPr)
        objRicercaPr->Chiudi();
    if (chiudiDopo_)
        return;
    if (esito == EsitoEsportazione::TroppeRighe)
        Messaggio(TestoTroppeRigheXls(Amb().Lingua(), DataGrid.rowCount()), QMessageBox::Warning);
    else if (esito == EsitoEsportazione::Errore)
        Messaggio(errore, QMessageBox::NoIcon);
    else
        ConfermaFileScritto(percorso, this);
}

void frmEventi::cmdPresenze_Click()
{
    if (occupato_)
        return;
    FiltriRicerca f;
    if (!LeggiFiltri(&f))
        return;
    int filtro = 0;
    const QString percorso = ChiediFile(
        {FiltroXlsx(Amb().Lingua()), msgAttendanceCsvDay, msgAttendanceCsvMonth, msgPdfFiles},
        {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("csv"), QStringLiteral("pdf")}, &filtro);
    if (percorso.isEmpty() || !ConfermaSovrascrittura(percorso))
        return;
    const QString estensione = QFileInfo(percorso).suffix().toLower();
    const bool pdf = estensione == QLatin1String("pdf");
    const bool csv = estensione == QLatin1String("csv");
    const int fogli = csv ? (filtro == 2 ? FoglioMesi : FoglioGiorni) : TuttiIFogli;
    const QChar decimale = Amb().Lingua() == LinguaInglese ? QLatin1Char('.') : QLatin1Char(',');
    std::shared_ptr<FilePresenze> file(pdf ? CreaPdfPresenze(decimale)
                                           : CreaFilePresenze(csv ? FormatoFoglio::Csv : FormatoFoglio::Xlsx, decimale));

    occupato_ = true;
    presenze_ = std::make_unique<Presenze>();
    Presenze *lavoro = presenze_.get();
    lavoro->percorso = percorso;
    auto *pr = new frmRicercapr();
    lavoro->avanzamento = pr;
    pr->ImpostaTitolo(msgAttendanceReport);
    pr->ImpostaTesto(msgDay + f.dataOrig);
    const int giorni = int(QDate::fromString(f.dataOrig, QStringLiteral("dd/MM/yyyy"))
                               .daysTo(QDate::fromString(f.dataFine, QStringLiteral("dd/MM/yyyy"))))
        + 2;   // the day before is read too
    pr->ImpostaMassimo(giorni);
    connect(pr, &frmRicercapr::Annulla, this, [lavoro] { lavoro->annulla = true; });
    pr->Apri(this);

    // The worker reads copies; what it tells the window goes through the
    // window's event queue.
    lavoro->filo = QThread::create([this, lavoro, f, file, percorso, fogli, nomi = nomi_, ctx = ctx_]() mutable {
        CalcoloPresenze calcolo(ctx);
        QString giorno;
        int fatti = 0;
        lavoro->ok = file->Inizia(percorso, fogli)
            && calcolo.Calcola(f, nomi, *file, [&](const Avanzamento &av) {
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
        if (lavoro->ok && !lavoro->annullata)
            lavoro->ok = file->Termina();
        if (!lavoro->ok)
            lavoro->errore = calcolo.UltimoErrore().isEmpty() ? file->UltimoErrore() : calcolo.UltimoErrore();
        lavoro->illeggibili = calcolo.GiorniIlleggibili();
        lavoro->righe = calcolo.RigheGiorno();
        file.reset();   // an unfinished file is removed here, on this thread
    });
    connect(lavoro->filo, &QThread::finished, this, &frmEventi::PresenzeFinite, Qt::QueuedConnection);
    lavoro->filo->start();
}

void frmEventi::PresenzeFinite()
{
    std::unique_ptr<Presenze> lavoro = std::move(presenze_);
    lavoro->filo->wait();
    delete lavoro->filo;
    occupato_ = false;
    if (lavoro->avanzamento)
        lavoro->avanzamento->Chiudi();
    if (chiudiDopo_) {
        ChiudiFinestra();
        return;
    }
    if (lavoro->annullata)
        return;
    if (!lavoro->ok)
        Messaggio(lavoro->errore, QMessageBox::NoIcon);
    else if (!lavoro->illeggibili.isEmpty())
        Messaggio(TestoGiorniIlleggibili(Amb().Lingua(), lavoro->illeggibili), QMessageBox::Warning);
    else if (lavoro->righe == 0)
        Messaggio(msgNoEventsFound, QMessageBox::Information);
    else
        ConfermaFileScritto(lavoro->percorso, this);
}

void frmEventi::cmdChiudi_Click()
{
    ChiudiFinestra();
}

void frmEventi::closeEvent(QCloseEvent *e)
{
    if (occupato_) {
        // A close while searching or exporting (the program ending) stops the
        // search; the window closes when the job has returned.
        RicercaAttiva = false;
        annulla_ = true;
        if (presenze_)
            presenze_->annulla = true;
        chiudiDopo_ = true;
        e->ignore();
        return;
    }
    DataGrid.Svuota();
    rsCodici.Chiudi();
    rsElencoCognomi.Chiudi();
    rsElencoNomi.Chiudi();
    dbAnaCon.Chiudi();
    EliminaFile(ctx_.Percorso(nomi::CopiaRicerca()));
    EliminaFile(ricerca_.FileRisultati());
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
