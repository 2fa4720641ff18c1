#pragma once
// The forwarder's settings: lines "INOLTRO_..." of the settings file, and
// the destinations' passwords in files of mode 0600 beside the archives
// ("Archivi/ztr.pgpass" in the .pgpass format, "Archivi/mqtt.pass").
// Passwords never go into the settings file.
#include "archive/contesto.h"
#include "forward/destinazione.h"
#include "forward/inoltro.h"

namespace ztr {

struct ImpostazioniInoltro {
    QString sito;
    ImpostazioniPostgres pg;
    ImpostazioniMqtt mqtt;
};

ImpostazioniInoltro LeggiImpostazioniInoltro(const Contesto &ctx);
// Writes the settings; a password that is not empty replaces the one of
// its file. False with the path and the system's text.
bool ScriviImpostazioniInoltro(const Contesto &ctx, const ImpostazioniInoltro &imp, const QString &passwordPg,
                               const QString &passwordMqtt, QString *errore);
// The enabled destinations, for Inoltratore::Avvia.
QVector<std::pair<QString, CreaDestinazione>> DestinazioniAttive(const ImpostazioniInoltro &imp);

QString FilePasswordPg(const Contesto &ctx);
QString FilePasswordMqtt(const Contesto &ctx);
// Replaces the file with the bytes, created with mode 0600 and renamed over it.
bool ScriviFileRiservato(const QString &percorso, const QByteArray &contenuto, QString *errore);

} // namespace ztr
