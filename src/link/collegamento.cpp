#include "link/collegamento.h"

#include "link/portaseriale.h"

namespace ztr {

Collegamento::Collegamento(QObject *genitore)
    : QObject(genitore)
    , porta_(std::make_unique<PortaSeriale>())
    , ricezione_(std::make_unique<Ricezione>())
{
    tmrCheck_.setObjectName(QStringLiteral("tmrCheck"));
    tmrCheck_.setInterval(60000);
    connect(&tmrCheck_, &QTimer::timeout, this, &Collegamento::BattitoControllo);
    connect(porta_.get(), &PortaSeriale::Carattere, this, &Collegamento::Carattere);
    connect(porta_.get(), &PortaSeriale::Perduta, this, &Collegamento::Perduta);
    ricezione_->Ricevuto = [this](const EventoDecodificato &e) { emit CodiceRicevuto(e); };
    ricezione_->Guasto = [this](const QString &errore) { emit RegistrazioneGuasta(errore); };
    ricezione_->SospesiCambiati = [this](int n) { emit EventiSospesi(n); };
    ricezione_->Accantonato = [this](const QString &percorso) { emit ArchivioAccantonato(percorso); };
    connect(&attesa_, &AttesaDispositivo::Tornato, this, &Collegamento::DispositivoTornato);
}

Collegamento::~Collegamento() = default;

void Collegamento::ImpostaContesto(const Contesto &ctx)
{
    ricezione_->ImpostaContesto(ctx);
}

void Collegamento::ImpostaStato(int16_t stato)
{
    stato_ = stato;
    emit StatoCambiato(stato);
}

bool Collegamento::ApriPorta(const QString &dispositivo)
{
    dispositivo_ = dispositivo;
    attesa_.Ferma();
    if (!porta_->Apri(dispositivo)) {
        ImpostaStato(PortaNonDisponibile);
        attesa_.Attendi(dispositivo);
        return false;
    }
    porta_->ImpostaSoglia(1);
    return true;
}

void Collegamento::ChiudiPorta()
{
    attesa_.Ferma();
    porta_->Chiudi();
}

bool Collegamento::PortaAperta() const
{
    return porta_->Aperta();
}

RisultatoConfig Collegamento::LeggiConfigurazione()
{
    return ConfigInt(*porta_);
}

RisultatoConfig Collegamento::Identifica()
{
    const RisultatoConfig r = ConfigInt(*porta_);
    if (!r.Risposta)
        return r;
    emit ProtocolloLetto(NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale));
    ImpostaStato(InLinea);
    minutiAlControllo_ = minutiControllo_;
    tmrCheck_.start();
    return r;
}

void Collegamento::ImpostaMinutiControllo(int16_t minuti)
{
    minutiControllo_ = minuti;
    minutiAlControllo_ = minuti;
}

void Collegamento::AvviaControlli()
{
    tmrCheck_.start();
}

void Collegamento::FermaControlli()
{
    tmrCheck_.stop();
}

void Collegamento::BattitoControllo()
{
    if (minutiControllo_ <= 0)
        return;
    const int16_t prima = minutiAlControllo_--;
    if (prima != 1)
        return;
    minutiAlControllo_ = minutiControllo_;
    tmrCheck_.stop();
    const RisultatoConfig r = ConfigInt(*porta_);
    if (r.Risposta) {
        emit ProtocolloLetto(NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale));
        tmrCheck_.start();
        return;
    }
    // A port lost during the exchange is reported as a lost port, not as a
    // silent interface.
    if (!porta_->Aperta())
        return;
    emit NonRisponde();
}

void Collegamento::Carattere(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b == 10) {
        // No character is handed out while the line is stored.
        SogliaSospesa soglia(*porta_);
        ricezione_->Carattere(b);
    } else if (ricezione_->Carattere(b) == Ricezione::Identifica) {
        emit IdentificazioneRichiesta();
    }
}

void Collegamento::Perduta()
{
    tmrCheck_.stop();
    ImpostaStato(PortaNonDisponibile);
    attesa_.Attendi(dispositivo_);
    emit PortaPerduta();
}

} // namespace ztr
