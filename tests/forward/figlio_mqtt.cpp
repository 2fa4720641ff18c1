// Holds one MQTT destination open, state "online", until it is killed:
//   figlio_mqtt HOST PORT USER PASSWORD_FILE PREFIX SITE
// prints "connessa" once connected.
#include "forward/mqtt.h"
#include "lang/messaggi.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7)
        return 2;
    ztr::CaricaMessaggi(ztr::LinguaInglese);
    ztr::ImpostazioniMqtt imp;
    imp.host = QString::fromLocal8Bit(argv[1]);
    imp.porta = QByteArray(argv[2]).toInt();
    imp.utente = QString::fromLocal8Bit(argv[3]);
    imp.filePassword = QString::fromLocal8Bit(argv[4]);
    imp.prefisso = QString::fromLocal8Bit(argv[5]);
    ztr::DestinazioneMqtt d(imp, QString::fromLocal8Bit(argv[6]));
    d.PubblicaStato(ztr::StatoSito::InLinea);
    QObject::connect(&d, &ztr::Destinazione::StatoCambiato, [&d] {
        if (d.Connessa()) {
            std::puts("connessa");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
