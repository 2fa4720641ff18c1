// ztr: companion program of the ZTR multiprotocol interface.
#include "app/avvio.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "app/istanza.h"
#include "app/segnali.h"
#include "ui/finestra.h"
#include "app/ui/mdiform1.h"
#include "app/ui/vassoio.h"
#include "archive/file.h"

#include "lang/messaggi.h"
#include "print/stampanti.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

namespace {

// The current printer at a first start is the system's default one.
int IndiceStampanteDiSistema()
{
    return ztr::IndiceStampanteCorrente(ztr::StampantePredefinita());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Nothing the program writes is ever writable by others.
    ztr::LimitaPermessiNuoviFile();
    QApplication::setApplicationName(QStringLiteral("ztr"));
    const QStringList args = QApplication::arguments();
    const int home = int(args.indexOf(QStringLiteral("--home")));
    if (home > 0 && home + 1 < args.size())
        ztr::ImpostaCartellaProgramma(args[home + 1]);

    ztr::ImpostaIndiceStampanteCorrente(&IndiceStampanteDiSistema);
    // --impostazioni: only write the first-run settings file when it is missing.
    if (args.contains(QStringLiteral("--impostazioni"))) {
        if (QFile::exists(ztr::PercorsoImpostazioni()))
            return 0;
        return ztr::ScriviImpostazioniPredefinite(ztr::LinguaDiSistema()) ? 0 : 1;
    }
    // One program per program folder: a later start brings the first one's
    // window forward and ends here, before the settings and the archives.
    ztr::IstanzaUnica istanza;
    if (const int uscita = ztr::PrendiCartella(istanza, ztr::CartellaProgramma()); uscita >= 0)
        return uscita;
    QString errore;
    if (!ztr::PreparaAvvio(&errore)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ztr"), errore);
        return 1;
    }
    // The chosen printer when it exists; otherwise the system default stays.
    if (ztr::IndiceStampante >= 0 && ztr::StampanteEsiste(ztr::IndiceStampante))
        ztr::ImpostaStampanteCorrente(ztr::ElencoStampanti().value(ztr::IndiceStampante));

    ztr::MDIForm1 finestra;
    QObject::connect(&istanza, &ztr::IstanzaUnica::MostraRichiesta, &finestra, [&] { ztr::PortaInPrimoPiano(&finestra); });
    // --vassoio (the start at login): the window goes to the tray once started.
    finestra.AvviaNelVassoio(args.contains(QStringLiteral("--vassoio")));
    // SIGTERM, SIGINT, SIGHUP: the program's own end, without questions.
    ztr::FineDaSegnale fine;
    QObject::connect(&fine, &ztr::FineDaSegnale::Richiesta, &finestra, &ztr::MDIForm1::TerminaDaSegnale);
    if (!finestra.Carica())
        return 1;
    // --eventi-odierni (the demo): today's events open once start-up is over
    // (a password typed, the first port chosen).
    QTimer apriOdierni;
    if (args.contains(QStringLiteral("--eventi-odierni"))) {
        QObject::connect(&apriOdierni, &QTimer::timeout, &finestra, [&] {
            if (!finestra.MenuPrincipaliAbilitati() || finestra.Aperta(ztr::MDIForm1::Figlie::ImpCom)
                || !finestra.isEnabled())
                return;
            apriOdierni.stop();
            finestra.findChild<QAction *>(QStringLiteral("mnuEventiOdierni"))->trigger();
        });
        apriOdierni.start(500);
    }
    return app.exec();
}
