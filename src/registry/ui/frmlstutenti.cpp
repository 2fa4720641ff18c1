#include "registry/ui/frmlstutenti.h"
#include "app/globali.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace ztr {

namespace {

void Riempi(QComboBox *c, const QVector<RigaUtente> &righe, bool cognomi)
{
    const QSignalBlocker b(c);
    c->clear();
    for (const RigaUtente &r : righe)
        c->addItem(cognomi ? r.Cognome : r.Nome, r.Codice);
    c->setCurrentIndex(-1);
}

// Selects the first item bound to the code; false when there is none.
bool ScegliCodice(QComboBox *c, const QString &codice)
{
    const QSignalBlocker b(c);
    const int i = c->findData(codice);
    c->setCurrentIndex(i);
    return i >= 0;
}

} // namespace

frmLstUtenti::frmLstUtenti(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), link_(&ambiente.Link()),
      lista_(std::make_unique<ListaUtenti>(ambiente.ContestoArchivi(), ambiente.Protocollo()))
{
    setObjectName(QStringLiteral("frmLstUtenti"));
    auto *v = new QVBoxLayout(this);

    FrameRicerca = new QGroupBox(msgSearch, this);
    FrameRicerca->setObjectName(QStringLiteral("FrameRicerca"));
    auto *r = new QHBoxLayout(FrameRicerca);
    auto combo = [&](QLabel *&l, const char *nl, const QString &t, QComboBox *&c, const char *nc) {
        l = new QLabel(t, FrameRicerca);
        l->setObjectName(QString::fromLatin1(nl));
        c = new QComboBox(FrameRicerca);
        c->setObjectName(QString::fromLatin1(nc));
        l->setBuddy(c);
        c->setMinimumWidth(Px(2800));
        c->setMaxVisibleItems(15);
        r->addWidget(l);
        r->addWidget(c);
    };
    combo(lblCognome, "lblCognome", msgSurname, dbcmbCognome, "dbcmbCognome");
    r->addSpacing(Px(400));
    combo(lblNome, "lblNome", msgName, dbcmbNome, "dbcmbNome");
    r->addStretch();
    v->addWidget(FrameRicerca);

    dbgrdDati = new GrigliaUtenti(this);
    dbgrdDati->setMinimumSize(Px(11200), Px(5200));
    v->addWidget(dbgrdDati);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setStyleSheet(QStringLiteral("color: red"));
    lblMessage->hide();

    auto pulsante = [&](QPushButton *&b, const char *nome, const QString &testo) {
        b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumWidth(Px(1500));
        b->setAutoDefault(false);
    };
    pulsante(cmdSalva, "cmdSalva", msgSave);
    pulsante(cmdChiudi, "cmdChiudi", msgCancel);
    pulsante(cmdNuovo, "cmdNuovo", msgNew);
    pulsante(cmdModifica, "cmdModifica", msgModify);
    pulsante(cmdElimina, "cmdElimina", msgDelete);
    pulsante(cmdStampa, "cmdStampa", msgPrint);
    pulsante(cmdAnteprima, "cmdAnteprima", msgPrintPreview);
    pulsante(cmdPrecod, "cmdPrecod", msgNewPrecoded);
    pulsante(cmdRicTx, "cmdRicTx", msgTxRecognition);
    pulsante(cmdDoppioni, "cmdDoppioni", msgDoubles);
    pulsante(cmdImporta, "cmdImporta", msgImportCsv);
    pulsante(cmdEsporta, "cmdEsporta", msgExportCsv);
    auto *b1 = new QHBoxLayout();
    for (QPushButton *b : {cmdNuovo, cmdModifica, cmdElimina, cmdPrecod, cmdRicTx})
        b1->addWidget(b);
    auto *b2 = new QHBoxLayout();
    for (QPushButton *b : {cmdDoppioni, cmdStampa, cmdAnteprima, cmdImporta, cmdEsporta})
        b2->addWidget(b);
    b2->addStretch();
    for (QPushButton *b : {cmdSalva, cmdChiudi})
        b2->addWidget(b);
    v->addLayout(b1);
    v->addLayout(b2);
    setWindowTitle(msgUserList2);
    QWidget *griglia = findChild<QWidget *>(QStringLiteral("dbgrdDati"));
    griglia->setAccessibleName(msgUserList2);
    // Tab order as the rows of buttons read, after the grid.
    QWidget *ordine[] = {griglia, cmdNuovo, cmdModifica, cmdElimina, cmdPrecod, cmdRicTx, cmdDoppioni,
                         cmdStampa, cmdAnteprima, cmdImporta, cmdEsporta, cmdSalva, cmdChiudi};
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(dbcmbCognome, &QComboBox::currentIndexChanged, this, &frmLstUtenti::dbcmbCognome_Change);
    connect(dbcmbNome, &QComboBox::currentIndexChanged, this, &frmLstUtenti::dbcmbNome_Change);
    connect(cmdSalva, &QPushButton::clicked, this, &frmLstUtenti::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmLstUtenti::cmdChiudi_Click);
    connect(cmdNuovo, &QPushButton::clicked, this, &frmLstUtenti::cmdNuovo_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmLstUtenti::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmLstUtenti::cmdElimina_Click);
    connect(cmdStampa, &QPushButton::clicked, this, &frmLstUtenti::cmdStampa_Click);
    connect(cmdAnteprima, &QPushButton::clicked, this, &frmLstUtenti::cmdAnteprima_Click);
    connect(cmdPrecod, &QPushButton::clicked, this, &frmLstUtenti::cmdPrecod_Click);
    connect(cmdRicTx, &QPushButton::clicked, this, &frmLstUtenti::cmdRicTx_Click);
    connect(cmdDoppioni, &QPushButton::clicked, this, &frmLstUtenti::cmdDoppioni_Click);
    connect(cmdImporta, &QPushButton::clicked, this, &frmLstUtenti::cmdImporta_Click);
    connect(cmdEsporta, &QPushButton::clicked, this, &frmLstUtenti::cmdEsporta_Click);
    tmrLoad.setSingleShot(true);
    tmrRicOn.setSingleShot(true);
    tmrStampa.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this, &frmLstUtenti::tmrLoad_Timer);
    connect(&tmrRicOn, &QTimer::timeout, this, &frmLstUtenti::tmrRicOn_Timer);
    // During the recognition a received code is taken at once.
    if (link_)
        connect(link_, &Collegamento::CodiceRicevuto, this, &frmLstUtenti::Link_CodiceRicevuto);

    modello_ = new ModelloUtenti(*lista_, this);
    modello_->Scritta = [this](const QString &errore) {
        if (!errore.isEmpty())
            Messaggio(errore, QMessageBox::NoIcon, QMessageBox::Ok, this);
        RiempiCombo();
    };
    dbgrdDati->CellaCambiata = [this](QLineEdit *c) { dbgrdDati_Change(c); };
}

