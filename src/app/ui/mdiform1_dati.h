#pragma once
// The main window's controls and state, for its own source files only.
#include "app/ui/mdiform1.h"

#include "schedule/programma.h"
#include "ui/finestra.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QMenu;
class QTimer;

namespace ztr {

struct MDIForm1::Dati {
    Dati();
    ~Dati();

    QMenu *mnuFile = nullptr, *mnuAnagrafica = nullptr, *mnuConsult = nullptr,
          *mnuStrumenti = nullptr, *mnuHelp = nullptr;
    QAction *mnuImpPrn = nullptr, *mnuLinea = nullptr, *mnuExit = nullptr;
    // The desktop (checkable): start at login, notifications.
    QAction *mnuAvvioAccesso = nullptr, *mnuNotifiche = nullptr;
    QAction *mnuUtenti = nullptr, *mnuFascieOr = nullptr, *mnuProgFerie = nullptr;
    QAction *mnuEventi = nullptr, *mnuEventiOdierni = nullptr, *mnuPrnLastEv = nullptr,
            *mnuLineaCons = nullptr, *mnuNumEvOdVis = nullptr;
    QAction *mnuImpCom = nullptr, *mnuLetConfInt = nullptr, *mnuUtility = nullptr,
            *mnuImpContZtr = nullptr, *mnuLinea4 = nullptr, *mnuLingua = nullptr,
            *mnuLinea3 = nullptr, *mnuAttPass = nullptr, *mnuAttPassUte = nullptr,
            *mnuAttPassUty = nullptr;
    QAction *mnuIstrZTR = nullptr, *mnuIstr720 = nullptr, *mnuIstrSwZTR = nullptr,
            *mnuLineaH = nullptr, *mnuAbout = nullptr;

    // Children of the window.
    QTimer *tmrShow = nullptr, *tmrRefresh = nullptr, *tmrFlash = nullptr;

    // One-instance flags.
    bool ListaUtentiAperta = false, SerialeAperta = false, ControlloAperto = false,
         Istruzioni710Aperta = false, Istruzioni720Aperta = false, IstruzioniSwAperta = false,
         SettimanaAperta = false, FerieAperta = false;

    // The child windows created anew each time.
    QPointer<FinestraFiglia> objLstUtenti, objImpCom, objTempochk, objPassProg, objMessage,
        objIstr710, objIstr720, objIstrSW, objSettimana, objFerie;

    // Flag and reference of instruction viewer 1, 2 or 3.
    struct Visore {
        bool &aperta;
        QPointer<FinestraFiglia> &obj;
    };
    Visore VisoreIstruzioni(int numero);

    QMdiArea *area = nullptr;
    QLabel *pannelli[6] = {};
    QString immagini[6];
    std::unique_ptr<Collegamento> link;
    std::unique_ptr<FlussoPassword> password;
    std::unique_ptr<AmbienteProgramma> ambiente;
    QPointer<Splash> splash;
    QPointer<FinestraFiglia> diagnostica;   // the diagnostic window DiagnosticaAperta tells of
    bool chiusuraForzata = false;
    QString recuperati;   // told after the splash: events of the last run stored at start
    // Failures of the load, told once the splash window has gone.
    QStringList erroriCaricamento;
    bool lampeggio = false;
    QString titolo;
    ProgrammaOrario orario;
    Vassoio *vassoio = nullptr;
    bool avvioNelVassoio = false;
};

} // namespace ztr
