#include "app/ui/mdiform1.h"

#include "app/ambienteprogramma.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "ui/finestra.h"
#include "app/ui/vassoio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "events/ui/frmeventi.h"
#include "events/ui/frmeventiodierni.h"
#include "events/ui/frmnumevod.h"
#include "events/ui/frmprnlastev.h"
#include "forward/ui/inoltro_ui.h"
#include "help/ui/frminfo.h"
#include "help/ui/frmistruzioni.h"
#include "help/ui/frmmessage.h"
#include "help/ui/splash.h"
#include "lang/messaggi.h"
#include "lang/ui/frmlingua.h"
#include "link/collegamento.h"
#include "link/configurazione.h"
#include "link/dispositivi.h"
#include "link/portaseriale.h"
#include "link/recupero.h"
#include "link/ricezione.h"
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "link/ui/frmutility.h"
#include "print/ui/frmimpstampa.h"
#include "registry/ui/frmlstutenti.h"
#include "schedule/ui/frmferie.h"
#include "schedule/ui/frmsettimana.h"
#include "security/passwords.h"
#include "security/flusso.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace ztr {

namespace {
MDIForm1 *istanza = nullptr;

// Panel widths in twips; panel 5 takes what is left.
constexpr int LarghezzaPannelli[6] = {2500, 700, 640, 1500, 0, 400};

// Text of panel 5 for a StatoInterfaccia.
QString TestoStato(int16_t stato)
{
    switch (stato) {
    case 0: return msgMultiprotocolInterfaceLine.toUpper();
    case 1: return msgMultiprotocolInterfaceNotLine.toUpper();
    case 2: return msgConfiguredSerialPortNot.toUpper();
    default: return {};
    }
}
} // namespace

MDIForm1 *MDIForm1::Istanza()
{
    return istanza;
}

MDIForm1::MDIForm1(QWidget *genitore)
    : QMainWindow(genitore)
    , link_(std::make_unique<Collegamento>())
    , ambiente_(std::make_unique<AmbienteProgramma>(*link_))
{
    istanza = this;
    setObjectName(QStringLiteral("MDIForm1"));
    area_ = new QMdiArea(this);
    area_->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(area_);
    RegistraPrincipale(this, area_);
    connect(ambiente_.get(), &Ambiente::Cambiato, this, &MDIForm1::Ambiente_Cambiato);
    setWindowIcon(QIcon(Percorso(QStringLiteral("Immagini/Ztr.bmp"))));
    CreaMenu();
    CreaBarraStato();
    CreaPassword();

    tmrShow.setSingleShot(true);
    tmrShow.setInterval(1000);
    tmrRefresh.setInterval(10000);
    tmrFlash.setInterval(300);
    connect(&tmrShow, &QTimer::timeout, this, &MDIForm1::tmrShow_Timer);
    connect(&tmrRefresh, &QTimer::timeout, this, &MDIForm1::tmrRefresh_Timer);
    connect(&tmrFlash, &QTimer::timeout, this, &MDIForm1::tmrFlash_Timer);

    Collegamento *l = link_.get();
    connect(l, &Collegamento::StatoCambiato, this, &MDIForm1::Link_StatoCambiato);
    connect(l, &Collegamento::IdentificazioneRichiesta, this, &MDIForm1::RiconfiguraInterfaccia);
    connect(l, &Collegamento::ProtocolloLetto, this, &MDIForm1::AggiornaProtocollo);
    connect(l, &Collegamento::NonRisponde, this, &MDIForm1::Link_NonRisponde);
    connect(l, &Collegamento::PortaPerduta, this, &MDIForm1::ConOrv_Perduta);
    connect(l, &Collegamento::RegistrazioneGuasta, this, &MDIForm1::Link_RegistrazioneGuasta);
    connect(l, &Collegamento::EventiSospesi, this, &MDIForm1::Link_EventiSospesi);
    connect(l, &Collegamento::ArchivioAccantonato, this, &MDIForm1::Link_ArchivioAccantonato);
    connect(l, &Collegamento::DispositivoTornato, this, &MDIForm1::Link_DispositivoTornato);
    connect(l, &Collegamento::StatoCambiato, vassoio_, &Vassoio::Stato);
    connect(l, &Collegamento::NonRisponde, vassoio_, &Vassoio::NonRisponde);
    connect(l, &Collegamento::PortaPerduta, vassoio_, &Vassoio::PortaPerduta);
    connect(l, &Collegamento::RegistrazioneGuasta, vassoio_, &Vassoio::RegistrazioneGuasta);
    connect(l, &Collegamento::EventiSospesi, vassoio_, &Vassoio::EventiSospesi);
}

