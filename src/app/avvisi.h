#pragma once
// What the desktop is told of the interface: the tray picture and tooltip
// for the current state, and the notices, each once per outage, in the
// words of the status bar.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ztr {

class Avvisi
{
public:
    // Each call returns the notice to give, or an empty text.
    // The link's state (0 on line, 1 not on line, 2 port not available):
    // an outage that is over may be told again the next time.
    QString Stato(int16_t stato);
    // The periodic check got no answer.
    QString NonRisponde();
    // The open port vanished.
    QString PortaPerduta();
    // Storing events fails; they wait meanwhile.
    QString RegistrazioneGuasta();
    // Events waiting to be stored; 0 ends the storage outage.
    void EventiSospesi(int numero);
    // The forwarder: the destinations it cannot reach ("postgresql",
    // "mqtt") and the events not yet acknowledged by the one that lags most.
    void Inoltro(const QStringList &nonRaggiunte, qint64 inAttesa);

    int16_t StatoCorrente() const { return stato_; }
    int Sospesi() const { return sospesi_; }
    // Picture (relative to the program folder) of the state shown over the
    // program's icon, and the tooltip: the title, the state and the events
    // pending, the destinations beyond this PC not reached and the events
    // not yet forwarded.
    QString Immagine() const;
    QString Suggerimento() const;

private:
    int16_t stato_ = 1;
    int sospesi_ = 0;
    QStringList nonRaggiunte_;
    qint64 daInoltrare_ = 0;
    bool guasta_ = false;
    bool silenzioDetto_ = false, perditaDetta_ = false, guastoDetto_ = false;
};

// The status bar's text of a state (as the message table writes it).
QString TestoStatoInterfaccia(int16_t stato);

} // namespace ztr