frmLstUtenti::~frmLstUtenti()
{
    // An import still running is stopped; nothing it did is put in place.
    fermaImportazione_ = true;
    if (importazione_.joinable())
        importazione_.join();
}

bool frmLstUtenti::Apri()
{
    Mostra(0, 0, FissaImmobile);
    if (!lista_->Apri()) {
        Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon);
        Esito(2);
        chiusuraPropria_ = true;
        ChiudiFinestra();
        return false;
    }
    tmrLoad.start(100);
    if (Amb().StatoInterfaccia() != 0)
        cmdRicTx->setEnabled(false);
    RiempiCombo();
    return true;
}

void frmLstUtenti::Abilita(bool abilita)
{
    if (QMdiSubWindow *s = Sotto())
        s->setEnabled(abilita);
    else
        setEnabled(abilita);
}

bool frmLstUtenti::Vuota()
{
    if (!lista_->Vuota())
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
    pr->Aggiorna(true);
    return pr;
}

void frmLstUtenti::RiempiCombo()
{
    Riempi(dbcmbCognome, lista_->PerCognome(), true);
    Riempi(dbcmbNome, lista_->PerNome(), false);
}

void frmLstUtenti::MostraCorrente(int colonna)
{
    const int riga = lista_->Posizione();
    if (riga < 0 || !vista_)
        return;
    if (colonna < 0)
        colonna = std::max(0, dbgrdDati->currentIndex().column());
    const QModelIndex i = vista_->mapFromSource(modello_->index(riga, colonna));
    dbgrdDati->setCurrentIndex(i);
    dbgrdDati->scrollTo(i);
}