Ambiente &MDIForm1::Amb()
{
    return *ambiente_;
}

MDIForm1::~MDIForm1()
{
    // The child windows go while the link still exists: a window open to the
    // end may hold it (the configuration window suspends the checks).
    qDeleteAll(area_->subWindowList());
    if (istanza == this)
        istanza = nullptr;
}

// ------------------------------------------------------------------ menus

void MDIForm1::CreaMenu()
{
    QMenuBar *mb = menuBar();
    auto voce = [this](QMenu *menu, const char *nome, void (MDIForm1::*f)()) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(nome));
        if (f)
            connect(a, &QAction::triggered, this, f);
        return a;
    };
    auto separatore = [](QMenu *menu, const char *nome) {
        QAction *a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    mnuFile = mb->addMenu(QString());
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuImpPrn = voce(mnuFile, "mnuImpPrn", nullptr);
    CreaDesktop();
    mnuLinea = separatore(mnuFile, "mnuLinea");
    mnuExit = voce(mnuFile, "mnuExit", nullptr);
    connect(mnuExit, &QAction::triggered, this, [this] { close(); });

    mnuAnagrafica = mb->addMenu(QString());
    mnuAnagrafica->setObjectName(QStringLiteral("mnuAnagrafica"));
    mnuUtenti = voce(mnuAnagrafica, "mnuUtenti", &MDIForm1::mnuUtenti_Click);
    mnuFascieOr = voce(mnuAnagrafica, "mnuFascieOr", &MDIForm1::mnuFascieOr_Click);
    mnuProgFerie = voce(mnuAnagrafica, "mnuProgFerie", &MDIForm1::mnuProgFerie_Click);

    mnuConsult = mb->addMenu(QString());
    mnuConsult->setObjectName(QStringLiteral("mnuConsult"));
    mnuEventi = voce(mnuConsult, "mnuEventi", nullptr);
    // Failures while showing the search window are ignored.
    connect(mnuEventi, &QAction::triggered, this, [this] { Unica<frmEventi>(Amb())->Apri(); });
    mnuEventiOdierni = voce(mnuConsult, "mnuEventiOdierni", nullptr);
    mnuPrnLastEv = voce(mnuConsult, "mnuPrnLastEv", nullptr);
    mnuLineaCons = separatore(mnuConsult, "mnuLineaCons");
    mnuNumEvOdVis = voce(mnuConsult, "mnuNumEvOdVis", nullptr);

    mnuStrumenti = mb->addMenu(QString());
    mnuStrumenti->setObjectName(QStringLiteral("mnuStrumenti"));
    mnuImpCom = voce(mnuStrumenti, "mnuImpCom", &MDIForm1::mnuImpCom_Click);
    mnuLetConfInt = voce(mnuStrumenti, "mnuLetConfInt", &MDIForm1::mnuLetConfInt_Click);
    mnuUtility = voce(mnuStrumenti, "mnuUtility", &MDIForm1::mnuUtility_Click);
    mnuImpContZtr = voce(mnuStrumenti, "mnuImpContZtr", &MDIForm1::mnuImpContZtr_Click);
    mnuLinea4 = separatore(mnuStrumenti, "mnuLinea4");
    mnuLingua = voce(mnuStrumenti, "mnuLingua", &MDIForm1::mnuLingua_Click);
    mnuLinea3 = separatore(mnuStrumenti, "mnuLinea3");
    mnuAttPass = voce(mnuStrumenti, "mnuAttPass", nullptr);
    mnuAttPassUte = voce(mnuStrumenti, "mnuAttPassUte", nullptr);
    mnuAttPassUty = voce(mnuStrumenti, "mnuAttPassUty", nullptr);
    connect(mnuAttPass, &QAction::triggered, this, [this] { mnuAttPass_Click(1); });
    connect(mnuAttPassUte, &QAction::triggered, this, [this] { mnuAttPass_Click(2); });
    connect(mnuAttPassUty, &QAction::triggered, this, [this] { mnuAttPass_Click(3); });

    mnuHelp = mb->addMenu(QString());
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuIstrZTR = voce(mnuHelp, "mnuIstrZTR", nullptr);
    mnuIstr720 = voce(mnuHelp, "mnuIstr720", nullptr);
    mnuIstrSwZTR = voce(mnuHelp, "mnuIstrSwZTR", nullptr);
    connect(mnuIstrZTR, &QAction::triggered, this, [this] { mnuIstruzioni_Click(1); });
    connect(mnuIstrSwZTR, &QAction::triggered, this, [this] { mnuIstruzioni_Click(2); });
    connect(mnuIstr720, &QAction::triggered, this, [this] { mnuIstruzioni_Click(3); });
    mnuLineaH = separatore(mnuHelp, "mnuLineaH");
    mnuAbout = voce(mnuHelp, "mnuAbout", &MDIForm1::mnuAbout_Click);

    // Listings and today's events.
    connect(mnuImpPrn, &QAction::triggered, this, [this] { Unica<frmImpStampa>(Amb())->Apri(); });
    connect(mnuEventiOdierni, &QAction::triggered, this, [this] {
        frmEventiOdierni *v = Unica<frmEventiOdierni>(Amb());
        v->Apri();
        v->ImpostaNumRighe(NumEventiOdierni);
    });
    connect(mnuPrnLastEv, &QAction::triggered, this, [this] {
        Unica<frmPrnLastEv>(Amb())->Apri();
    });
    connect(mnuNumEvOdVis, &QAction::triggered, this, [this] { Unica<frmNumEvOd>(Amb())->Apri(); });
}

