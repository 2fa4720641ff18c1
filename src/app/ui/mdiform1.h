#pragma once
// The program's only top-level window: a multiple-document frame with the
// menus, the status bar, the timers and the serial port of the interface.
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;

namespace ztr {

class Ambiente;
class AmbienteProgramma;
class Collegamento;
class FinestraFiglia;
class FlussoPassword;
class ProgrammaOrario;
class Splash;
class Vassoio;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget *genitore = nullptr);
    ~MDIForm1() override;
    static MDIForm1 *Istanza();

    // Load of the window, up to the splash window's second; false when it cannot go on.
    bool Carica();
    QMdiArea *Area() const;

    // ---- menus (mnuFile, mnuAnagrafica, mnuConsult, mnuStrumenti, mnuHelp)
    // and their entries (mnuImpPrn, mnuExit, ...): children of these object names.
    // Enables or disables the five menus.
    void AbilitaMenuPrincipali(bool abilita);
    // The Data menu (closed to the user list while a password window is open)
    // and the diagnostics entry.
    void AbilitaAnagrafica(bool abilita);
    void AbilitaDiagnostica(bool abilita);
    bool MenuPrincipaliAbilitati() const;

    // Title, menu texts, long date and state text in the current language.
    void ImpostaTestiPrincipale();
    // The password entry of a kind (1 mnuAttPass, 2 mnuAttPassUte, 3
    // mnuAttPassUty) offers to enable its password, or to disable it.
    void ImpostaVocePassword(int16_t tipo, bool disabilita);
    // The password flow, and its prompt shown as objPassProg (disattiva: to
    // remove the password).
    FlussoPassword &Password();
    void ApriPassProg(int16_t tipo, bool disattiva);

    // ---- status bar
    QLabel *Pannello(int n) const;
    void ImpostaImmagine(int pannello, const QString &relativo);
    QString Immagine(int pannello) const;
    // Panel 5: the state text for StatoInterfaccia (upper case), or empty.
    void ImpostaStato(const QString &testo);
    QString StatoMostrato() const;
    void AggiornaDataOra();
    // Schedule update: picture of panel 3 and the RTS line.
    void AggiornaFascia();

    // ---- the desktop: tray icon and notices, start at login
    Vassoio &Tray();
    // Once started (no prompt pending), the window goes to the tray, if any.
    void AvviaNelVassoio(bool si);
    void mnuAvvioAccesso_Click(bool attivo);
    void mnuNotifiche_Click(bool attive);

    // ---- timers and the interface link (its port ConOrv, the reception and
    // the check timer tmrCheck); tmrShow, tmrRefresh and tmrFlash are direct
    // children of these object names.
    Collegamento &Link();
    // The context every child window is built with.
    Ambiente &Amb();

    // ---- the child windows kept by reference (objLstUtenti, objImpCom, ...)
    enum class Figlie {
        LstUtenti, ImpCom, Tempochk, PassProg, Message, Istr710, Istr720, IstrSW, Settimana, Ferie
    };
    // The last window of that kind made, while it exists; else null.
    FinestraFiglia *Figlia(Figlie f) const;
    // Its one-instance flag (ListaUtentiAperta, SerialeAperta, ControlloAperto,
    // Istruzioni710Aperta, ...; MessaggioAperto for Message); for PassProg,
    // whether its window exists.
    bool Aperta(Figlie f) const;

    // ---- interface link
    void ApriPorta();
    // Opens the main port with PortaCom; on failure the "not available" state.
    void AperturaPortaPrincipale();
    void LetturaConf();
    void RiconfiguraInterfaccia();
    // Updates Protocollo and "PRTC" from a protocol number.
    void AggiornaProtocollo(int16_t numero);

    // ---- the schedule's archives, closed while their editors are open
    ProgrammaOrario &Orario();

    // ---- child windows of one instance
    // Shows the window of that type if it exists (brought forward) or a new one.
    // A new one is made with the given arguments.
    template <class W, class... A> W *Unica(A &&...argomenti);

    // Closing from the program, bypassing the refusal rules of the operator's close.
    void ChiudiDaProgramma();
    // SIGTERM, SIGINT or SIGHUP: the program's own end, without questions;
    // waiting events that no file takes go to the standard error output.
    void TerminaDaSegnale();

    // Shows the diagnostic window frmUtility (or brings it forward).
    void MostraDiagnostica();

    // ---- event handlers (public so that tests can drive them); the link's
    // handlers forward to the link object.
    void tmrShow_Timer();
    void tmrRefresh_Timer();
    void tmrCheck_Timer();
    void tmrFlash_Timer();
    void ConOrv_Carattere(char c);
    void ConOrv_Perduta();
    // The configured device can be opened again: the port is reopened and
    // the interface identified, unless the port window is open.
    void Link_DispositivoTornato();
    void objImpCom_Chiudi(int16_t porta, int16_t modo);
    // Close notifications of the registry and schedule editors: mode 1 = saved.
    void objLstUtenti_Chiudi(int16_t modo);
    void objSettimana_Chiudi();
    void objFerie_Chiudi();
    void objTempochk_ModificaMin(int16_t minuti);
    void mnuUtenti_Click();
    // Opens a new user list window (after its password, if any).
    void MostraListaUtenti();
    void mnuUtility_Click();
    void mnuFascieOr_Click();
    void mnuProgFerie_Click();
    void mnuImpCom_Click();
    void mnuImpContZtr_Click();
    void mnuLetConfInt_Click();
    void mnuLingua_Click();
    void mnuIstruzioni_Click(int numero);
    void mnuAbout_Click();
    void mnuAttPass_Click(int tipo);
    void objMessage_Chiudi();
    void objIstr_Chiudi(int numero);

signals:
    // The load has ended.
    void Caricata();
    // Start-up is complete: the port has been opened, or a prompt is pending.
    void Avviata();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void CreaMenu();
    void CreaBarraStato();
    // The password flow and its wiring (mdiform1_password.cpp).
    void CreaPassword();
    // The desktop's entries of the File menu and the tray (mdiform1_desktop.cpp).
    void CreaDesktop();
    void CaricaDesktop();
    void NascondiNelVassoio();
    // A setting changed through the context: the texts or the menu entry that show it.
    void Ambiente_Cambiato(const QString &chiave);
    // The link's state: StatoInterfaccia and its text in panel 5.
    void Link_StatoCambiato(int16_t stato);
    // The periodic check found the interface silent: the notice and the flash.
    void Link_NonRisponde();
    // Storing events fails: the operator is told, reception goes on.
    void Link_RegistrazioneGuasta(const QString &errore);
    // Panel 4 shows how many events wait to be stored.
    void Link_EventiSospesi(int numero);
    void Link_ArchivioAccantonato(const QString &percorso);
    // An archive that cannot be opened, told without stopping the program.
    void SegnalaArchivio(const QString &errore);
    // The frame (not only the client area) covers the desktop work area.
    void CopriAreaDiLavoro();
    void Scarica();   // unload: every step attempted, failures ignored
    QAction *VocePassword(int16_t tipo) const;

    struct Dati;
    std::unique_ptr<Dati> d_;
};

template <class W, class... A> W *MDIForm1::Unica(A &&...argomenti)
{
    // A window being closed is hidden and no longer counts.
    for (W *w : findChildren<W *>(QString(), Qt::FindChildrenRecursively))
        if (!w->isHidden())
            return w;
    return new W(std::forward<A>(argomenti)...);
}

} // namespace ztr
