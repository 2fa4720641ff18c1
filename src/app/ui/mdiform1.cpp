/*
 * Runs the main window: it builds menus, status bar and timers, owns the serial link and the
 * settings context through d_, and opens and tracks the child windows. Carica prepares archives,
 * schedule and link behind a splash window, then tmrShow_Timer reports the problems gathered and
 * hands over to the password step, after which the port is opened and the interface identified.
 * From there the link's signals drive the status panels and warnings, while tmrRefresh keeps clock
 * and schedule current. Open flags in d_ and a few globals stop a second copy of a window and tell
 * the timers which archives an editor has taken. Closing goes through closeEvent, which settles
 * waiting events and the children before Scarica releases archives and port.
 */
#include "app/ui/mdiform1.h"
#include "app/ui/mdiform1_dati.h"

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
// Set by the constructor and cleared by the destructor. Helpers that need the main window reach it
// through Istanza(), which gives null outside that span.
MDIForm1 *istanza = nullptr;

// Panel widths in twips; panel 5 takes what is left.
constexpr int LarghezzaPannelli[6] = {2500, 700, 640, 1500, 0, 400};

// Text of panel 5 for a StatoInterfaccia.
QString TestoStato(int16_t stato)
{
    // A state outside 0 to 2 gives an empty text, which leaves panel 5 blank.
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

// The context is built on a reference to the link, so link has to be initialised first and must
// outlive it. Members are initialised in declaration order, not in the order written here.
MDIForm1::Dati::Dati()
    : link(std::make_unique<Collegamento>())
    , ambiente(std::make_unique<AmbienteProgramma>(*link))
{
}

// Defined here, where the headers of the owned classes are included, because unique_ptr needs the
// complete types to delete them.
MDIForm1::Dati::~Dati() = default;

MDIForm1::MDIForm1(QWidget *genitore)
    : QMainWindow(genitore)
    , d_(std::make_unique<Dati>())
{
    // Set before anything else is built, so code called from the rest of the constructor can
    // already use Istanza().
    istanza = this;
    setObjectName(QStringLiteral("MDIForm1"));
    d_->area = new QMdiArea(this);
    d_->area->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(d_->area);
    RegistraPrincipale(this, d_->area);
    connect(d_->ambiente.get(), &Ambiente::Cambiato, this, &MDIForm1::Ambiente_Cambiato);
    setWindowIcon(QIcon(Percorso(QStringLiteral("Immagini/Ztr.bmp"))));
    CreaMenu();
    CreaBarraStato();
    CreaPassword();

    // Creates a timer owned by the window, named and connected but not running. Carica starts
    // tmrShow and tmrRefresh; Link_NonRisponde starts tmrFlash.
    auto timer = [this](const char *nome, int intervallo, void (MDIForm1::*f)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setInterval(intervallo);
        connect(t, &QTimer::timeout, this, f);
        return t;
    };
    d_->tmrShow = timer("tmrShow", 1000, &MDIForm1::tmrShow_Timer);
    // Start-up is finished once, so this timer fires a single time, one second after Carica starts
    // it.
    d_->tmrShow->setSingleShot(true);
    d_->tmrRefresh = timer("tmrRefresh", 10000, &MDIForm1::tmrRefresh_Timer);
    d_->tmrFlash = timer("tmrFlash", 300, &MDIForm1::tmrFlash_Timer);

    Collegamento *l = d_->link.get();
    connect(l, &Collegamento::StatoCambiato, this, &MDIForm1::Link_StatoCambiato);
    connect(l, &Collegamento::IdentificazioneRichiesta, this, &MDIForm1::RiconfiguraInterfaccia);
    connect(l, &Collegamento::ProtocolloLetto, this, &MDIForm1::AggiornaProtocollo);
    connect(l, &Collegamento::NonRisponde, this, &MDIForm1::Link_NonRisponde);
    connect(l, &Collegamento::PortaPerduta, this, &MDIForm1::ConOrv_Perduta);
    connect(l, &Collegamento::RegistrazioneGuasta, this, &MDIForm1::Link_RegistrazioneGuasta);
    connect(l, &Collegamento::EventiSospesi, this, &MDIForm1::Link_EventiSospesi);
    connect(l, &Collegamento::ArchivioAccantonato, this, &MDIForm1::Link_ArchivioAccantonato);
    connect(l, &Collegamento::DispositivoTornato, this, &MDIForm1::Link_DispositivoTornato);
    // The tray hears the same signals as the window. Slots run in the order of connection, so the
    // window has handled a signal before the tray does. The tray object must exist by this point.
    connect(l, &Collegamento::StatoCambiato, d_->vassoio, &Vassoio::Stato);
    connect(l, &Collegamento::NonRisponde, d_->vassoio, &Vassoio::NonRisponde);
    connect(l, &Collegamento::PortaPerduta, d_->vassoio, &Vassoio::PortaPerduta);
    connect(l, &Collegamento::RegistrazioneGuasta, d_->vassoio, &Vassoio::RegistrazioneGuasta);
    connect(l, &Collegamento::EventiSospesi, d_->vassoio, &Vassoio::EventiSospesi);
}

Ambiente &MDIForm1::Amb()
{
    return *d_->ambiente;
}

Collegamento &MDIForm1::Link()
{
    return *d_->link;
}

FlussoPassword &MDIForm1::Password()
{
    return *d_->password;
}

ProgrammaOrario &MDIForm1::Orario()
{
    return d_->orario;
}

QMdiArea *MDIForm1::Area() const
{
    return d_->area;
}

Vassoio &MDIForm1::Tray()
{
    return *d_->vassoio;
}

FinestraFiglia *MDIForm1::Figlia(Figlie f) const
{
    // Gives the stored pointer whatever the open flag says; Aperta answers whether the window
    // counts as open.
    switch (f) {
    case Figlie::LstUtenti: return d_->objLstUtenti;
    case Figlie::ImpCom: return d_->objImpCom;
    case Figlie::Tempochk: return d_->objTempochk;
    case Figlie::PassProg: return d_->objPassProg;
    case Figlie::Message: return d_->objMessage;
    case Figlie::Istr710: return d_->objIstr710;
    case Figlie::Istr720: return d_->objIstr720;
    case Figlie::IstrSW: return d_->objIstrSW;
    case Figlie::Settimana: return d_->objSettimana;
    case Figlie::Ferie: return d_->objFerie;
    }
    return nullptr;
}

bool MDIForm1::Aperta(Figlie f) const
{
    // Follows the flags that the open and close handlers keep. Two cases differ: PassProg has no
    // flag and is open while its pointer is set, and Message uses the global MessaggioAperto.
    switch (f) {
    case Figlie::LstUtenti: return d_->ListaUtentiAperta;
    case Figlie::ImpCom: return d_->SerialeAperta;
    case Figlie::Tempochk: return d_->ControlloAperto;
    case Figlie::PassProg: return d_->objPassProg;
    case Figlie::Message: return MessaggioAperto;
    case Figlie::Istr710: return d_->Istruzioni710Aperta;
    case Figlie::Istr720: return d_->Istruzioni720Aperta;
    case Figlie::IstrSW: return d_->IstruzioniSwAperta;
    case Figlie::Settimana: return d_->SettimanaAperta;
    case Figlie::Ferie: return d_->FerieAperta;
    }
    return false;
}

// Left to the QMainWindow base, the children would be deleted only after d_, and the link with it,
// had been destroyed.
MDIForm1::~MDIForm1()
{
    // The child windows go while the link still exists: a window open to the
    // end may hold it (the configuration window suspends the checks).
    qDeleteAll(d_->area->subWindowList());
    // A newer main window that has registered itself meanwhile keeps its place.
    if (istanza == this)
        istanza = nullptr;
}

// ------------------------------------------------------------------ menus

void MDIForm1::CreaMenu()
{
    QMenuBar *mb = menuBar();
    // Entries are created without text, since ImpostaTestiPrincipale fills in the captions and
    // does so again on a change of language. A null slot leaves the action unconnected, for the
    // callers that connect a lambda of their own.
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
    d_->mnuFile = mb->addMenu(QString());
    d_->mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Entries appear in the order they are created, so moving one of these calls moves the entry
    // on screen. The action itself is connected at the end of this method.
    d_->mnuImpPrn = voce(d_->mnuFile, "mnuImpPrn", nullptr);
    CreaDesktop();
    d_->mnuLinea = separatore(d_->mnuFile, "mnuLinea");
    d_->mnuExit = voce(d_->mnuFile, "mnuExit", nullptr);
    connect(d_->mnuExit, &QAction::triggered, this, [this] { close(); });

    d_->mnuAnagrafica = mb->addMenu(QString());
    d_->mnuAnagrafica->setObjectName(QStringLiteral("mnuAnagrafica"));
    d_->mnuUtenti = voce(d_->mnuAnagrafica, "mnuUtenti", &MDIForm1::mnuUtenti_Click);
    d_->mnuFascieOr = voce(d_->mnuAnagrafica, "mnuFascieOr", &MDIForm1::mnuFascieOr_Click);
    d_->mnuProgFerie = voce(d_->mnuAnagrafica, "mnuProgFerie", &MDIForm1::mnuProgFerie_Click);

    d_->mnuConsult = mb->addMenu(QString());
    d_->mnuConsult->setObjectName(QStringLiteral("mnuConsult"));
    d_->mnuEventi = voce(d_->mnuConsult, "mnuEventi", nullptr);
    // Failures while showing the search window are ignored.
    connect(d_->mnuEventi, &QAction::triggered, this, [this] { Unica<frmEventi>(Amb())->Apri(); });
    d_->mnuEventiOdierni = voce(d_->mnuConsult, "mnuEventiOdierni", nullptr);
    d_->mnuPrnLastEv = voce(d_->mnuConsult, "mnuPrnLastEv", nullptr);
    d_->mnuLineaCons = separatore(d_->mnuConsult, "mnuLineaCons");
    d_->mnuNumEvOdVis = voce(d_->mnuConsult, "mnuNumEvOdVis", nullptr);

    d_->mnuStrumenti = mb->addMenu(QString());
    d_->mnuStrumenti->setObjectName(QStringLiteral("mnuStrumenti"));
    d_->mnuImpCom = voce(d_->mnuStrumenti, "mnuImpCom", &MDIForm1::mnuImpCom_Click);
    d_->mnuLetConfInt = voce(d_->mnuStrumenti, "mnuLetConfInt", &MDIForm1::mnuLetConfInt_Click);
    d_->mnuUtility = voce(d_->mnuStrumenti, "mnuUtility", &MDIForm1::mnuUtility_Click);
    d_->mnuImpContZtr = voce(d_->mnuStrumenti, "mnuImpContZtr", &MDIForm1::mnuImpContZtr_Click);
    d_->mnuLinea4 = separatore(d_->mnuStrumenti, "mnuLinea4");
    d_->mnuLingua = voce(d_->mnuStrumenti, "mnuLingua", &MDIForm1::mnuLingua_Click);
    d_->mnuLinea3 = separatore(d_->mnuStrumenti, "mnuLinea3");
    d_->mnuAttPass = voce(d_->mnuStrumenti, "mnuAttPass", nullptr);
    d_->mnuAttPassUte = voce(d_->mnuStrumenti, "mnuAttPassUte", nullptr);
    d_->mnuAttPassUty = voce(d_->mnuStrumenti, "mnuAttPassUty", nullptr);
    // The three password entries share one slot, and the number tells it which was chosen.
    connect(d_->mnuAttPass, &QAction::triggered, this, [this] { mnuAttPass_Click(1); });
    connect(d_->mnuAttPassUte, &QAction::triggered, this, [this] { mnuAttPass_Click(2); });
    connect(d_->mnuAttPassUty, &QAction::triggered, this, [this] { mnuAttPass_Click(3); });

    d_->mnuHelp = mb->addMenu(QString());
    d_->mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    d_->mnuIstrZTR = voce(d_->mnuHelp, "mnuIstrZTR", nullptr);
    d_->mnuIstr720 = voce(d_->mnuHelp, "mnuIstr720", nullptr);
    d_->mnuIstrSwZTR = voce(d_->mnuHelp, "mnuIstrSwZTR", nullptr);
    // The numbers are those VisoreIstruzioni understands: 1 for the 710 manual, 2 for the software
    // manual, 3 for the 720 manual. They do not follow the order of the entries in the menu.
    connect(d_->mnuIstrZTR, &QAction::triggered, this, [this] { mnuIstruzioni_Click(1); });
    connect(d_->mnuIstrSwZTR, &QAction::triggered, this, [this] { mnuIstruzioni_Click(2); });
    connect(d_->mnuIstr720, &QAction::triggered, this, [this] { mnuIstruzioni_Click(3); });
    d_->mnuLineaH = separatore(d_->mnuHelp, "mnuLineaH");
    d_->mnuAbout = voce(d_->mnuHelp, "mnuAbout", &MDIForm1::mnuAbout_Click);

    // Listings and today's events.
    connect(d_->mnuImpPrn, &QAction::triggered, this, [this] { Unica<frmImpStampa>(Amb())->Apri(); });
    // The row count is read at the moment of the click, so a changed setting takes effect the next
    // time the window is asked for.
    connect(d_->mnuEventiOdierni, &QAction::triggered, this, [this] {
        frmEventiOdierni *v = Unica<frmEventiOdierni>(Amb());
        v->Apri();
        v->ImpostaNumRighe(NumEventiOdierni);
    });
    connect(d_->mnuPrnLastEv, &QAction::triggered, this, [this] {
        Unica<frmPrnLastEv>(Amb())->Apri();
    });
    connect(d_->mnuNumEvOdVis, &QAction::triggered, this, [this] { Unica<frmNumEvOd>(Amb())->Apri(); });
}

void MDIForm1::AbilitaMenuPrincipali(bool abilita)
{
    // Disabling the action behind a menu's title keeps the whole menu from opening, while the
    // entries inside keep their own enabled state.
    for (QMenu *m : {d_->mnuFile, d_->mnuAnagrafica, d_->mnuConsult, d_->mnuStrumenti, d_->mnuHelp})
        m->menuAction()->setEnabled(abilita);
}

void MDIForm1::AbilitaAnagrafica(bool abilita)
{
    d_->mnuAnagrafica->menuAction()->setEnabled(abilita);
}

void MDIForm1::AbilitaDiagnostica(bool abilita)
{
    d_->mnuUtility->setEnabled(abilita);
}

bool MDIForm1::MenuPrincipaliAbilitati() const
{
    // The File menu stands for all five, as AbilitaMenuPrincipali switches them together.
    // closeEvent relies on this answer, so disabling File alone would also block closing.
    return d_->mnuFile->menuAction()->isEnabled();
}

void MDIForm1::Ambiente_Cambiato(const QString &chiave)
{
    // Two settings show in the menus: the language changes every caption, the number of daily
    // events just the one that carries it in brackets. Other keys are ignored here.
    if (chiave == Ambiente::LINGUA)
        ImpostaTestiPrincipale();
    else if (chiave == Ambiente::NUMEVOD)
        d_->mnuNumEvOdVis->setText(msgNumberDailyEventsDisplay + QStringLiteral(" (")
                               + QString::number(NumEventiOdierni) + QLatin1Char(')'));
}

void MDIForm1::ImpostaTestiPrincipale()
{
    // The title is kept as well as shown, because the flashing puts asterisks around it and must
    // be able to restore the plain form.
    d_->titolo = msgMultiprotocolInterface + QStringLiteral(" - V") + Versione;
    setWindowTitle(d_->titolo);
    d_->mnuFile->setTitle(msgFile);
    d_->mnuImpPrn->setText(msgSetPrinter2);
    d_->mnuExit->setText(msgQuit);
    d_->mnuAnagrafica->setTitle(msgData);
    d_->mnuUtenti->setText(msgUserList);
    d_->mnuFascieOr->setText(msgWeeklyProgramming);
    d_->mnuProgFerie->setText(msgHolidayProgramming);
    d_->mnuConsult->setTitle(msgBrowse);
    d_->mnuEventi->setText(msgSearchEvents);
    d_->mnuEventiOdierni->setText(msgLastEvents2);
    d_->mnuPrnLastEv->setText(msgPrintLastEvents);
    d_->mnuNumEvOdVis->setText(msgNumberDailyEventsDisplay + QStringLiteral(" (")
                           + QString::number(NumEventiOdierni) + QLatin1Char(')'));
    d_->mnuStrumenti->setTitle(msgTools);
    d_->mnuImpCom->setText(msgSerialPortSettings2);
    d_->mnuLetConfInt->setText(msgReadingInterfaceSettings);
    d_->mnuUtility->setText(msgDiagnostics2);
    d_->mnuImpContZtr->setText(msgZtrControlSettings2);
    d_->mnuLingua->setText(msgLanguage2);
    // Captions of the password entries depend on whether each password is active, so they are left
    // to the password object, which must exist before this method is called.
    d_->password->AggiornaVoci();
    ImpostaTestiInoltro(*this);
    d_->mnuHelp->setTitle(msgHelpMenu);
    d_->mnuIstrZTR->setText(msgZtr710HardwareInstructions);
    d_->mnuIstr720->setText(msgZtr720HardwareInstructions);
    d_->mnuIstrSwZTR->setText(msgZtrSoftwareInstructions710);
    d_->mnuAbout->setText(msgMultiprotocolInterfaceInformation);
    d_->mnuAvvioAccesso->setText(msgStartAtLogin);
    d_->mnuNotifiche->setText(msgDesktopNotifications);
    d_->vassoio->ImpostaTesti();
    // An empty panel has not been filled yet and stays empty. A filled one is written again, so
    // the date follows the new language.
    if (!Pannello(1)->text().isEmpty())
        Pannello(1)->setText(DataEstesa());
    // The text is derived again from the link's state rather than translated. A panel left blank
    // on purpose, as after opening the port, stays blank.
    if (!Pannello(5)->text().isEmpty())
        ImpostaStato(TestoStato(d_->link->Stato()));
}

namespace {
// Types other than the two listed get the main password's text, the same fallback as in
// TestoDisabilita and VocePassword. The three must agree, or a caption would land on the wrong
// entry.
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
    return tipo == PassUtenti ? d_->mnuAttPassUte : tipo == PassDiagnostica ? d_->mnuAttPassUty : d_->mnuAttPass;
}

void MDIForm1::ImpostaVocePassword(int16_t tipo, bool disabilita)
{
    // The caption names what a click will do: with disabilita true the entry offers to disable the
    // password.
    VocePassword(tipo)->setText(disabilita ? TestoDisabilita(tipo) : TestoAbilita(tipo));
}

// ------------------------------------------------------------- status bar

void MDIForm1::CreaBarraStato()
{
    QStatusBar *sb = statusBar();
    sb->setSizeGripEnabled(false);
    // The index here runs from 0 to 5, while Pannello, Immagine and ImpostaImmagine count from 1:
    // index 4 is panel 5.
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
        d_->pannelli[i] = l;
        // Panel 5 has width 0 in the table, so it gets no fixed width, and its stretch of 1 gives
        // it the space the others leave.
        sb->addWidget(l, i == 4 ? 1 : 0);
    }
}