void MDIForm1::AbilitaMenuPrincipali(bool abilita)
{
    for (QMenu *m : {mnuFile, mnuAnagrafica, mnuConsult, mnuStrumenti, mnuHelp})
        m->menuAction()->setEnabled(abilita);
}

void MDIForm1::AbilitaAnagrafica(bool abilita)
{
    mnuAnagrafica->menuAction()->setEnabled(abilita);
}

void MDIForm1::AbilitaDiagnostica(bool abilita)
{
    mnuUtility->setEnabled(abilita);
}

bool MDIForm1::MenuPrincipaliAbilitati() const
{
    return mnuFile->menuAction()->isEnabled();
}

void MDIForm1::Ambiente_Cambiato(const QString &chiave)
{
    if (chiave == Ambiente::LINGUA)
        ImpostaTestiPrincipale();
    else if (chiave == Ambiente::NUMEVOD)
        mnuNumEvOdVis->setText(msgNumberDailyEventsDisplay + QStringLiteral(" (")
                               + QString::number(NumEventiOdierni) + QLatin1Char(')'));
}

void MDIForm1::ImpostaTestiPrincipale()
{
    titolo_ = msgMultiprotocolInterface + QStringLiteral(" - V") + Versione;
    setWindowTitle(titolo_);
    mnuFile->setTitle(msgFile);
    mnuImpPrn->setText(msgSetPrinter2);
    mnuExit->setText(msgQuit);
    mnuAnagrafica->setTitle(msgData);
    mnuUtenti->setText(msgUserList);
    mnuFascieOr->setText(msgWeeklyProgramming);
    mnuProgFerie->setText(msgHolidayProgramming);
    mnuConsult->setTitle(msgBrowse);
    mnuEventi->setText(msgSearchEvents);
    mnuEventiOdierni->setText(msgLastEvents2);
    mnuPrnLastEv->setText(msgPrintLastEvents);
    mnuNumEvOdVis->setText(msgNumberDailyEventsDisplay + QStringLiteral(" (")
                           + QString::number(NumEventiOdierni) + QLatin1Char(')'));
    mnuStrumenti->setTitle(msgTools);
    mnuImpCom->setText(msgSerialPortSettings2);
    mnuLetConfInt->setText(msgReadingInterfaceSettings);
    mnuUtility->setText(msgDiagnostics2);
    mnuImpContZtr->setText(msgZtrControlSettings2);
    mnuLingua->setText(msgLanguage2);
    password_->AggiornaVoci();
    ImpostaTestiInoltro(*this);
    mnuHelp->setTitle(msgHelpMenu);
    mnuIstrZTR->setText(msgZtr710HardwareInstructions);
    mnuIstr720->setText(msgZtr720HardwareInstructions);
    mnuIstrSwZTR->setText(msgZtrSoftwareInstructions710);
    mnuAbout->setText(msgMultiprotocolInterfaceInformation);
    mnuAvvioAccesso->setText(msgStartAtLogin);
    mnuNotifiche->setText(msgDesktopNotifications);
    vassoio_->ImpostaTesti();
    if (!Pannello(1)->text().isEmpty())
        Pannello(1)->setText(DataEstesa());
    if (!Pannello(5)->text().isEmpty())
        ImpostaStato(TestoStato(link_->Stato()));
}

