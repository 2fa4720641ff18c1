#pragma once
// The interface link as one object: the main port, the reception of its
// lines, the check countdown and the interface state. No window in it: the
// main window and the other windows listen to its signals and call it.
//
// The port, the reception and the timers live on a thread of the link's
// own, with its own event loop: lines are received and stored whatever the
// thread that holds this object is doing. That thread (the GUI's) calls the
// methods below; each runs on the link's thread and waits for it, and the
// signals it caused are delivered before it returns. Everything else the
// link sends (lines, the check, a lost port) arrives queued, in order.
//
// Exchanges (Identifica, the check) block for a few seconds; the receive
// threshold is 0 meanwhile, so no line is handled in the middle of one.
#include "archive/contesto.h"
#include "link/configurazione.h"
#include "link/ricezione.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace ztr {

class LatoCollegamento;
class PortaSeriale;

class Collegamento : public QObject
{
    Q_OBJECT
public:
    // Interface states.
    static constexpr int16_t InLinea = 0;
    static constexpr int16_t NonInLinea = 1;
    static constexpr int16_t PortaNonDisponibile = 2;

    explicit Collegamento(QObject *genitore = nullptr);
    // Stops the link's thread; the reception's end saves what still waits.
    ~Collegamento() override;

    // Program folder and archive password for the reception's archives.
    void ImpostaContesto(const Contesto &ctx);
    const Contesto &Ctx() const { return ctx_; }

    // ---- interface state: 0 on line, 1 not on line, 2 configured port not available
    int16_t Stato() const { return stato_.load(); }
    // Sets the state and always emits StatoCambiato.
    void ImpostaStato(int16_t stato);

    // ---- port
    // Opens the device and arms reception; false (state 2) when it cannot.
    // While the device cannot be opened or after it is lost, it is watched
    // for: DispositivoTornato when it can be opened again.
    bool ApriPorta(const QString &dispositivo);
    // Closes the port and stops watching for the device.
    void ChiudiPorta();
    bool InAttesaDelDispositivo() const;
    bool PortaAperta() const;
    QString Dispositivo() const;
    // Receive threshold (1: lines are received; 0: characters wait).
    void ImpostaSoglia(int soglia);
    // Logical RTS state of the port.
    void ImpostaRTS(bool alto);
    bool RTS() const;

    // ---- identification: one exchange; on an answer the state becomes
    // on line, ProtocolloLetto is emitted and the checks restart.
    RisultatoConfig Identifica();
    // The exchange alone (state, checks and protocol untouched).
    RisultatoConfig LeggiConfigurazione();

    // ---- check countdown: the timer beats once a minute; every
    // MinutiControllo beats (0 = never) the interface is asked again.
    bool ControlliAttivi() const;
    int16_t MinutiControllo() const { return minutiControllo_.load(); }
    int16_t MinutiAlControllo() const { return minutiAlControllo_.load(); }
    // A new interval (also restarts the countdown).
    void ImpostaMinutiControllo(int16_t minuti);
    void AvviaControlli();
    void FermaControlli();
    // One beat of the check timer.
    void BattitoControllo();

    // Suspends the checks for its life; on its end they start again when
    // the interface is on line.
    class ControlliSospesi
    {
    public:
        explicit ControlliSospesi(Collegamento &c) : c_(c) { c_.FermaControlli(); }
        ~ControlliSospesi()
        {
            if (c_.Stato() == InLinea)
                c_.AvviaControlli();
        }
        ControlliSospesi(const ControlliSospesi &) = delete;
        ControlliSospesi &operator=(const ControlliSospesi &) = delete;

    private:
        Collegamento &c_;
    };

    // ---- reception: one character as if from the port.
    void Carattere(char c);

