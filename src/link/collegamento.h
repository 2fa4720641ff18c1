#pragma once
// The interface link as one object: the main port, the reception of its
// lines, the check countdown and the interface state. No window in it: the
// main window and the other windows listen to its signals and call it.
//
// Exchanges (Identifica, the check) block for a few seconds; the receive
// threshold is 0 meanwhile, so no line is handled in the middle of one.
#include "archive/contesto.h"
#include "link/configurazione.h"
#include "link/dispositivi.h"
#include "link/ricezione.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace ztr {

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
    ~Collegamento() override;

    // Program folder and archive password for the reception's archives.
    void ImpostaContesto(const Contesto &ctx);

    PortaSeriale &Porta() { return *porta_; }
    Ricezione &Ric() { return *ricezione_; }

    // ---- interface state: 0 on line, 1 not on line, 2 configured port not available
    int16_t Stato() const { return stato_; }
    // Sets the state and always emits StatoCambiato.
    void ImpostaStato(int16_t stato);

    // ---- port
    // Opens the device and arms reception; false (state 2) when it cannot.
    // While the device cannot be opened or after it is lost, it is watched
    // for: DispositivoTornato when it can be opened again.
    bool ApriPorta(const QString &dispositivo);
    // Closes the port and stops watching for the device.
    void ChiudiPorta();
    bool InAttesaDelDispositivo() const { return attesa_.Attiva(); }
    bool PortaAperta() const;

    // ---- identification: one exchange; on an answer the state becomes
    // on line, ProtocolloLetto is emitted and the checks restart.
    RisultatoConfig Identifica();
    // The exchange alone (state, checks and protocol untouched).
    RisultatoConfig LeggiConfigurazione();

    // ---- check countdown: the timer beats once a minute; every
    // MinutiControllo beats (0 = never) the interface is asked again.
    QTimer &TimerControllo() { return tmrCheck_; }
    int16_t MinutiControllo() const { return minutiControllo_; }
    int16_t MinutiAlControllo() const { return minutiAlControllo_; }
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

    // ---- reception: one character of the port (the main window's
    // ConOrv_Carattere forwards here).
    void Carattere(char c);

signals:
    void StatoCambiato(int16_t stato);
    // A well-formed line, registered or not, before it is stored.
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
    void Perduta();

    std::unique_ptr<PortaSeriale> porta_;
    std::unique_ptr<Ricezione> ricezione_;
    QTimer tmrCheck_;
    AttesaDispositivo attesa_;
    QString dispositivo_;
    int16_t stato_ = NonInLinea;
    int16_t minutiControllo_ = 0;
    int16_t minutiAlControllo_ = 0;
};

} // namespace ztr