namespace {
const QString &TestoAbilita(int16_t tipo)
{
    switch (tipo) {
    case PassUtenti: return msgEnableUserPassword;
    case PassDiagnostica: return msgEnableUtilityDiagnosticsPassword;
    default: return msgEnableMainPassword;
    }
}

const QString &TestoDisabilita(int16_t tipo)
{
    switch (tipo) {
    case PassUtenti: return msgDisableUserPassword;
    case PassDiagnostica: return msgDisableUtilityDiagnosticsPassword;
    default: return msgDisableMainPassword;
    }
}
} // namespace

QAction *MDIForm1::VocePassword(int16_t tipo) const
{
    return tipo == PassUtenti ? mnuAttPassUte : tipo == PassDiagnostica ? mnuAttPassUty : mnuAttPass;
}

void MDIForm1::ImpostaVocePassword(int16_t tipo, bool disabilita)
{
    VocePassword(tipo)->setText(disabilita ? TestoDisabilita(tipo) : TestoAbilita(tipo));
}

// ------------------------------------------------------------- status bar

void MDIForm1::CreaBarraStato()
{
    QStatusBar *sb = statusBar();
    sb->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(sb);
        l->setObjectName(QStringLiteral("Pannello%1").arg(i + 1));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(i == 2 || i == 5 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // The long date may need more than its width in some languages.
        if (i == 0)
            l->setMinimumWidth(Px(LarghezzaPannelli[i]));
        else if (LarghezzaPannelli[i])
            l->setFixedWidth(Px(LarghezzaPannelli[i]));
        pannelli_[i] = l;
        sb->addWidget(l, i == 4 ? 1 : 0);
    }
}

void MDIForm1::ImpostaImmagine(int pannello, const QString &relativo)
{
    immagini_[pannello - 1] = relativo;
    QPixmap p(Percorso(relativo));
    const int h = std::max(16, Pannello(pannello)->height() - 4);
    Pannello(pannello)->setPixmap(p.isNull() ? QPixmap() : p.scaledToHeight(std::min(h, 20), Qt::SmoothTransformation));
}

void MDIForm1::ImpostaStato(const QString &testo)
{
    Pannello(5)->setText(testo);
}

QString MDIForm1::StatoMostrato() const
{
    return Pannello(5)->text();
}

void MDIForm1::AggiornaDataOra()
{
    Pannello(1)->setText(DataEstesa());
    Pannello(2)->setText(OraDiSistema().left(5));
}

void MDIForm1::AggiornaFascia()
{
    // Bands or holidays that cannot be read leave the picture and the RTS line as they are.
    const std::optional<bool> abilitata = orario_.Abilitata();
    if (!abilitata)
        return;
    ImpostaImmagine(3, *abilitata ? QStringLiteral("Immagini/Time_En.bmp") : QStringLiteral("Immagini/Time_Dis.bmp"));
    link_->ImpostaRTS(ProgrammaOrario::RtsAlzato(*abilitata));
}

// ----------------------------------------------------------------- load

void MDIForm1::CopriAreaDiLavoro()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The frame's widths are known once the window is shown.
    const QRect cornice = frameGeometry(), interno = geometry();
    const QMargins bordo(interno.left() - cornice.left(), interno.top() - cornice.top(),
                         cornice.right() - interno.right(), cornice.bottom() - interno.bottom());
    setGeometry(area.marginsRemoved(bordo));
}

