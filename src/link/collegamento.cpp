/*
 * Runs the serial port, its line reception and the check timer on a thread of their own, while
 * callers use them as if through plain blocking methods. A call is queued in versoFilo, Lavora
 * runs it over there, and the caller sleeps until it is done. What the link has to tell goes the
 * other way as closures in versoQui, which Consegna runs on the owner's thread. One mutex guards
 * both queues. The methods ending in SulFilo, apart from SulFilo itself, are the bodies that run
 * on the link's thread and must not be called from elsewhere.
 */
#include "link/collegamento.h"

#include "link/dispositivi.h"
#include "link/portaseriale.h"

#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace ztr {

// Everything here is read and written under mutex. versoFilo carries calls to the link's thread,
// versoQui carries signals back, and both are first in, first out, which is what keeps the signals
// in order.
struct Collegamento::Code {
    std::mutex mutex;
    std::deque<std::function<void()>> versoFilo, versoQui;
    bool svegliaPosta = false;   // a Sveglia is on its way to this thread
};

namespace {

// The end of one call on the link's thread, waited for by the caller.
struct Fine {
    std::mutex m;
    std::condition_variable cv;
    bool fatto = false;
    void Segna()
    {
        // The flag is set under the mutex, so a caller that reaches Attendi later finds it true
        // and does not sleep for a notification already gone.
        std::lock_guard b(m);
        fatto = true;
        cv.notify_one();
    }
    void Attendi()
    {
        std::unique_lock b(m);
        // The predicate covers both a spurious wake-up and a call that ended before the wait
        // began.
        cv.wait(b, [this] { return fatto; });
    }
};

} // namespace

// What lives on the link's thread: made and destroyed there.
struct PartiCollegamento {
    PortaSeriale porta;
    Ricezione ricezione;
    QTimer tmrCheck;
    AttesaDispositivo attesa;
    QString dispositivo;
};

// The link's side: on its thread, it runs the calls queued by Collegamento.
// Calls and signals cross through Collegamento's two queues (under its
// mutex), and the wake-ups by name, so that nothing is handed over outside
// a lock.
class LatoCollegamento : public QObject
{
    Q_OBJECT
public:
    explicit LatoCollegamento(Collegamento &c) : c_(c) {}
    // Drains the whole queue, so a later wake-up may find nothing and simply return.
    Q_INVOKABLE void Lavora()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard blocco(c_.code_->mutex);
                if (c_.code_->versoFilo.empty())
                    return;
                f = std::move(c_.code_->versoFilo.front());
                c_.code_->versoFilo.pop_front();
            }
            // Run with the lock released: f may queue signals through Posta, which takes the same
            // non-recursive mutex and would deadlock.
            f();
        }
    }
    // Called through SulFilo, so the port, the timers and the watch belong to the link's thread
    // and their signals are handled there directly. The timer is only prepared; IdentificaSulFilo
    // and AvviaControlli start it.
    void Crea()
    {
        parti = std::make_unique<PartiCollegamento>();
        PartiCollegamento &p = *parti;
        p.tmrCheck.setObjectName(QStringLiteral("tmrCheck"));
        // One beat a minute, in milliseconds; BattitoSulFilo counts the beats.
        p.tmrCheck.setInterval(60000);
        connect(&p.tmrCheck, &QTimer::timeout, this, [this] { c_.BattitoSulFilo(); });
        connect(&p.porta, &PortaSeriale::Carattere, this, [this](char ch) { c_.CarattereSulFilo(ch); });
        connect(&p.porta, &PortaSeriale::Perduta, this, [this] { c_.PerdutaSulFilo(); });
        connect(&p.attesa, &AttesaDispositivo::Tornato, this,
                [this](const QString &d) { c_.Avvisa(&Collegamento::DispositivoTornato, d); });
        p.ricezione.SuRicevuto([this](const EventoDecodificato &e) { c_.Avvisa(&Collegamento::CodiceRicevuto, e); });
        p.ricezione.SuGuasto([this](const QString &e) { c_.Avvisa(&Collegamento::RegistrazioneGuasta, e); });
        p.ricezione.SuSospesiCambiati([this](int n) { c_.Avvisa(&Collegamento::EventiSospesi, n); });
        p.ricezione.SuAccantonato([this](const QString &d) { c_.Avvisa(&Collegamento::ArchivioAccantonato, d); });
    }
    std::unique_ptr<PartiCollegamento> parti;

private:
    Collegamento &c_;
};