// ------------------------------------------------------------------ load

void frmLstUtenti::tmrLoad_Timer()
{
    tmrLoad.stop();
    if (!lista_->Vuota()) {
        frmRicercapr *pr = Avanzamento(msgLoadUsers, lista_->Righe());
        occupata_ = true;
        const bool ok = lista_->AggiornaTroncati([pr](int fatti, int) {
            pr->ImpostaValore(fatti);
            pr->Aggiorna();
        });
        occupata_ = false;
        pr->Chiudi();
        if (!ok)
            Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
        if (!ProtocolloConRegola(lista_->Protocollo()))
            cmdDoppioni->setEnabled(false);
        RiempiCombo();
    }
    // The view may be sorted by a click on a header; the list keeps code order.
    vista_ = new OrdineVista(this);
    vista_->setSourceModel(modello_);
    dbgrdDati->setModel(vista_);
    OrdinaDalClic(dbgrdDati);
    IntestazioniIntere(dbgrdDati);
    QVector<int> larghezze = {1300, 700, 2300, 2300, 2600, 1500};
    for (int &l : larghezze)
        l = Px(l);
    QVector<QStringList> testi;
    for (const QString *t : {&msgCode2, &msgType, &msgUserSurname, &msgUserFirstName,
                             &msgAdditionalInformation, &msgTruncatedCode})
        testi << InOgniLingua(t);
    LarghezzePerIntestazioni(dbgrdDati, larghezze, testi);
    connect(dbgrdDati->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i, const QModelIndex &) {
                lblMessage->clear();
                if (i.isValid())
                    lista_->VaiA(vista_->mapToSource(i).row());
            });
    MostraCorrente(0);
}

// ---------------------------------------------------------------- search

void frmLstUtenti::CercaDaCombo(QComboBox *scelto, QComboBox *altro, bool perCognome)
{
    if (lista_->Vuota() || scelto->currentText().isEmpty())
        return;
    const QString codice = scelto->currentData().toString();
    const QString testoAltro = perCognome ? lista_->NomeDi(codice) : lista_->CognomeDi(codice);
    if (testoAltro.isEmpty() || !ScegliCodice(altro, codice)) {
        const QSignalBlocker b(altro);
        altro->setCurrentIndex(-1);
    }
    if (lista_->Trova(codice))
        MostraCorrente();
}

void frmLstUtenti::dbcmbCognome_Change()
{
    CercaDaCombo(dbcmbCognome, dbcmbNome, true);
}

void frmLstUtenti::dbcmbNome_Change()
{
    CercaDaCombo(dbcmbNome, dbcmbCognome, false);
}

// -------------------------------------------------------------- editing

void frmLstUtenti::dbgrdDati_Change(QLineEdit *cella)
{
    lblMessage->clear();
    lista_->Modificato = true;
    if (cella->text().size() > LunghezzaCampo) {
        cella->setText(cella->text().left(LunghezzaCampo));
        lblMessage->setText(msgMax15Car);
    }
}