bool MDIForm1::Carica()
{
    // The whole desktop work area.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    // Panel 5 takes what the others leave, less 1000 twips, computed once.
    int altri = 1000;
    for (int t : LarghezzaPannelli)
        altri += t;
    Pannello(5)->setMinimumWidth(std::max(Px(1500), width() - Px(altri)));
    // Process and window state.
    MessaggioAperto = false;
    ChiusuraDaProgramma = false;
    StatoInterfaccia = link_->Stato();
    link_->ImpostaContesto(Contesto{CartellaProgramma(), PasswordArchivi});
    orario_.ImpostaContesto(link_->Ctx());
    link_->ImpostaMinutiControllo(MinutiControllo);
    DiagnosticaAperta = false;
    ListaUtentiAperta = SerialeAperta = ControlloAperto = false;
    Istruzioni710Aperta = Istruzioni720Aperta = IstruzioniSwAperta = false;
    SettimanaAperta = FerieAperta = false;
    erroriCaricamento_.clear();
    CaricaDesktop();
    show();
    CopriAreaDiLavoro();
    // No input under the splash window.
    setEnabled(false);
    splash_ = new Splash(Amb());
    splash_->Apri();
    // Status bar and texts.
    ImpostaTestiPrincipale();
    // Reception copy of the registry (a missing user archive is reported
    // once the splash window has gone).
    if (QString errore; !link_->ApriAnagrafica(&errore))
        erroriCaricamento_ << errore;
    // Bands and holidays.
    if (!orario_.ApriFasce())
        erroriCaricamento_ << orario_.UltimoErrore();
    if (!orario_.ApriFerie())
        erroriCaricamento_ << orario_.UltimoErrore();
    // Date, time, schedule picture and RTS line.
    AggiornaDataOra();
    ImpostaImmagine(6, QStringLiteral("Immagini/Led_G.bmp"));
    AggiornaFascia();
    tmrShow.start();
    // Events the last run could not store, in the archives of their days;
    // then today's archive (a failure is told as an outage), reception armed.
    QString aParte;
    if (const int n = link_->Recupera(&aParte); n > 0)
        recuperati_ = msgEventsRecovered.arg(n).arg(aParte.isEmpty() ? link_->PercorsoRecupero() : aParte);
    link_->ApriArchivioGiorno();
    // The forwarder to destinations beyond this PC (none unless set up).
    // The tray's tooltip shows a destination not reached and the events not yet sent.
    ServizioInoltro *inoltro = InstallaInoltro(*this, Amb(), link_->Ctx(), mnuStrumenti);
    connect(&inoltro->Motore(), &Inoltratore::StatoCambiato, vassoio_,
            [this, inoltro] { vassoio_->Inoltro(inoltro->NonRaggiunte(), inoltro->Motore().InAttesa()); });
    link_->ImpostaSoglia(1);
    tmrRefresh.start();
    emit Caricata();
    return true;
}

void MDIForm1::tmrShow_Timer()
{
    tmrShow.stop();
    setEnabled(true);
    if (splash_)
        splash_->ChiudiFinestra();
    CopriAreaDiLavoro();
    if (!EsisteFile(Percorso(nomi::Registro()))) {
        Messaggio(msgMissingDamagedFileReinstall, QMessageBox::Critical);
        ChiudiDaProgramma();
        return;
    }
    for (const QString &e : std::exchange(erroriCaricamento_, {}))
        SegnalaArchivio(e);
    if (!recuperati_.isEmpty())
        MessaggioNonBloccante(std::exchange(recuperati_, {}), QMessageBox::Information);
    if (!password_->Leggi()) {
        Messaggio(msgCorruptFilePassword, QMessageBox::Critical);
        ChiudiDaProgramma();
        return;
    }
    // Captions of the password entries; the port opens at once, or after
    // the main password.
    password_->Avvio();
    NascondiNelVassoio();
    emit Avviata();
}

// -------------------------------------------------------------- the end

void MDIForm1::ChiudiDaProgramma()
{
    chiusuraForzata_ = true;
    close();
}

void MDIForm1::TerminaDaSegnale()
{
    NessunaDomanda();
    // Open boxes are answered as cancelled; the end comes once their loops are over.
    for (int i = 0; i < 50 && QApplication::activeModalWidget(); ++i) {
        QWidget *m = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    }
    QTimer::singleShot(0, this, [this] {
        // A start-up prompt pending has kept the splash or the menus off.
        setEnabled(true);
        ChiudiDaProgramma();
    });
}

