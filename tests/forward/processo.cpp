// The forwarder alone as a process, for the tests that kill it:
//   inoltro_processo FOLDER ARCHIVE-PASSWORD CONNECTION PASSWORD-FILE
// sends the events of FOLDER into PostgreSQL, in batches of 100, until killed.
#include "forward/inoltro.h"
#include "forward/postgres.h"
#include "lang/messaggi.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    ztr::CaricaMessaggi(2);
    ztr::ImpostazioniPostgres imp{true, a[3], a[4]};
    ztr::Inoltratore inoltro;
    inoltro.Avvia({a[1], a[2]}, QStringLiteral("nord"),
                  {{QStringLiteral("postgresql"), [imp] { return ztr::CreaDestinazionePostgres(imp); }}}, 100);
    return app.exec();
}