void frmLstUtenti::cmdElimina_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const RigaUtente u = lista_->Corrente();
    if (Messaggio(msgDeleteUser + u.Cognome + QLatin1Char(' ') + u.Nome + QStringLiteral(" ?"),
                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const int colonna = dbgrdDati->currentIndex().column();
    if (!lista_->Elimina())
        Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    modello_->Ricarica();
    RiempiCombo();
    MostraCorrente(colonna);
}

// ------------------------------------------------------- child windows

void frmLstUtenti::cmdNuovo_Click()
{
    dbgrdDati->ConfermaModifica();
    tipoModifica_.clear();
    objInsCodice = new frmInsCodice(Amb(), lista_.get(), QStringLiteral("NUOVO"), QStringLiteral("-1"));
    connect(objInsCodice, &frmInsCodice::Chiudi, this, &frmLstUtenti::objInsCodice_Chiudi);
    Abilita(false);
    objInsCodice->Apri(Sotto());
}

void frmLstUtenti::cmdModifica_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const RigaUtente u = lista_->Corrente();
    // The row chosen is the one changed, also when its code exists as TX and DKS.
    tipoModifica_ = u.Tipo;
    objInsCodice = new frmInsCodice(Amb(), lista_.get(), QStringLiteral("MODIFICA"), u.Codice);
    connect(objInsCodice, &frmInsCodice::Chiudi, this, &frmLstUtenti::objInsCodice_Chiudi);
    Abilita(false);
    objInsCodice->Apri(Sotto());
}

void frmLstUtenti::objInsCodice_Chiudi(const QString &Codice, const QString &Tipo,
                                       int16_t Modalita, const QString &CodiceMod)
{
    Abilita(true);
    if (Modalita != 1)
        return;
    if (!lista_->RegistraCodice(Codice, Tipo, CodiceMod, tipoModifica_))
        Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    modello_->Ricarica();
    RiempiCombo();
    // A new user's surname is what the operator types next.
    MostraCorrente(CodiceMod == QLatin1String("-1") ? 2 : 0);
    dbgrdDati->setFocus();
}

void frmLstUtenti::cmdPrecod_Click()
{
    dbgrdDati->ConfermaModifica();
    objAddCod = new frmAddCod(Amb());
    connect(objAddCod, &frmAddCod::Chiudi, this, &frmLstUtenti::objAddCod_Chiudi);
    Abilita(false);
    objAddCod->Apri(Sotto());
}

void frmLstUtenti::objAddCod_Chiudi(int16_t Modal, const QString &PrimoCod)
{
    Abilita(true);
    if (Modal != 1)
        return;
    lista_->DopoPrecodificati(PrimoCod);
    modello_->Ricarica();
    RiempiCombo();
    MostraCorrente(0);
}

void frmLstUtenti::cmdDoppioni_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    const Contesto ctx = Amb().ContestoArchivi();
    QPointer<frmRicercapr> pr;
    QStringList righe;
    occupata_ = true;
    const bool ok = lista_->CercaDoppioni(msgRealCode, msgTruncatedCode2, righe,
                                          [&](int fatti, int totale) {
                                              if (!pr)
                                                  pr = Avanzamento(msgFindDoubles, totale);
                                              pr->ImpostaValore(fatti);
                                              pr->Aggiorna();
                                          });
    occupata_ = false;
    if (pr)
        pr->Chiudi();
    QString errore = ok ? QString() : lista_->UltimoErrore();
    if (ok && !righe.isEmpty() && ScriviReportDoppioni(ctx, righe, &errore)) {
        objRepDoppioni = new frmRepDoppioni(Amb());
        connect(objRepDoppioni, &frmRepDoppioni::Chiudi, this, &frmLstUtenti::objRepDoppioni_Chiudi);
        Abilita(false);
        objRepDoppioni->Apri(Sotto());
        return;
    }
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
    return t.size() <= LunghezzaMostrata ? t : t.left(LunghezzaMostrata - 1) + QChar(0x2026);
}

