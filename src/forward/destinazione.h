#pragma once
// One destination of the forwarder (a central database, a message broker):
// it takes batches of events that reception has already stored, in order,
// and tells when a batch has been acknowledged by the far side.
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

namespace ztr {

// One stored event on its way out. Id() is unique across sites, so that a
// replay after a crash or a reconnect is recognised by the far side.
struct EventoInoltrato {
    QString sito;                 // site name (settings)
    QString giorno;               // day of its archive, YYYYMMDD
    qint64 progEv = 0;            // ProgEv in that day archive
    QString codice, tipo, canale; // as stored
    QString abCh, ztrDis;         // as stored (the two disabled flags)
    QString data, ora;            // as stored
    QString cognome, nome;        // from the registry when the event is sent; empty when not registered
    QString Id() const { return sito + QLatin1Char('/') + giorno + QLatin1Char('/') + QString::number(progEv); }
};

// Lives in the forwarder's thread and is driven by that thread's event loop.
class Destinazione : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Destinazione() override = default;
    // "postgresql" or "mqtt".
    virtual QString Nome() const = 0;
    // Starts sending a batch (in order). Exactly one of Confermato or Fallito
    // follows, later, from the event loop. A batch is never resent in part:
    // after Fallito the forwarder sends the same batch again once Connessa().
    virtual void Invia(const QVector<EventoInoltrato> &lotto) = 0;
    virtual bool Connessa() const = 0;
    // Connects once, synchronously (bounded by a few seconds), and says in
    // plain words what went wrong (refused login, unknown host, bad
    // certificate, missing table); used by the set-up window's test button,
    // off the GUI thread.
    virtual bool Prova(QString *errore) = 0;
signals:
    void Confermato();                   // the whole last batch is acknowledged
    void Fallito(const QString &errore); // nothing of the last batch counts as sent
    void StatoCambiato();                // connected / not connected changed
};

// Settings of the MQTT destination (the site name is the forwarder's).
struct ImpostazioniMqtt {
    bool attiva = false;
    QString host = QStringLiteral("localhost");
    int porta = 1883;
    QString utente;
    QString filePassword;   // a file of mode 0600 holding the password; never the password itself
    QString fileCa;         // TLS CA file; empty: no TLS
    QString prefisso = QStringLiteral("ztr");
    bool discovery = false; // Home Assistant MQTT discovery
};

// Settings of the central PostgreSQL destination, in the libpq conventions.
struct ImpostazioniPostgres {
    bool attiva = false;
    QString connessione;    // a libpq connection string or "service=NAME"; no password in it
    QString filePassword;   // a file of mode 0600 in the .pgpass format; empty: libpq's own (~/.pgpass)
};

std::unique_ptr<Destinazione> CreaDestinazioneMqtt(const ImpostazioniMqtt &imp, const QString &sito, QObject *parent = nullptr);
std::unique_ptr<Destinazione> CreaDestinazionePostgres(const ImpostazioniPostgres &imp, QObject *parent = nullptr);

} // namespace ztr