void MDIForm1::closeEvent(QCloseEvent *e)
{
    // A pending password prompt or first-run port choice keeps the window open.
    if (!chiusuraForzata_ && !MenuPrincipaliAbilitati()) {
        e->ignore();
        return;
    }
    const bool forzata = chiusuraForzata_;
    // Waiting events: one more try, then the recovery file; what neither
    // takes is lost unless the operator stays.
    // On a signal no line may come in between: characters wait in the port.
    if (forzata)
        link_->ImpostaSoglia(0);
    QStringList destinazioni;
    if (const QStringList persi = link_->UltimoTentativo(&destinazioni); !persi.isEmpty()) {
        if (forzata) {
            std::fprintf(stderr, "%s", IntestazioneRecupero);
            for (const QString &r : persi)
                std::fprintf(stderr, "%s\r\n", r.toUtf8().constData());
            std::fflush(stderr);
        } else if (Messaggio(msgEventsWouldBeLost.arg(persi.size())
                                 .arg(destinazioni.join(QStringLiteral("\r\n")), link_->PercorsoRecupero()),
                             QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes) {
            e->ignore();
            return;
        }
    }
    chiusuraForzata_ = true;   // the children close without their own refusals
    for (QMdiSubWindow *s : area_->subWindowList())
        if (auto *f = qobject_cast<FinestraFiglia *>(s->widget()))
            if (!f->ChiudiFinestra() && !forzata) {
                // The user list asked to save its changes and was told to stay.
                chiusuraForzata_ = false;
                e->ignore();
                return;
            }
    Scarica();
    e->accept();
}

void MDIForm1::Scarica()
{
    tmrShow.stop();
    tmrRefresh.stop();
    link_->FermaControlli();
    tmrFlash.stop();
    link_->ChiudiArchivi();
    orario_.Chiudi();
    // The interface stays enabled after the program has ended.
    link_->ImpostaRTS(false);
    link_->ChiudiPorta();
}

// ------------------------------------------------------------- reception

void MDIForm1::ConOrv_Carattere(char c)
{
    // The refresh keeps its own beat: postponing it after every line would
    // freeze the clock and the schedule while codes keep coming.
    link_->Carattere(c);
}

void MDIForm1::tmrRefresh_Timer()
{
    AggiornaDataOra();
    link_->Aggiorna();
    if (SettimanaAperta || FerieAperta)
        return;
    AggiornaFascia();
}

void MDIForm1::MostraDiagnostica()
{
    auto *d = Unica<frmUtility>(Amb());
    d->Apri();
}

// ------------------------------------------------------------- interface link

void MDIForm1::ApriPorta()
{
    if (PortaCom == 0) {
        AbilitaMenuPrincipali(false);
        auto *w = new frmImpCom(Amb(), true);
        objImpCom = w;
        SerialeAperta = true;
        connect(w, &frmImpCom::Chiudi, this, &MDIForm1::objImpCom_Chiudi);
        w->Apri();
        return;
    }
    AperturaPortaPrincipale();
}

void MDIForm1::AperturaPortaPrincipale()
{
    const QString dispositivo = DispositivoCom(PortaCom);
    if (!link_->ApriPorta(dispositivo)) {
        // A user outside the device's group is told how to get in.
        const QString gruppo = GruppoMancante(dispositivo);
        Messaggio(gruppo.isEmpty() ? msgSerialPortAlreadyOpen
                                   : msgNoAccessSerialDevice.arg(dispositivo, gruppo, UtenteCorrente()),
                  QMessageBox::Critical);
        return;
    }
    ImpostaStato(QString());
    LetturaConf();
}

void MDIForm1::AggiornaProtocollo(int16_t n)
{
    if (Protocollo == 0 || Protocollo != n) {
        QString errore;
        if (!ScriviImpostazione(QStringLiteral("PRTC"), QStringLiteral("PRTC=") + QString::number(n),
                                &errore)) {
            MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore,
                                  QMessageBox::Critical);
            return;
        }
        Protocollo = n;
    }
}

void MDIForm1::LetturaConf()
{
    // An answer puts the link on line (protocol, state, checks).
    if (link_->Identifica().Risposta) {
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_V.bmp"));
    } else if (link_->PortaAperta()) {   // a lost port is ConOrv_Perduta's to report
        Messaggio(msgMultiprotocolInterfaceNotCorrectly, QMessageBox::Critical);
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_R.bmp"));
        link_->ImpostaStato(Collegamento::NonInLinea);
    }
}

void MDIForm1::SegnalaArchivio(const QString &errore)
{
    MessaggioNonBloccante(msgArchiveCannotOpen + QStringLiteral("\r\n\r\n") + errore,
                          QMessageBox::Critical);
}