// The summary of an import, in the box's words.
QString Riepilogo(const EsitoImportazioneCsv &esito, const QString &errore)
{
    const QVector<RigaScartata> &scartate = esito.esame.scartate;
    QString testo = msgImportSummary.arg(esito.aggiunti).arg(scartate.size()).arg(esito.esame.tagliate.size());
    const int elencati = std::min<int>(ScartiElencati, scartate.size());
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
    dbgrdDati->ConfermaModifica();
    const QString file = NomeDaAprire(this, TogliAmpersand(msgImportCsv), msgCsvFiles);
    if (!file.isEmpty())
        Importa(file);
}

void frmLstUtenti::cmdEsporta_Click()
{
    dbgrdDati->ConfermaModifica();
    QString file = NomeDaSalvare(this, TogliAmpersand(msgExportCsv), QString(), msgCsvFiles);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    Esporta(file);
}

bool frmLstUtenti::Importa(const QString &file)
{
    dbgrdDati->ConfermaModifica();
    if (importazione_.joinable())
        return false;
    QFile f(file);
    QByteArray dati;
    if (f.open(QIODevice::ReadOnly))
        dati = f.readAll();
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
    pr->ImpostaMassimo(1);
    pr->ImpostaValore(0);
    pr->Apri(this);
    connect(pr, &frmRicercapr::Annulla, this, [this] { fermaImportazione_ = true; });
    occupata_ = true;
    fermaImportazione_ = false;
    const Contesto ctx = Amb().ContestoArchivi();
    const int protocollo = lista_->Protocollo();
    importazione_ = std::thread([this, ctx, protocollo, dati, file, pr = QPointer<frmRicercapr>(pr)] {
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
        }, &fermaImportazione_, &errore);
        const bool letti = esito->aggiunti == 0 || lista_->LeggiInsiemi(*nuovi);
        QMetaObject::invokeMethod(this, [this, esito, nuovi, errore, letti, file, pr] {
            FineImportazione(*esito, *nuovi, letti ? errore : lista_->UltimoErrore(), file);
            if (pr)
                pr->Chiudi();
        }, Qt::QueuedConnection);
    });
    return true;
}

void frmLstUtenti::FineImportazione(const EsitoImportazioneCsv &esito, ListaUtenti::Insiemi &nuovi,
                                    const QString &errore, const QString &file)
{
    importazione_.join();
    occupata_ = false;
    if (esito.aggiunti > 0) {
        lista_->MettiInsiemi(nuovi, esito.primoAggiunto);
        modello_->Ricarica();
        RiempiCombo();
        MostraCorrente(0);
    }
    if (esito.esame.nonTesto)
        Messaggio(msgImportNotText.arg(QDir::toNativeSeparators(file)), QMessageBox::Critical, QMessageBox::Ok,
                  this);
    else if (!esito.fermato)
        Messaggio(Riepilogo(esito, errore), errore.isEmpty() ? QMessageBox::Information : QMessageBox::Critical,
                  QMessageBox::Ok, this);
    emit ImportazioneFinita();
}

bool frmLstUtenti::Esporta(const QString &file)
{
    dbgrdDati->ConfermaModifica();
    const QVector<RigaUtente> utenti = lista_->Tutti();
    QString errore;
    if (!ScriviFileAtomico(file, ScriviCsv(utenti), &errore)) {
        Messaggio(msgCannotWriteFile.arg(QDir::toNativeSeparators(file)) + QStringLiteral("\r\n")
                      + errore,
                  QMessageBox::Critical, QMessageBox::Ok, this);
        return false;
    }
    Messaggio(msgExportedUsers.arg(utenti.size()).arg(QDir::toNativeSeparators(file)),
              QMessageBox::Information, QMessageBox::Ok, this);
    return true;
}

// ------------------------------------------------------- TX recognition

void frmLstUtenti::cmdRicTx_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    cmdRicTx->setEnabled(false);
    // Codes received before the press are delivered first: they do not count.
    if (link_)
        link_->Sincronizza();
    TentativiRic = 1;
    tmrRicOn.start(100);
}

