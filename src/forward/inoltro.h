#pragma once
// The forwarder: one worker per destination, each on its own thread with its
// own read-only connections to the day archives. A worker sends the events
// after its cursor in batches and moves the cursor only once the destination
// has acknowledged a batch, so a destination that is down, slow or refusing
// only makes events wait in the day archives; reception is never touched.
// After a crash the last batch may be sent again: the events' ids let the
// far side recognise it.
#include "archive/contesto.h"
#include "forward/destinazione.h"
#include "forward/lettura.h"
#include "forward/mqtt.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QThread;

namespace ztr {

// What the windows show of one destination.
struct StatoDestinazione {
    QString nome;                 // "postgresql", "mqtt"
    bool connessa = false;
    qint64 inAttesa = 0;          // stored, not yet acknowledged
    QString ultimoInviato;        // id of the last event acknowledged
    QDateTime quandoInviato;      // when it was acknowledged
    QString ultimoErrore;         // empty after a batch went through
    bool operator==(const StatoDestinazione &) const = default;
};

// Makes the destination of a worker, on the worker's thread.
using CreaDestinazione = std::function<std::unique_ptr<Destinazione>()>;

// "Archivi/Inoltro_<nome>.cur" below the program folder.
QString FileCursore(const Contesto &ctx, const QString &nome);

class Inoltro : public QObject {
    Q_OBJECT
public:
    // Events per batch: the central database takes big ones at COPY's pace;
    // a feed's batch is acknowledged message by message, so smaller.
    static constexpr int LottoPredefinito = 1000;
    static constexpr int LottoPostgres = 5000;
    static int LottoPer(const QString &nome) { return nome == QLatin1String("postgresql") ? LottoPostgres : LottoPredefinito; }
    // lotto 0: LottoPer(nome).
    Inoltro(const Contesto &ctx, const QString &sito, const QString &nome, CreaDestinazione crea, int lotto = 0);
    ~Inoltro() override;

    // On the worker's thread: makes the destination, reads the cursor (a
    // destination without one starts with today's events) and starts.
    void Avvia();
    // A new event may have been stored: looked for after a short pause.
    void Notifica();
    // No new batch is started (the one under way is let go).
    void Ferma();
    // The interface state, for a destination that publishes it (MQTT).
    void PubblicaStatoSito(ztr::StatoSito stato);
    StatoDestinazione Stato() const { return stato_; }

signals:
    void StatoCambiato(const ztr::StatoDestinazione &stato);

private:
    void Passo();
    void Invia();
    void Confermato();
    void Fallito(const QString &errore);
    void AggiornaAttesa();
    void Pubblica();
    void RiprovaPiuTardi();
    void ScriviCursoreOra();

    Contesto ctx_;
    QString file_;
    CreaDestinazione crea_;
    int dimensioneLotto_;
    LettoreEventi lettore_;
    std::unique_ptr<Destinazione> dest_;
    Posizione cursore_;
    QVector<EventoInoltrato> lotto_;   // sent, not yet acknowledged
    bool inVolo_ = false, fermo_ = false, cursoreDaScrivere_ = false;
    int attesaRiprova_ = 0;             // ms, grows while the destination fails
    QTimer tmrPasso_, tmrRiprova_, tmrGiro_;   // children: they follow it to its thread
    qint64 ultimoConteggio_ = 0;       // ms since the epoch of the last count
    qint64 cursoreScritto_ = 0;        // ms since the epoch of the last cursor write
    StatoDestinazione stato_, pubblicato_;
};

// The workers of the enabled destinations and their threads, from the
// program's thread. Their state arrives queued.
class Inoltratore : public QObject {
    Q_OBJECT
public:
    explicit Inoltratore(QObject *genitore = nullptr);
    ~Inoltratore() override;

    // Starts one worker per destination (stopping those running); lotto 0:
    // each destination's own batch size.
    void Avvia(const Contesto &ctx, const QString &sito,
               const QVector<std::pair<QString, CreaDestinazione>> &destinazioni, int lotto = 0);
    // Stops every worker and waits for its thread.
    void Ferma();
    bool Attivo() const { return !lavori_.empty(); }
    // Tells every worker that an event may have been stored (queued): once
    // for all the lines of a short while, so that reception pays a timer's
    // check per line and the workers are woken a few times a second at most.
    void Notifica();
    // The interface state for the destinations that publish it; kept for
    // the workers started later.
    void PubblicaStatoSito(StatoSito stato);

    QVector<StatoDestinazione> Stati() const { return stati_; }
    // Events waiting for the destination that lags most.
    qint64 InAttesa() const;

signals:
    void StatoCambiato();

private:
    struct Lavoro {
        QThread *thread = nullptr;
        Inoltro *inoltro = nullptr;
    };
    void Avvisa();
    std::vector<Lavoro> lavori_;
    QTimer tmrAvviso_;
    QVector<StatoDestinazione> stati_;
    StatoSito statoSito_ = StatoSito::InLinea;
    bool statoSitoNoto_ = false;
};

} // namespace ztr
Q_DECLARE_METATYPE(ztr::StatoDestinazione)