QLabel *MDIForm1::Pannello(int n) const
{
    // No range check: n must be 1 to 6.
    return d_->pannelli[n - 1];
}

QString MDIForm1::Immagine(int pannello) const
{
    return d_->immagini[pannello - 1];
}

void MDIForm1::ImpostaImmagine(int pannello, const QString &relativo)
{
    // The path is stored even when the picture cannot be loaded, so Immagine tells what was asked
    // for, not what is visible.
    d_->immagini[pannello - 1] = relativo;
    QPixmap p(Percorso(relativo));
    // The two limits keep the picture between 16 and 20 pixels high: a label of 22 gives 18, one
    // of 40 gives 20, and one not yet laid out still gives at least 16.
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
    // The first five characters drop the seconds, which would be stale with a refresh every ten
    // seconds.
    Pannello(2)->setText(OraDiSistema().left(5));
}

void MDIForm1::AggiornaFascia()
{
    // Bands or holidays that cannot be read leave the picture and the RTS line as they are.
    const std::optional<bool> abilitata = d_->orario.Abilitata();
    if (!abilitata)
        return;
    // Picture and RTS line are set from the same answer, so what the operator sees matches what
    // the interface is told.
    ImpostaImmagine(3, *abilitata ? QStringLiteral("Immagini/Time_En.bmp") : QStringLiteral("Immagini/Time_Dis.bmp"));
    d_->link->ImpostaRTS(ProgrammaOrario::RtsAlzato(*abilitata));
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
    // setGeometry places the inside of the window, not its frame, so the frame's thickness is
    // taken off the work area first. With a title bar of 30 pixels and a work area starting at 0,
    // the inside starts at 30.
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
    // With the table above the sum is 1000 + 5740 = 6740 twips, or 449 pixels at 96 dpi. A window
    // 1280 pixels wide then gives panel 5 at least 831, and a narrow one never less than Px(1500),
    // here 100.
    for (int t : LarghezzaPannelli)
        altri += t;
    Pannello(5)->setMinimumWidth(std::max(Px(1500), width() - Px(altri)));
    // Process and window state.
    MessaggioAperto = false;
    ChiusuraDaProgramma = false;
    StatoInterfaccia = d_->link->Stato();
    // Folder and archive password are set before any archive is opened below. The schedule takes
    // its context from the link, so both work on the same folder with the same password.
    d_->link->ImpostaContesto(Contesto{CartellaProgramma(), PasswordArchivi});
    d_->orario.ImpostaContesto(d_->link->Ctx());
    d_->link->ImpostaMinutiControllo(MinutiControllo);
    DiagnosticaAperta = false;
    d_->ListaUtentiAperta = d_->SerialeAperta = d_->ControlloAperto = false;
    d_->Istruzioni710Aperta = d_->Istruzioni720Aperta = d_->IstruzioniSwAperta = false;
    d_->SettimanaAperta = d_->FerieAperta = false;
    // Opening errors are gathered here instead of shown, because the window is disabled under the
    // splash; tmrShow_Timer shows them.
    d_->erroriCaricamento.clear();
    CaricaDesktop();
    show();
    // Repeated after show(), now that the frame can be measured, and once more when the splash has
    // gone.
    CopriAreaDiLavoro();
    // No input under the splash window.
    setEnabled(false);
    d_->splash = new Splash(Amb());
    d_->splash->Apri();
    // Status bar and texts.
    ImpostaTestiPrincipale();
    // Reception copy of the registry (a missing user archive is reported
    // once the splash window has gone).
    if (QString errore; !d_->link->ApriAnagrafica(&errore))
        d_->erroriCaricamento << errore;
    // Bands and holidays.
    if (!d_->orario.ApriFasce())
        d_->erroriCaricamento << d_->orario.UltimoErrore();
    // Bands and holidays are opened separately, so a failure of one still leaves the other open
    // and each reports its own error.
    if (!d_->orario.ApriFerie())
        d_->erroriCaricamento << d_->orario.UltimoErrore();
    // Date, time, schedule picture and RTS line.
    AggiornaDataOra();
    // The starting picture of panel 6. LetturaConf replaces it once the interface has answered or
    // failed to.
    ImpostaImmagine(6, QStringLiteral("Immagini/Led_G.bmp"));
    AggiornaFascia();
    // The timeout is delivered by the event loop, so the steps below normally finish first even if
    // they take more than a second, and tmrShow_Timer finds the recovered events counted.
    d_->tmrShow->start();
    // Events the last run could not store, in the archives of their days;
    // then today's archive (a failure is told as an outage), reception armed.
    QString aParte;
    // The message names the file the events were set aside in or, when aParte comes back empty,
    // the recovery file itself. With n at 0 nothing is stored and no message follows.
    if (const int n = d_->link->Recupera(&aParte); n > 0)
        d_->recuperati = msgEventsRecovered.arg(n).arg(aParte.isEmpty() ? d_->link->PercorsoRecupero() : aParte);
    d_->link->ApriArchivioGiorno();
    // The forwarder to destinations beyond this PC (none unless set up).
    // The tray's tooltip shows a destination not reached and the events not yet sent.
    ServizioInoltro *inoltro = InstallaInoltro(*this, Amb(), d_->link->Ctx(), d_->mnuStrumenti);
    connect(&inoltro->Motore(), &Inoltratore::StatoCambiato, d_->vassoio,
            [this, inoltro] { d_->vassoio->Inoltro(inoltro->NonRaggiunte(), inoltro->Motore().InAttesa()); });
    // Follows the opening of the archives and the forwarder, so a line that arrives finds them
    // ready. closeEvent puts the threshold back to 0 on a forced end.
    d_->link->ImpostaSoglia(1);
    d_->tmrRefresh->start();
    emit Caricata();
    return true;
}