    // ---- the reception's archives (see ricezione.h)
    // The reception copy of the registry; false with the error when the copy
    // or the registry cannot be read.
    bool ApriAnagrafica(QString *errore = nullptr);
    bool ApriArchivioGiorno(QString *errore = nullptr);
    // Events of an earlier run's recovery file stored; the number.
    int Recupera(QString *accantonato = nullptr);
    // The periodic refresh: change of day, waiting events, the day's file.
    void Aggiorna();
    // The last try at the end (Ricezione::UltimoTentativo); destinazioni:
    // the archives that what is lost was to go to.
    QStringList UltimoTentativo(QStringList *destinazioni = nullptr);
    // The highest ProgEv of a day that left this PC, known outside the
    // archives (see Ricezione::SuNumeriInoltrati); f runs on the link's thread.
    void ImpostaNumeriInoltrati(std::function<qint64(const QString &giorno)> f);
    // Closes the day archive and the registry copy.
    void ChiudiArchivi();
    QString PercorsoRecupero() const;
    // The date text DD-MM-YYYY and the path of the day archive in use.
    QString GiornoCorrente() const;
    QString PercorsoGiorno() const;
    bool GiornoAperto() const;
    bool AnagraficaAperta() const;
    bool UtenteRegistrato(const QString &codice) const;
    int LunghezzaRiga() const;   // characters of the line being assembled

    // Delivers every signal the link has sent so far.
    void Sincronizza() const;

signals:
    void StatoCambiato(int16_t stato);
    // A well-formed line, registered or not, before it is stored; its time
    // of arrival is the event's time.
    void CodiceRicevuto(const ztr::EventoDecodificato &e);
    // The interface asked to be identified again (a 128 or 0 arrived).
    void IdentificazioneRichiesta();
    // A protocol number from an answer of the interface.
    void ProtocolloLetto(int16_t numero);
    // The periodic check got no answer from an open port.
    void NonRisponde();
    // The open port vanished; it is closed, the checks stopped, state 2.
    void PortaPerduta();
    // Events cannot be stored (once per outage); they wait meanwhile.
    void RegistrazioneGuasta(const QString &errore);
    // The number of events waiting to be stored has changed (0: all stored).
    void EventiSospesi(int numero);
    // A damaged day archive was set aside under this path; a fresh one is in use.
    void ArchivioAccantonato(const QString &percorso);
    // The device that could not be opened, or was lost, can be opened again
    // (an adapter plugged in again); the port is still closed.
    void DispositivoTornato(const QString &dispositivo);

private:
    friend class LatoCollegamento;
    // Runs f on the link's thread and waits for its result; the signals
    // sent meanwhile are delivered before it returns.
    template <class F> auto Esegui(F &&f) const -> std::invoke_result_t<F &>;
    // Only on the link's thread.
    Ricezione &Ric() const;
    PortaSeriale &Porta() const;
    // Delivers the signals waiting for this thread, in order.
    void Consegna();
    Q_INVOKABLE void Sveglia();
    // Runs f on the link's thread and waits; then delivers (unless consegna is false).
    void SulFilo(const std::function<void()> &f, bool consegna = true) const;
    // From the link's thread: f runs on this object's thread, in order.
    void Posta(std::function<void()> f);
    template <class... A, class... B> void Avvisa(void (Collegamento::*segnale)(A...), B &&...argomenti)
    {
        Posta([this, segnale, argomenti...] { (this->*segnale)(argomenti...); });
    }
    // The link thread's side of the calls above.
    RisultatoConfig IdentificaSulFilo();
    void BattitoSulFilo();
    void CarattereSulFilo(char c);
    void PerdutaSulFilo();
    void StatoSulFilo(int16_t stato);

    Contesto ctx_;
    std::atomic<int16_t> stato_{NonInLinea};
    std::atomic<int16_t> minutiControllo_{0};
    std::atomic<int16_t> minutiAlControllo_{0};
    // The calls waiting for the link's thread and the signals waiting for
    // this one, under one lock.
    struct Code;
    std::unique_ptr<Code> code_;
    std::unique_ptr<QThread> filo_;
    // Lives on filo_: receives the calls and holds the port and the reception.
    std::unique_ptr<LatoCollegamento> lato_;
};

template <class F> auto Collegamento::Esegui(F &&f) const -> std::invoke_result_t<F &>
{
    using R = std::invoke_result_t<F &>;
    if constexpr (std::is_void_v<R>) {
        SulFilo([&] { f(); });
    } else {
        std::optional<R> r;
        SulFilo([&] { r.emplace(f()); });
        return std::move(*r);
    }
}

} // namespace ztr