Collegamento::Collegamento(QObject *genitore)
    : QObject(genitore)
    , code_(std::make_unique<Code>())
    , filo_(std::make_unique<QThread>())
    , lato_(std::make_unique<LatoCollegamento>(*this))
{
    filo_->setObjectName(QStringLiteral("collegamento"));
    // The move comes before the first queued call, because Lavora runs on whichever thread lato_
    // belongs to.
    lato_->moveToThread(filo_.get());
    filo_->start();
    // Waits for Crea, so parti exists before any other method can reach it through Ric or Porta.
    SulFilo([this] { lato_->Crea(); });
}

Collegamento::~Collegamento()
{
    // The reception's end (what waits goes to the recovery file) on its own
    // thread; what it signals is not delivered, nobody listens any more.
    SulFilo([this] { lato_->parti.reset(); }, false);
    // quit ends the event loop and wait joins the thread; only then can lato_, which belongs to
    // that thread, be deleted from this one.
    filo_->quit();
    filo_->wait();
    // The thread's last look at the queues is ordered before what follows
    // through their mutex too; the end of a QThread is not seen by the
    // thread checker.
    { std::lock_guard blocco(code_->mutex); }
    lato_.reset();
}

// The one way across to the link's thread. A call made on that thread runs at once, since waiting
// for itself would never end; so does a call while the thread is not running. In both cases
// nothing is delivered here.
void Collegamento::SulFilo(const std::function<void()> &f, bool consegna) const
{
    auto *self = const_cast<Collegamento *>(this);
    if (QThread::currentThread() == filo_.get() || !filo_->isRunning()) {
        f();
        return;
    }
    // Shared with the queued closure, because the caller may wake and leave while Segna is still
    // releasing the mutex. f can go by reference, as the caller stays blocked until it has run.
    const auto fine = std::make_shared<Fine>();
    {
        std::lock_guard blocco(code_->mutex);
        code_->versoFilo.push_back([&f, fine] {
            f();
            fine->Segna();
        });
    }
    QMetaObject::invokeMethod(lato_.get(), "Lavora", Qt::QueuedConnection);
    fine->Attendi();
    // Signals that f caused are delivered before the caller gets its result. The destructor turns
    // this off.
    if (consegna)
        self->Consegna();
}

void Collegamento::Sincronizza() const
{
    // The empty call waits behind those already queued; the delivery that follows it then empties
    // versoQui. On the link's thread it has no effect.
    SulFilo([] {});
}

void Collegamento::Posta(std::function<void()> f)
{
    bool sveglia = false;
    {
        std::lock_guard blocco(code_->mutex);
        code_->versoQui.push_back(std::move(f));
        // True only for the signal that finds no wake-up pending; the following ones rely on that
        // wake-up.
        sveglia = !std::exchange(code_->svegliaPosta, true);
    }
    // One wake-up for a run of signals: Consegna takes them all.
    if (sveglia)
        QMetaObject::invokeMethod(this, "Sveglia", Qt::QueuedConnection);
}

// The flag is cleared before delivering. Cleared afterwards, a signal posted just after the queue
// was found empty would see a wake-up still pending and stay undelivered.
void Collegamento::Sveglia()
{
    {
        std::lock_guard blocco(code_->mutex);
        code_->svegliaPosta = false;
    }
    Consegna();
}

void Collegamento::Consegna()
{
    // Signals are delivered on this object's thread only.
    if (QThread::currentThread() != thread())
        return;
    for (;;) {
        std::function<void()> f;
        bool sveglia = false;
        {
            std::lock_guard blocco(code_->mutex);
            if (code_->versoQui.empty())
                return;
            f = std::move(code_->versoQui.front());
            code_->versoQui.pop_front();
            // With signals A and B queued and no wake-up pending, taking A posts one. If A opens a
            // box, the box's event loop runs Sveglia and B is delivered there; otherwise this loop
            // delivers B and the wake-up finds the queue empty.
            if (!code_->versoQui.empty())
                sveglia = !std::exchange(code_->svegliaPosta, true);
        }
        // What follows is also delivered by an event loop that f may open (a box).
        if (sveglia)
            QMetaObject::invokeMethod(this, "Sveglia", Qt::QueuedConnection);
        // Outside the lock, since a slot may call the link again and so need the same mutex.
        f();
    }
}

// Valid from the end of Crea until the destructor resets parti, and like Porta meant for code
// already running on the link's thread.
Ricezione &Collegamento::Ric() const
{
    return lato_->parti->ricezione;
}

PortaSeriale &Collegamento::Porta() const
{
    return lato_->parti->porta;
}

void Collegamento::ImpostaContesto(const Contesto &ctx)
{
    // Kept here as well, so that Ctx can answer without crossing to the link's thread.
    ctx_ = ctx;
    SulFilo([&] { Ric().ImpostaContesto(ctx); });
}