void MDIForm1::tmrShow_Timer()
{
    d_->tmrShow->stop();
    // Carica disabled the window; without this the boxes below would be followed by a window that
    // takes no input.
    setEnabled(true);
    if (d_->splash)
        d_->splash->ChiudiFinestra();
    CopriAreaDiLavoro();
    // Without the registry the program cannot go on. The return matters, as the password step
    // below must not start once closing has begun.
    if (!EsisteFile(Percorso(nomi::Registro()))) {
        Messaggio(msgMissingDamagedFileReinstall, QMessageBox::Critical);
        ChiudiDaProgramma();
        return;
    }
    // The exchange empties the list while it is being read, so each error is shown once. The boxes
    // do not block, so several may be open together and start-up continues behind them.
    for (const QString &e : std::exchange(d_->erroriCaricamento, {}))
        SegnalaArchivio(e);
    if (!d_->recuperati.isEmpty())
        MessaggioNonBloccante(std::exchange(d_->recuperati, {}), QMessageBox::Information);
    // An unreadable password file ends the program instead of counting as no password.
    if (!d_->password->Leggi()) {
        Messaggio(msgCorruptFilePassword, QMessageBox::Critical);
        ChiudiDaProgramma();
        return;
    }
    // Captions of the password entries; the port opens at once, or after
    // the main password.
    d_->password->Avvio();
    NascondiNelVassoio();
    emit Avviata();
}