void MDIForm1::Link_RegistrazioneGuasta(const QString &errore)
{
    MessaggioNonBloccante(msgEventsNotStored + QStringLiteral("\r\n\r\n") + errore
                              + QStringLiteral("\r\n\r\n") + msgEventsKeptPending
                              + QStringLiteral("\r\n") + link_->PercorsoRecupero(),
                          QMessageBox::Critical);
}

void MDIForm1::Link_EventiSospesi(int numero)
{
    QLabel *p = Pannello(4);
    p->setText(numero > 0 ? msgEventsPending + QString::number(numero) : QString());
    p->setFixedWidth(std::max(Px(LarghezzaPannelli[3]),
                              p->fontMetrics().horizontalAdvance(p->text()) + Px(150)));
}

void MDIForm1::Link_ArchivioAccantonato(const QString &percorso)
{
    MessaggioNonBloccante(msgDamagedArchiveSetAside + QStringLiteral("\r\n") + percorso,
                          QMessageBox::Warning);
}

void MDIForm1::Link_StatoCambiato(int16_t stato)
{
    StatoInterfaccia = stato;
    ImpostaStato(TestoStato(stato));
}

void MDIForm1::RiconfiguraInterfaccia()
{
    if (!link_->Identifica().Risposta)
        return;
    if (MessaggioAperto && objMessage) {
        ChiusuraDaProgramma = true;
        objMessage->ChiudiFinestra();
    }
    ImpostaImmagine(6, QStringLiteral("Immagini/Led_V.bmp"));
}

void MDIForm1::ConOrv_Perduta()
{
    // The device vanished (an adapter pulled out): the link is in state 2 and
    // reception waits for a new port.
    Messaggio(msgConfiguredSerialPortNot, QMessageBox::Critical);
}

void MDIForm1::Link_DispositivoTornato()
{
    if (SerialeAperta || PortaCom == 0 || link_->PortaAperta())
        return;
    AperturaPortaPrincipale();
}

void MDIForm1::tmrCheck_Timer()
{
    link_->BattitoControllo();
}

void MDIForm1::Link_NonRisponde()
{
    tmrFlash.start();
    auto *w = new frmMessage(Amb());
    objMessage = w;
    connect(w, &frmMessage::Chiudi, this, &MDIForm1::objMessage_Chiudi);
    w->Apri();
    MessaggioAperto = true;
}

void MDIForm1::tmrFlash_Timer()
{
    if (MessaggioAperto && objMessage)
        objMessage->Attiva();
    lampeggio_ = !lampeggio_;
    setWindowTitle(lampeggio_ ? QStringLiteral("* ") + titolo_ + QStringLiteral(" *") : titolo_);
    QApplication::alert(this, 0);
}

void MDIForm1::objMessage_Chiudi()
{
    if (ChiusuraDaProgramma) {
        ChiusuraDaProgramma = false;
        link_->AvviaControlli();
    } else if (link_->Stato() != Collegamento::PortaNonDisponibile) {
        // A port lost meanwhile stays shown as such.
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_R.bmp"));
        link_->ImpostaStato(Collegamento::NonInLinea);
    }
    MessaggioAperto = false;
    tmrFlash.stop();
    lampeggio_ = false;
    setWindowTitle(titolo_);
}

void MDIForm1::mnuImpCom_Click()
{
    if (SerialeAperta)
        return;
    link_->ChiudiPorta();
    link_->FermaControlli();
    SerialeAperta = true;
    auto *w = new frmImpCom(Amb());
    objImpCom = w;
    connect(w, &frmImpCom::Chiudi, this, &MDIForm1::objImpCom_Chiudi);
    w->Apri();
}

void MDIForm1::objImpCom_Chiudi(int16_t porta, int16_t modo)
{
    if (modo == 1) {
        // The port chosen is used; the operator is told when it cannot be kept.
        PortaCom = porta;
        QString errore;
        if (!ScriviImpostazione(QStringLiteral("COM"), QStringLiteral("COM=") + QString::number(porta),
                                &errore))
            MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore,
                                  QMessageBox::Critical);
        AbilitaMenuPrincipali(true);
    }
    SerialeAperta = false;
    if (PortaCom != 0)
        AperturaPortaPrincipale();
}

void MDIForm1::mnuImpContZtr_Click()
{
    if (ControlloAperto)
        return;
    ControlloAperto = true;
    auto *w = new frmTempochk(Amb());
    objTempochk = w;
    connect(w, &frmTempochk::ModificaMin, this, &MDIForm1::objTempochk_ModificaMin);
    w->Apri();
}