// Emits at once on the caller's thread, whereas StatoSulFilo queues the signal.
void Collegamento::ImpostaStato(int16_t stato)
{
    stato_ = stato;
    emit StatoCambiato(stato);
}

void Collegamento::StatoSulFilo(int16_t stato)
{
    // The atomic changes first, so Stato can already give the new value while StatoCambiato is
    // still queued.
    stato_ = stato;
    Avvisa(&Collegamento::StatoCambiato, stato);
}

// ------------------------------------------------------------------ port

bool Collegamento::ApriPorta(const QString &dispositivo)
{
    return Esegui([&] {
        PartiCollegamento &p = *lato_->parti;
        // Remembered even if opening fails, because PerdutaSulFilo watches for this path. Any
        // earlier watch is stopped before the attempt, so it cannot report a device no longer
        // wanted.
        p.dispositivo = dispositivo;
        p.attesa.Ferma();
        if (!p.porta.Apri(dispositivo)) {
            StatoSulFilo(PortaNonDisponibile);
            p.attesa.Attendi(dispositivo);
            return false;
        }
        // Success arms reception but leaves the state alone; InLinea is set once the interface has
        // answered an identification.
        p.porta.ImpostaSoglia(1);
        return true;
    });
}

void Collegamento::ChiudiPorta()
{
    SulFilo([this] {
        lato_->parti->attesa.Ferma();
        Porta().Chiudi();
    });
}

bool Collegamento::InAttesaDelDispositivo() const
{
    return Esegui([this] { return lato_->parti->attesa.Attiva(); });
}

bool Collegamento::PortaAperta() const
{
    return Esegui([this] { return Porta().Aperta(); });
}

QString Collegamento::Dispositivo() const
{
    return Esegui([this] { return Porta().Dispositivo(); });
}

void Collegamento::ImpostaSoglia(int soglia)
{
    SulFilo([&] { Porta().ImpostaSoglia(soglia); });
}

void Collegamento::ImpostaRTS(bool alto)
{
    SulFilo([&] { Porta().ImpostaRTS(alto); });
}

bool Collegamento::RTS() const
{
    return Esegui([this] { return Porta().RTS(); });
}

// ------------------------------------------------------ identification

RisultatoConfig Collegamento::LeggiConfigurazione()
{
    return Esegui([this] { return ConfigInt(Porta()); });
}

RisultatoConfig Collegamento::Identifica()
{
    return Esegui([this] { return IdentificaSulFilo(); });
}

RisultatoConfig Collegamento::IdentificaSulFilo()
{
    const RisultatoConfig r = ConfigInt(Porta());
    // Without an answer the state, the countdown and the timer stay as they were.
    if (!r.Risposta)
        return r;
    // Queued ahead of the state, so listeners have the protocol number when they learn that the
    // link is on line.
    Avvisa(&Collegamento::ProtocolloLetto, NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale));
    StatoSulFilo(InLinea);
    minutiAlControllo_ = minutiControllo_.load();
    lato_->parti->tmrCheck.start();
    return r;
}

// ------------------------------------------------------------ the check

bool Collegamento::ControlliAttivi() const
{
    return Esegui([this] { return lato_->parti->tmrCheck.isActive(); });
}

void Collegamento::ImpostaMinutiControllo(int16_t minuti)
{
    // Both values change within one call on the link's thread, so no beat can fall between them.
    SulFilo([&] {
        minutiControllo_ = minuti;
        minutiAlControllo_ = minuti;
    });
}

void Collegamento::AvviaControlli()
{
    SulFilo([this] { lato_->parti->tmrCheck.start(); });
}

void Collegamento::FermaControlli()
{
    SulFilo([this] { lato_->parti->tmrCheck.stop(); });
}

void Collegamento::BattitoControllo()
{
    SulFilo([this] { BattitoSulFilo(); });
}

// Counts down and asks the interface when the count was 1. With an interval of 3 the beats find 3,
// 2 and 1: the first two only decrement, the third sets the count back to 3 and asks.
void Collegamento::BattitoSulFilo()
{
    const int16_t ogni = minutiControllo_.load();
    if (ogni <= 0)
        return;
    const int16_t prima = minutiAlControllo_.load();
    minutiAlControllo_ = int16_t(prima - 1);
    if (prima != 1)
        return;
    minutiAlControllo_ = ogni;
    QTimer &t = lato_->parti->tmrCheck;
    // Stopped for the exchange and started again only on an answer. After silence it stays
    // stopped, so NonRisponde is not repeated each interval until something restarts the checks.
    t.stop();
    const RisultatoConfig r = ConfigInt(Porta());
    if (r.Risposta) {
        Avvisa(&Collegamento::ProtocolloLetto, NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale));
        t.start();
        return;
    }
    // A port lost during the exchange is reported as a lost port, not as a
    // silent interface.
    if (!Porta().Aperta())
        return;
    Avvisa(&Collegamento::NonRisponde);
}