void frmLstUtenti::Link_CodiceRicevuto(const EventoDecodificato &e)
{
    // Between two ticks of the wait only; a code entry window capturing
    // takes the code itself.
    if (!tmrRicOn.isActive() || (objInsCodice && objInsCodice->InCattura()))
        return;
    tmrRicOn.stop();
    Riconosci(e.codice, e.tipo);
}

void frmLstUtenti::Riconosci(const QString &codice, const QString &tipo)
{
    if (lista_->Trova(codice))
        MostraCorrente(0);
    else
        Messaggio(msgTheCode + QLatin1Char(' ') + tipo + QLatin1Char(' ') + codice
                      + QLatin1Char(' ') + msgStillNotDataList,
                  QMessageBox::Information, QMessageBox::Ok, this);
    MostraCorrente(0);
    cmdRicTx->setEnabled(true);
}

void frmLstUtenti::tmrRicOn_Timer()
{
    tmrRicOn.stop();
    if (++TentativiRic < 100)
        tmrRicOn.start(100);
    else
        cmdRicTx->setEnabled(true);
}

// ------------------------------------------------------------- printing

void frmLstUtenti::cmdStampa_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    if (Amb().IndiceStampante() == -1) {
        Messaggio(msgNoPrinterInstalled, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    StampaListinoSuStampante(this, tmrStampa, Amb().StampanteCorrente(), ListinoUtenti, ValoriRighe(ListinoUtenti, lista_->Tutti()));
}

void frmLstUtenti::cmdAnteprima_Click()
{
    dbgrdDati->ConfermaModifica();
    if (Vuota())
        return;
    AnteprimaListino(this, Amb().StampanteCorrente(), ListinoUtenti, ValoriRighe(ListinoUtenti, lista_->Tutti()));
}

bool frmLstUtenti::StampaLista(QPagedPaintDevice &dispositivo, QString *errore)
{
    return StampaListino(&dispositivo, ListinoUtenti, ValoriRighe(ListinoUtenti, lista_->Tutti()),
                         errore);
}

// ---------------------------------------------------------- save, close

void frmLstUtenti::Esito(int16_t modalita)
{
    if (esito_)
        return;
    esito_ = true;
    emit Chiudi(modalita);
}

void frmLstUtenti::Chiusura(int16_t modalita)
{
    Esito(modalita);
    chiusuraPropria_ = true;
    ChiudiFinestra();
}

void frmLstUtenti::cmdSalva_Click()
{
    dbgrdDati->ConfermaModifica();
    if (!lista_->Salva()) {
        // The registry is unchanged and the edits are still in the working copy.
        Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
        modello_->Ricarica();
        return;
    }
    Chiusura(1);
}

void frmLstUtenti::cmdChiudi_Click()
{
    dbgrdDati->ConfermaModifica();
    if (lista_->Modificato
        && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No, this)
            != QMessageBox::Yes)
        return;
    if (!lista_->Annulla())
        Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
    Chiusura(2);
}

void frmLstUtenti::closeEvent(QCloseEvent *e)
{
    if (chiusuraPropria_ || esito_) {
        FinestraFiglia::closeEvent(e);
        return;
    }
    // The close box, or the main window closing; not in the middle of a run
    // over the working copy, which the progress window lets the screen repaint.
    // An import is stopped first (nothing of it is added).
    if (occupata_) {
        fermaImportazione_ = true;
        e->ignore();
        return;
    }
    dbgrdDati->ConfermaModifica();
    tmrRicOn.stop();
    int16_t modalita = 2;
    if (lista_->Modificato) {
        const auto r = Messaggio(msgSaveChangesUserList, QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        if (r == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        if (r == QMessageBox::Yes) {
            if (!lista_->Salva()) {
                // Nothing is lost: the window stays open with the working copy.
                Messaggio(lista_->UltimoErrore(), QMessageBox::NoIcon, QMessageBox::Ok, this);
                modello_->Ricarica();
                e->ignore();
                return;
            }
            modalita = 1;
        }
    }
    if (modalita == 2)
        lista_->Annulla();
    Esito(modalita);
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
