// ztr: companion program of the ZTR multiprotocol interface.
#include "app/avvio.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "app/ui/finestra.h"
#include "app/ui/mdiform1.h"

#include "lang/messaggi.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrinterInfo>

namespace {

int IndiceStampanteDiSistema()
{
    const QStringList nomi = QPrinterInfo::availablePrinterNames();
    if (nomi.isEmpty())
        return -1;
    const int i = int(nomi.indexOf(QPrinterInfo::defaultPrinterName()));
    return i < 0 ? 0 : i;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    QString errore;
    if (!ztr::PreparaAvvio(&errore)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ztr"), errore);
        return 1;
    }
    // The chosen printer when it exists; otherwise the system default stays.
    const QStringList stampanti = QPrinterInfo::availablePrinterNames();
    if (ztr::IndiceStampante >= 0 && ztr::IndiceStampante < stampanti.size())
        ztr::ImpostaStampanteCorrente(stampanti[ztr::IndiceStampante]);

    ztr::MDIForm1 finestra;
    if (!finestra.Carica())
        return 1;
    return app.exec();
}