// ------------------------------------------------------------ reception

void Collegamento::Carattere(char c)
{
    SulFilo([&] { CarattereSulFilo(c); });
}

void Collegamento::CarattereSulFilo(char c)
{
    // Through unsigned char, or a byte of 128 would become negative where char is signed and miss
    // its meaning in the reception.
    const auto b = static_cast<unsigned char>(c);
    if (b == 10) {
        // No character is handed out while the line is stored.
        SogliaSospesa soglia(Porta());
        Ric().Carattere(b);
    } else if (Ric().Carattere(b) == Ricezione::Identifica) {
        // Queued, so the identification it leads to starts from the owner's thread and not in the
        // middle of handling this character.
        Avvisa(&Collegamento::IdentificazioneRichiesta);
    }
}

// The state is queued before PortaPerduta, so whoever hears of the loss has already been told of
// state 2.
void Collegamento::PerdutaSulFilo()
{
    PartiCollegamento &p = *lato_->parti;
    p.tmrCheck.stop();
    StatoSulFilo(PortaNonDisponibile);
    p.attesa.Attendi(p.dispositivo);
    Avvisa(&Collegamento::PortaPerduta);
}

bool Collegamento::ApriAnagrafica(QString *errore)
{
    return Esegui([&] {
        const bool ok = Ric().ApriAnagrafica();
        // Read in the same call as the opening, so no other queued call can change the error in
        // between. It is written on success too, from the link's thread while the caller waits.
        if (errore)
            *errore = Ric().UltimoErrore();
        return ok;
    });
}

bool Collegamento::ApriArchivioGiorno(QString *errore)
{
    return Esegui([&] {
        const bool ok = Ric().ApriArchivioGiorno();
        if (errore)
            *errore = Ric().UltimoErrore();
        return ok;
    });
}

int Collegamento::Recupera(QString *accantonato)
{
    return Esegui([&] { return Ric().Recupera(accantonato); });
}

void Collegamento::Aggiorna()
{
    // One call for the three steps, so no other queued call comes between the change of day, the
    // retry and the consolidation.
    SulFilo([this] {
        Ricezione &r = Ric();
        r.CambioGiorno();
        r.Riprova();
        r.ConsolidaGiorno();
    });
}

QStringList Collegamento::UltimoTentativo(QStringList *destinazioni)
{
    return Esegui([&] {
        // The try comes first; the destinations are asked for afterwards and describe what it left
        // unsaved.
        QStringList persi = Ric().UltimoTentativo();
        if (destinazioni)
            *destinazioni = Ric().DestinazioniNonSalvate();
        return persi;
    });
}

void Collegamento::ImpostaNumeriInoltrati(std::function<qint64(const QString &giorno)> f)
{
    // f is this method's own copy and lives until SulFilo returns, so it can be moved away on the
    // link's thread.
    SulFilo([&] { Ric().SuNumeriInoltrati(std::move(f)); });
}

void Collegamento::ChiudiArchivi()
{
    SulFilo([this] {
        Ric().ChiudiArchivioGiorno();
        Ric().ChiudiAnagrafica();
    });
}

QString Collegamento::PercorsoRecupero() const
{
    return Esegui([this] { return Ric().PercorsoRecupero(); });
}

QString Collegamento::GiornoCorrente() const
{
    return Esegui([this] { return Ric().GiornoCorrente(); });
}

QString Collegamento::PercorsoGiorno() const
{
    // The lambda returns by value: the caller gets its own copy, not a reference into an object
    // the link's thread goes on using.
    return Esegui([this] { return Ric().ArchivioGiorno().Percorso(); });
}

bool Collegamento::GiornoAperto() const
{
    return Esegui([this] { return Ric().ArchivioGiorno().Aperto(); });
}

bool Collegamento::AnagraficaAperta() const
{
    return Esegui([this] { return Ric().ArchivioAnagrafica().Aperto(); });
}

bool Collegamento::UtenteRegistrato(const QString &codice) const
{
    return Esegui([&] { return Ric().UtenteRegistrato(codice); });
}

int Collegamento::LunghezzaRiga() const
{
    return Esegui([this] { return int(Ric().BufferRicezione().size()); });
}

} // namespace ztr

#include "collegamento.moc"
