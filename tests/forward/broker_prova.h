#pragma once
// A mosquitto broker of its own for a test or a benchmark (through
// tools/servizi/mosquitto.sh), and mosquitto_sub as an independent reader.
#include "forward/destinazione.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace ztr::test {

class BrokerProva {
public:
    // Prepares the folder and starts the broker; Pronto() tells whether it runs.
    BrokerProva();
    ~BrokerProva();
    bool Pronto() const { return pronto_; }
    bool Avvia();
    // Stops the broker; subito: SIGKILL, as a crash.
    void Ferma(bool subito = false);
    // Freezes (SIGSTOP) the broker: it accepts nothing more, answers nothing.
    void Sospendi();

    QString File(const QString &nome) const { return dir_.path() + QLatin1Char('/') + nome; }
    // Settings for the plain listener with the user "ztr" and its password file.
    ImpostazioniMqtt Impostazioni() const;
    // The same through the TLS listener whose certificate is for localhost
    // and 127.0.0.1 (altroNome: the one whose certificate is for another host).
    ImpostazioniMqtt ImpostazioniTls(const QString &fileCa, bool altroNome = false) const;
    int porta = 0, portaTls = 0, portaAltroNome = 0;

    // The retained message of a topic as mosquitto_sub sees it (empty when
    // none within ms).
    QByteArray Ritenuto(const QString &argomento, int ms = 3000) const;
    // mosquitto_sub arguments for the login of the plain listener.
    QStringList Accesso() const;

private:
    QTemporaryDir dir_;
    bool pronto_ = false;
    bool Script(const QStringList &argomenti) const;
};

// mosquitto_sub reading topics at QoS 1 from the moment Avvia returns true.
class Lettore {
public:
    explicit Lettore(const BrokerProva &broker, const QString &argomento);
    ~Lettore();
    bool Avvia();
    // Lines "topic payload" received so far (the readiness probe left out).
    QList<QByteArray> Righe();
    bool Attendi(int quante, int ms = 20000);

private:
    const BrokerProva &broker_;
    QString argomento_;
    QProcess proc_;
    QByteArray resto_;
    QList<QByteArray> righe_;
    bool pronto_ = false;
    void Leggi();
};

} // namespace ztr::test