// -------------------------------------------------------------- the end

void MDIForm1::ChiudiDaProgramma()
{
    // The flag makes closeEvent skip its refusals and questions. It has to be set before close(),
    // which calls closeEvent directly.
    d_->chiusuraForzata = true;
    close();
}

void MDIForm1::TerminaDaSegnale()
{
    // Comes before the boxes are dismissed, so that code resuming after one of them does not stop
    // the end with another question.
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
    if (!d_->chiusuraForzata && !MenuPrincipaliAbilitati()) {
        // ChiudiDaProgramma gets past this test, so the program can still end itself while the
        // menus are off.
        e->ignore();
        return;
    }
    // Copied now because the member is set further down for ordinary closes too, and the later
    // tests must still tell the two apart.
    const bool forzata = d_->chiusuraForzata;
    // Waiting events: one more try, then the recovery file; what neither
    // takes is lost unless the operator stays.
    // On a signal no line may come in between: characters wait in the port.
    if (forzata)
        d_->link->ImpostaSoglia(0);
    QStringList destinazioni;
    // The list holds the events that found no place; an empty one lets the close go on without a
    // question. destinazioni is filled for the text of that question.
    if (const QStringList persi = d_->link->UltimoTentativo(&destinazioni); !persi.isEmpty()) {
        // A forced end has no operator to ask, so the lines are written to standard error, headed
        // like the recovery file, as a last trace of them.
        if (forzata) {
            std::fprintf(stderr, "%s", IntestazioneRecupero);
            for (const QString &r : persi)
                std::fprintf(stderr, "%s\r\n", r.toUtf8().constData());
            std::fflush(stderr);
        } else if (Messaggio(msgEventsWouldBeLost.arg(persi.size())
                                 .arg(destinazioni.join(QStringLiteral("\r\n")), d_->link->PercorsoRecupero()),
                             QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes) {
            // Nothing has been closed up to here, so an answer other than Yes leaves the program
            // running as it was.
            e->ignore();
            return;
        }
    }
    d_->chiusuraForzata = true;   // the children close without their own refusals
    // Subwindows whose content is not a FinestraFiglia are passed over.
    for (QMdiSubWindow *s : d_->area->subWindowList())
        if (auto *f = qobject_cast<FinestraFiglia *>(s->widget()))
            if (!f->ChiudiFinestra() && !forzata) {
                // The user list asked to save its changes and was told to stay.
                d_->chiusuraForzata = false;
                e->ignore();
                return;
            }
    Scarica();
    e->accept();
}

void MDIForm1::Scarica()
{
    // The timers and checks stop before the archives close, so that no later tick works on a
    // closed archive.
    d_->tmrShow->stop();
    d_->tmrRefresh->stop();
    d_->link->FermaControlli();
    d_->tmrFlash->stop();
    d_->link->ChiudiArchivi();
    d_->orario.Chiudi();
    // The interface stays enabled after the program has ended.
    d_->link->ImpostaRTS(false);
    d_->link->ChiudiPorta();
}

// ------------------------------------------------------------- reception

void MDIForm1::ConOrv_Carattere(char c)
{
    // The refresh keeps its own beat: postponing it after every line would
    // freeze the clock and the schedule while codes keep coming.
    d_->link->Carattere(c);
}

void MDIForm1::tmrRefresh_Timer()
{
    AggiornaDataOra();
    // Clock and link are served even while an editor is open; just the schedule part below is held
    // back.
    d_->link->Aggiorna();
    // An open editor has its archive closed on this side, so the schedule cannot be worked out.
    // Picture and RTS keep their last state until the editor closes.
    if (d_->SettimanaAperta || d_->FerieAperta)
        return;
    AggiornaFascia();
}

void MDIForm1::MostraDiagnostica()
{
    auto *d = Unica<frmUtility>(Amb());
    // Unica may hand back the window already open. Connecting just when the pointer is new avoids
    // a second connection on the same window.
    if (d != d_->diagnostica) {
        // DiagnosticaAperta holds until this window closes.
        d_->diagnostica = d;
        DiagnosticaAperta = true;
        // The comparison with the current window keeps the late close of an earlier one from
        // clearing the flag while a newer one is open.
        connect(d, &frmUtility::Chiudi, this, [this, d] {
            if (d_->diagnostica == d)
                DiagnosticaAperta = false;
        });
    }
    d->Apri();
}

// ------------------------------------------------------------- interface link

void MDIForm1::ApriPorta()
{
    // Zero means no port has been chosen yet. The menus stay off until objImpCom_Chiudi receives a
    // choice, which also keeps closeEvent from letting the window close.
    if (PortaCom == 0) {
        AbilitaMenuPrincipali(false);
        auto *w = new frmImpCom(Amb(), true);
        d_->objImpCom = w;
        d_->SerialeAperta = true;
        connect(w, &frmImpCom::Chiudi, this, &MDIForm1::objImpCom_Chiudi);
        w->Apri();
        return;
    }
    AperturaPortaPrincipale();
}

void MDIForm1::AperturaPortaPrincipale()
{
    const QString dispositivo = DispositivoCom(PortaCom);
    // On failure the interface is not identified, and the status text stays as it was.
    if (!d_->link->ApriPorta(dispositivo)) {
        // A user outside the device's group is told how to get in.
        const QString gruppo = GruppoMancante(dispositivo);
        // An empty group name means that group membership is not the obstacle, so the general
        // message is used.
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
    // Writes the setting just when it is new: with 2 stored, reading 2 does nothing and reading 3
    // saves PRTC=3. A stored 0 is always replaced.
    if (Protocollo == 0 || Protocollo != n) {
        QString errore;
        if (!ScriviImpostazione(QStringLiteral("PRTC"), QStringLiteral("PRTC=") + QString::number(n),
                                &errore)) {
            MessaggioNonBloccante(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore,
                                  QMessageBox::Critical);
            // The value in memory stays as it was, so the next reading of the same protocol tries
            // to save it again.
            return;
        }
        Protocollo = n;
    }
}

void MDIForm1::LetturaConf()
{
    // An answer puts the link on line (protocol, state, checks).
    if (d_->link->Identifica().Risposta) {
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_V.bmp"));
    } else if (d_->link->PortaAperta()) {   // a lost port is ConOrv_Perduta's to report
        Messaggio(msgMultiprotocolInterfaceNotCorrectly, QMessageBox::Critical);
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_R.bmp"));
        // An open port without an answer counts as not on line. The state change comes back
        // through Link_StatoCambiato, which writes panel 5.
        d_->link->ImpostaStato(Collegamento::NonInLinea);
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
                              + QStringLiteral("\r\n") + d_->link->PercorsoRecupero(),
                          QMessageBox::Critical);
}

void MDIForm1::Link_EventiSospesi(int numero)
{
    QLabel *p = Pannello(4);
    // At zero the text is cleared, and the width falls back to the table's value.
    p->setText(numero > 0 ? msgEventsPending + QString::number(numero) : QString());
    // The panel grows with its text but never shrinks below 1500 twips. At 96 dpi that is 100
    // pixels, and a text of 120 gets 130 with the margin of 150 twips.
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
    // The global copy is kept in step here for code that reads StatoInterfaccia instead of asking
    // the link.
    StatoInterfaccia = stato;
    ImpostaStato(TestoStato(stato));
}

void MDIForm1::RiconfiguraInterfaccia()
{
    if (!d_->link->Identifica().Risposta)
        return;
    if (MessaggioAperto && d_->objMessage) {
        // Set before the window closes, so objMessage_Chiudi restarts the checks instead of
        // marking the interface as not on line.
        ChiusuraDaProgramma = true;
        d_->objMessage->ChiudiFinestra();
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
    // Nothing is reopened while the operator is choosing a port, when none is configured, or when
    // the port is already open. The port window reopens it by itself on closing.
    if (d_->SerialeAperta || PortaCom == 0 || d_->link->PortaAperta())
        return;
    AperturaPortaPrincipale();
}

void MDIForm1::tmrCheck_Timer()
{
    d_->link->BattitoControllo();
}

void MDIForm1::Link_NonRisponde()
{
    // The title flashes every 300 ms until objMessage_Chiudi stops it. The checks resume there if
    // the interface has answered meanwhile.
    d_->tmrFlash->start();
    auto *w = new frmMessage(Amb());
    d_->objMessage = w;
    connect(w, &frmMessage::Chiudi, this, &MDIForm1::objMessage_Chiudi);
    w->Apri();
    MessaggioAperto = true;
}

void MDIForm1::tmrFlash_Timer()
{
    // The warning is brought forward on every beat, so it cannot stay hidden behind other
    // children.
    if (MessaggioAperto && d_->objMessage)
        d_->objMessage->Attiva();
    d_->lampeggio = !d_->lampeggio;
    setWindowTitle(d_->lampeggio ? QStringLiteral("* ") + d_->titolo + QStringLiteral(" *") : d_->titolo);
    QApplication::alert(this, 0);
}

void MDIForm1::objMessage_Chiudi()
{
    // Two ways to get here: RiconfiguraInterfaccia closed the warning after an answer, or the
    // operator dismissed it with the interface still silent. The flag is used up at once, so it
    // cannot affect the next warning.
    if (ChiusuraDaProgramma) {
        ChiusuraDaProgramma = false;
        d_->link->AvviaControlli();
    } else if (d_->link->Stato() != Collegamento::PortaNonDisponibile) {
        // A port lost meanwhile stays shown as such.
        ImpostaImmagine(6, QStringLiteral("Immagini/Led_R.bmp"));
        d_->link->ImpostaStato(Collegamento::NonInLinea);
    }
    MessaggioAperto = false;
    d_->tmrFlash->stop();
    d_->lampeggio = false;
    // The flashing may have stopped on the form with asterisks, so the plain title is put back.
    setWindowTitle(d_->titolo);
}

void MDIForm1::mnuImpCom_Click()
{
    if (d_->SerialeAperta)
        return;
    // The port is released before the window opens, so the same device can be chosen or tried
    // again. objImpCom_Chiudi reopens it, even when nothing was changed.
    d_->link->ChiudiPorta();
    d_->link->FermaControlli();
    d_->SerialeAperta = true;
    auto *w = new frmImpCom(Amb());
    d_->objImpCom = w;
    connect(w, &frmImpCom::Chiudi, this, &MDIForm1::objImpCom_Chiudi);
    w->Apri();
}

void MDIForm1::objImpCom_Chiudi(int16_t porta, int16_t modo)
{
    // Modes other than 1 leave PortaCom and the saved setting alone.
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
    d_->SerialeAperta = false;
    // Runs for both outcomes, because mnuImpCom_Click closed the port. With PortaCom at 0 there is
    // nothing to open.
    if (PortaCom != 0)
        AperturaPortaPrincipale();
}

void MDIForm1::mnuImpContZtr_Click()
{
    if (d_->ControlloAperto)
        return;
    // Stays set until the window reports back through objTempochk_ModificaMin, even if no value
    // was changed.
    d_->ControlloAperto = true;
    auto *w = new frmTempochk(Amb());
    d_->objTempochk = w;
    connect(w, &frmTempochk::ModificaMin, this, &MDIForm1::objTempochk_ModificaMin);
    w->Apri();
}

void MDIForm1::objTempochk_ModificaMin(int16_t minuti)
{
    // The context has saved and kept the value.
    if (minuti != -1)
        d_->link->ImpostaMinutiControllo(minuti);
    d_->ControlloAperto = false;
}

void MDIForm1::mnuLetConfInt_Click()
{
    Unica<frmConfInt>(Amb())->Apri();
}

// ------------------------------------------------------------- other menus

void MDIForm1::mnuUtenti_Click()
{
    if (d_->ListaUtentiAperta)
        return;
    // The list is not opened here: the request goes through the password object, and
    // MostraListaUtenti does the opening.
    d_->password->RichiestaListaUtenti();
}

void MDIForm1::MostraListaUtenti()
{
    d_->ListaUtentiAperta = true;
    // Passwords are stored in the registry, which the list replaces.
    for (QAction *a : {d_->mnuAttPass, d_->mnuAttPassUte, d_->mnuAttPassUty})
        a->setEnabled(false);
    auto *f = new frmLstUtenti(Amb());
    d_->objLstUtenti = f;
    connect(f, &frmLstUtenti::Chiudi, this, &MDIForm1::objLstUtenti_Chiudi);
    f->Apri();
}

void MDIForm1::mnuUtility_Click()
{
    if (DiagnosticaAperta)
        return;
    d_->password->RichiestaDiagnostica();
}

void MDIForm1::objLstUtenti_Chiudi(int16_t modo)
{
    // A saved list counts for reception from now on.
    if (QString errore; modo == 1 && !d_->link->ApriAnagrafica(&errore))
        SegnalaArchivio(errore);
    d_->ListaUtentiAperta = false;
    for (QAction *a : {d_->mnuAttPass, d_->mnuAttPassUte, d_->mnuAttPassUty})
        a->setEnabled(true);
}

void MDIForm1::objSettimana_Chiudi()
{
    // Cleared before the archive is reopened, so the refresh timer takes up the schedule again
    // even when reopening fails.
    d_->SettimanaAperta = false;
    if (!d_->orario.ApriFasce())
        SegnalaArchivio(d_->orario.UltimoErrore());
    // With the holiday editor still open its archive is closed, so the update is left to whichever
    // editor closes last.
    if (!d_->FerieAperta)
        AggiornaFascia();
}

void MDIForm1::objFerie_Chiudi()
{
    d_->FerieAperta = false;
    if (!d_->orario.ApriFerie())
        SegnalaArchivio(d_->orario.UltimoErrore());
    if (!d_->SettimanaAperta)
        AggiornaFascia();
}

void MDIForm1::mnuFascieOr_Click()
{
    // One editor at a time; its archive is closed meanwhile.
    if (d_->SettimanaAperta)
        return;
    // Closes the bands alone; the holidays stay open and can be edited at the same time in their
    // own window.
    d_->orario.ChiudiFasce();
    d_->SettimanaAperta = true;
    auto *w = new frmSettimana(Amb());
    d_->objSettimana = w;
    connect(w, &frmSettimana::Chiudi, this, &MDIForm1::objSettimana_Chiudi);
    w->Apri();
}

void MDIForm1::mnuProgFerie_Click()
{
    if (d_->FerieAperta)
        return;
    d_->orario.ChiudiFerie();
    d_->FerieAperta = true;
    auto *w = new frmFerie(Amb());
    d_->objFerie = w;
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
    // The result holds references to the flag and pointer in d_, so writing through v below
    // changes the stored values although v itself is const.
    const Dati::Visore v = d_->VisoreIstruzioni(numero);
    if (v.aperta && v.obj) {
        v.obj->Attiva();
        return;
    }
    // Tested after the open window has had its chance, so a manual already on screen can be
    // brought forward without a viewer check.
    if (!VisualizzatorePdfDisponibile()) {
        Messaggio(msgNoVersionAcrobatReader, QMessageBox::Warning);
        return;
    }
    auto *w = new frmIstruzioni(Amb(), static_cast<int16_t>(numero));
    // The window sends back the number it was created with, which leads objIstr_Chiudi to the
    // matching flag.
    connect(w, &frmIstruzioni::Chiudi, this, [this](int16_t n) { objIstr_Chiudi(n); });
    v.obj = w;
    v.aperta = true;
    w->Apri();
}

// Pairs a manual's number with its open flag and window pointer, so opening and closing share one
// table. Numbers other than 1 and 2 select the 720 manual.
MDIForm1::Dati::Visore MDIForm1::Dati::VisoreIstruzioni(int numero)
{
    switch (numero) {
    case 1: return {Istruzioni710Aperta, objIstr710};
    case 2: return {IstruzioniSwAperta, objIstrSW};
    default: return {Istruzioni720Aperta, objIstr720};
    }
}

void MDIForm1::objIstr_Chiudi(int numero)
{
    d_->VisoreIstruzioni(numero).aperta = false;
}

void MDIForm1::mnuAbout_Click()
{
    Unica<frmInfo>(Amb())->Apri();
}

} // namespace ztr
