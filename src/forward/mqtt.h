#pragma once
// The MQTT destination: every event as a small JSON object at QoS 1 on
// <prefix>/<site>/event, the interface state retained on <prefix>/<site>/state
// with the last will "offline", and optionally the Home Assistant discovery
// of the site. libmosquitto is driven by the owning thread's event loop (its
// socket under socket notifiers, its keep-alive on a timer); no thread.
#include "forward/destinazione.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace ztr {

// The interface state as the feed publishes it.
enum class StatoSito { InLinea, NonRisponde, PortaNonDisponibile, EventiInAttesa };
// "online", "not_answering", "port_unavailable", "events_pending".
QByteArray TestoStatoSito(StatoSito stato);

// A site name is one topic level: not empty, without "/", "+", "#" and
// control characters.
bool NomeSitoValido(const QString &sito, QString *errore = nullptr);
// A topic prefix: not empty, not beginning with "$" (the broker's own
// topics), without "+", "#" and control characters; "/" separates levels.
bool PrefissoMqttValido(const QString &prefisso, QString *errore = nullptr);

// <prefix>/<site>/event and <prefix>/<site>/state.
QString ArgomentoEventi(const QString &prefisso, const QString &sito);
QString ArgomentoStato(const QString &prefisso, const QString &sito);

// The payload of one event: a compact JSON object with "id" (e.Id()),
// "site", "day", "sequence", "code", "type", "channel", "channel_disabled",
// "interface_disabled", "date", "time" (as stored), "timestamp" (ISO 8601
// local time with its offset; absent when the stored date is not valid),
// "surname" and "first_name".
QByteArray JsonEvento(const EventoInoltrato &e);

class DestinazioneMqtt : public Destinazione {
    Q_OBJECT
public:
    // Starts connecting from the owning thread's event loop (on its first
    // turn, so that the object may be moved to its thread first), and
    // reconnects with a growing delay (0.5 s doubling up to 30 s). Invalid
    // settings (site name, prefix) are kept as the last error; nothing
    // connects then.
    DestinazioneMqtt(const ImpostazioniMqtt &imp, const QString &sito, QObject *parent = nullptr);
    // Connected, and a state was published: publishes "offline" retained
    // and disconnects cleanly (a clean disconnect sends no last will).
    ~DestinazioneMqtt() override;

    QString Nome() const override;
    // Publishes every event of the batch in order; Confermato once every
    // message got its PUBACK, Fallito when the connection drops before that
    // (or at once, queued, when not connected).
    void Invia(const QVector<EventoInoltrato> &lotto) override;
    bool Connessa() const override;
    // Connects once with a client of its own (no last will, nothing
    // published), bounded by 5 seconds; safe from any thread. An object on
    // which Prova is called before its first event-loop turn never starts
    // its own connection.
    bool Prova(QString *errore) override;

    // The interface state, published retained and again after every
    // reconnection (the broker may have published the last will meanwhile).
    void PubblicaStato(StatoSito stato);
    // The last error in plain words (kept after the connection is back).
    // StatoCambiato is also emitted when it changes.
    QString UltimoErrore() const;

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
    void Avvia();
    void Tenta();
    void Manutenzione();
    void Dopo(int rc);
    void Chiudi(const QString &errore);
    void AppenaConnessa();
    void PubblicaRitenuto(const QByteArray &argomento, const QByteArray &testo);
    void AggiornaScrittura();
    int Rifornisci();
};

} // namespace ztr