void MDIForm1::objTempochk_ModificaMin(int16_t minuti)
{
    // The context has saved and kept the value.
    if (minuti != -1)
        link_->ImpostaMinutiControllo(minuti);
    ControlloAperto = false;
}

void MDIForm1::mnuLetConfInt_Click()
{
    Unica<frmConfInt>(Amb())->Apri();
}

// ------------------------------------------------------------- other menus

void MDIForm1::mnuUtenti_Click()
{
    if (ListaUtentiAperta)
        return;
    password_->RichiestaListaUtenti();
}

void MDIForm1::MostraListaUtenti()
{
    ListaUtentiAperta = true;
    // Passwords are stored in the registry, which the list replaces.
    for (QAction *a : {mnuAttPass, mnuAttPassUte, mnuAttPassUty})
        a->setEnabled(false);
    auto *f = new frmLstUtenti(Amb());
    objLstUtenti = f;
    connect(f, &frmLstUtenti::Chiudi, this, &MDIForm1::objLstUtenti_Chiudi);
    f->Apri();
}

void MDIForm1::mnuUtility_Click()
{
    if (DiagnosticaAperta)
        return;
    password_->RichiestaDiagnostica();
}

void MDIForm1::objLstUtenti_Chiudi(int16_t modo)
{
    // A saved list counts for reception from now on.
    if (QString errore; modo == 1 && !link_->ApriAnagrafica(&errore))
        SegnalaArchivio(errore);
    ListaUtentiAperta = false;
    for (QAction *a : {mnuAttPass, mnuAttPassUte, mnuAttPassUty})
        a->setEnabled(true);
}

void MDIForm1::objSettimana_Chiudi()
{
    SettimanaAperta = false;
    if (!orario_.ApriFasce())
        SegnalaArchivio(orario_.UltimoErrore());
    if (!FerieAperta)
        AggiornaFascia();
}

void MDIForm1::objFerie_Chiudi()
{
    FerieAperta = false;
    if (!orario_.ApriFerie())
        SegnalaArchivio(orario_.UltimoErrore());
    if (!SettimanaAperta)
        AggiornaFascia();
}

void MDIForm1::mnuFascieOr_Click()
{
    // One editor at a time; its archive is closed meanwhile.
    if (SettimanaAperta)
        return;
    orario_.ChiudiFasce();
    SettimanaAperta = true;
    auto *w = new frmSettimana(Amb());
    objSettimana = w;
    connect(w, &frmSettimana::Chiudi, this, &MDIForm1::objSettimana_Chiudi);
    w->Apri();
}

void MDIForm1::mnuProgFerie_Click()
{
    if (FerieAperta)
        return;
    orario_.ChiudiFerie();
    FerieAperta = true;
    auto *w = new frmFerie(Amb());
    objFerie = w;
    connect(w, &frmFerie::Chiudi, this, &MDIForm1::objFerie_Chiudi);
    w->Apri();
}

void MDIForm1::mnuLingua_Click()
{
    auto *w = Unica<frmLingua>(Amb());
    w->Apri();
}

void MDIForm1::mnuIstruzioni_Click(int numero)
{
    const Visore v = VisoreIstruzioni(numero);
    if (v.aperta && v.obj) {
        v.obj->Attiva();
        return;
    }
    if (!VisualizzatorePdfDisponibile()) {
        Messaggio(msgNoVersionAcrobatReader, QMessageBox::Warning);
        return;
    }
    auto *w = new frmIstruzioni(Amb(), static_cast<int16_t>(numero));
    connect(w, &frmIstruzioni::Chiudi, this, [this](int16_t n) { objIstr_Chiudi(n); });
    v.obj = w;
    v.aperta = true;
    w->Apri();
}

MDIForm1::Visore MDIForm1::VisoreIstruzioni(int numero)
{
    switch (numero) {
    case 1: return {Istruzioni710Aperta, objIstr710};
    case 2: return {IstruzioniSwAperta, objIstrSW};
    default: return {Istruzioni720Aperta, objIstr720};
    }
}

void MDIForm1::objIstr_Chiudi(int numero)
{
    VisoreIstruzioni(numero).aperta = false;
}

void MDIForm1::mnuAbout_Click()
{
    Unica<frmInfo>(Amb())->Apri();
}

} // namespace ztr
