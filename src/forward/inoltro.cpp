#include "forward/inoltro.h"

#include "archive/nomi.h"
#include "util/orologio.h"

#include <QThread>

#include <algorithm>

namespace ztr {

namespace {
constexpr int PausaNotifica = 30;       // ms: reception commits right after it tells
constexpr int PausaAvviso = 20;         // ms of lines told to the workers at once
// ms after a batch that caught up: while reception streams lines, a reader
// looking again at once would open the archive in a tight loop and slow
// reception's commits; the next batch gathers meanwhile.
constexpr int PausaInPari = 250;
constexpr int Giro = 1000;              // ms between looks at the archives when idle
constexpr int PrimaRiprova = 500;       // ms after the first failure
constexpr int UltimaRiprova = 30000;    // longest wait between two attempts
constexpr int IntervalloConteggio = 1000;
constexpr int IntervalloCursore = 250;  // ms between two cursor writes while draining
} // namespace

QString FileCursore(const Contesto &ctx, const QString &nome)
{
    return ctx.Percorso(nomi::Cursore(nome));
}

Inoltro::Inoltro(const Contesto &ctx, const QString &sito, const QString &nome, CreaDestinazione crea, int lotto)
    : ctx_(ctx), file_(FileCursore(ctx, nome)), crea_(std::move(crea)), dimensioneLotto_(lotto > 0 ? lotto : LottoPer(nome)),
      lettore_(ctx, sito), tmrPasso_(this), tmrRiprova_(this), tmrGiro_(this)
{
    stato_.nome = nome;
    tmrPasso_.setSingleShot(true);
    tmrRiprova_.setSingleShot(true);
    connect(&tmrPasso_, &QTimer::timeout, this, &Inoltro::Passo);
    connect(&tmrRiprova_, &QTimer::timeout, this, &Inoltro::Passo);
    connect(&tmrGiro_, &QTimer::timeout, this, &Inoltro::Passo);
}

Inoltro::~Inoltro()
{
    if (cursoreDaScrivere_)
        ScriviCursoreOra();
}

void Inoltro::Avvia()
{
    dest_ = crea_();
    connect(dest_.get(), &Destinazione::Confermato, this, &Inoltro::Confermato);
    connect(dest_.get(), &Destinazione::Fallito, this, &Inoltro::Fallito);
    connect(dest_.get(), &Destinazione::StatoCambiato, this, [this] {
        stato_.connessa = dest_->Connessa();
        if (stato_.connessa && tmrRiprova_.isActive()) {
            tmrRiprova_.stop();
            tmrPasso_.start(0);
        }
        Pubblica();
    });
    QString errore;
    if (!LeggiCursore(file_, &cursore_, &errore)) {
        // A destination starts with the events of the day it is turned on.
        cursore_ = Posizione{Adesso().date().toString(QStringLiteral("yyyyMMdd")), 0};
        QString erroreScrittura;
        cursoreDaScrivere_ = !ScriviCursore(file_, cursore_, &erroreScrittura);
        stato_.ultimoErrore = !errore.isEmpty() ? errore : erroreScrittura;
    }
    AggiornaAttesa();
    Pubblica();
    tmrGiro_.start(Giro);
    Passo();
}

void Inoltro::Notifica()
{
    if (!tmrPasso_.isActive())
        tmrPasso_.start(PausaNotifica);
}

void Inoltro::Ferma()
{
    fermo_ = true;
    tmrPasso_.stop();
    tmrRiprova_.stop();
    tmrGiro_.stop();
}

void Inoltro::PubblicaStatoSito(StatoSito stato)
{
    if (auto *m = qobject_cast<DestinazioneMqtt *>(dest_.get()))
        m->PubblicaStato(stato);
}

void Inoltro::Passo()
{
    if (fermo_ || inVolo_ || tmrRiprova_.isActive() || !dest_)
        return;
    if (lotto_.isEmpty()) {
        if (!lettore_.Leggi(cursore_, dimensioneLotto_, &lotto_)) {
            stato_.ultimoErrore = lettore_.UltimoErrore();
            Pubblica();
            return;
        }
        if (lotto_.isEmpty()) {
            if (cursoreDaScrivere_)
                ScriviCursoreOra();
            stato_.inAttesa = 0;
            Pubblica();
            return;
        }
    }
    Invia();
}

void Inoltro::Invia()
{
    inVolo_ = true;
    dest_->Invia(lotto_);
}

void Inoltro::Confermato()
{
    if (!inVolo_)
        return;
    inVolo_ = false;
    const EventoInoltrato &ultimo = lotto_.last();
    for (const EventoInoltrato &e : lotto_)
        Segna(&cursore_, e);
    stato_.ultimoInviato = ultimo.Id();
    stato_.quandoInviato = Adesso();
    stato_.ultimoErrore.clear();
    // While a backlog drains the cursor is written a few times a second, and
    // at once when the stream has caught up: it may lag, never lead, so after
    // a crash a few batches are sent again and recognised by their ids.
    cursoreDaScrivere_ = true;
    const bool inPari = lotto_.size() < dimensioneLotto_;
    if (inPari || QDateTime::currentMSecsSinceEpoch() - cursoreScritto_ >= IntervalloCursore)
        ScriviCursoreOra();
    stato_.inAttesa = std::max<qint64>(0, stato_.inAttesa - lotto_.size());
    stato_.connessa = dest_->Connessa();
    lotto_.clear();
    attesaRiprova_ = 0;
    const qint64 adesso = QDateTime::currentMSecsSinceEpoch();
    if (adesso - ultimoConteggio_ > IntervalloConteggio) {
        ultimoConteggio_ = adesso;
        AggiornaAttesa();
    }
    Pubblica();
    tmrPasso_.start(inPari ? PausaInPari : 0);
}

void Inoltro::ScriviCursoreOra()
{
    // A cursor that cannot be written is kept in memory and tried again.
    QString errore;
    cursoreDaScrivere_ = !ScriviCursore(file_, cursore_, &errore);
    cursoreScritto_ = QDateTime::currentMSecsSinceEpoch();
    if (cursoreDaScrivere_)
        stato_.ultimoErrore = errore;
}

void Inoltro::Fallito(const QString &errore)
{
    if (!inVolo_)
        return;
    inVolo_ = false;
    stato_.ultimoErrore = errore;
    stato_.connessa = dest_->Connessa();
    AggiornaAttesa();
    Pubblica();
    RiprovaPiuTardi();
}

void Inoltro::RiprovaPiuTardi()
{
    attesaRiprova_ = std::clamp(attesaRiprova_ * 2, PrimaRiprova, UltimaRiprova);
    tmrRiprova_.start(attesaRiprova_);
}

void Inoltro::AggiornaAttesa()
{
    qint64 n = 0;
    if (lettore_.Conta(cursore_, &n))
        stato_.inAttesa = n;
}

void Inoltro::Pubblica()
{
    if (stato_ == pubblicato_)
        return;
    pubblicato_ = stato_;
    emit StatoCambiato(stato_);
}

// ---------------------------------------------------------------- Inoltratore

Inoltratore::Inoltratore(QObject *genitore) : QObject(genitore), tmrAvviso_(this)
{
    qRegisterMetaType<StatoDestinazione>();
    tmrAvviso_.setSingleShot(true);
    tmrAvviso_.setInterval(PausaAvviso);
    connect(&tmrAvviso_, &QTimer::timeout, this, &Inoltratore::Avvisa);
}

Inoltratore::~Inoltratore()
{
    Ferma();
}

void Inoltratore::Avvia(const Contesto &ctx, const QString &sito,
                        const QVector<std::pair<QString, CreaDestinazione>> &destinazioni, int lotto)
{
    Ferma();
    for (const auto &[nome, crea] : destinazioni) {
        Lavoro l;
        l.thread = new QThread;
        l.thread->setObjectName(QStringLiteral("inoltro-") + nome);
        l.inoltro = new Inoltro(ctx, sito, nome, crea, lotto);
        l.inoltro->moveToThread(l.thread);
        const int indice = int(lavori_.size());
        StatoDestinazione s;
        s.nome = nome;
        stati_.push_back(s);
        connect(l.inoltro, &Inoltro::StatoCambiato, this, [this, indice](const StatoDestinazione &s) {
            if (indice < stati_.size())
                stati_[indice] = s;
            emit StatoCambiato();
        });
        l.thread->start();
        QMetaObject::invokeMethod(l.inoltro, &Inoltro::Avvia, Qt::QueuedConnection);
        if (statoSitoNoto_)
            QMetaObject::invokeMethod(l.inoltro, [i = l.inoltro, s = statoSito_] { i->PubblicaStatoSito(s); },
                                      Qt::QueuedConnection);
        lavori_.push_back(l);
    }
    emit StatoCambiato();
}

void Inoltratore::Ferma()
{
    for (Lavoro &l : lavori_) {
        Inoltro *i = l.inoltro;
        // Destroyed on its own thread, with its destination.
        QMetaObject::invokeMethod(i, [i] { delete i; }, Qt::BlockingQueuedConnection);
        l.thread->quit();
        l.thread->wait();
        delete l.thread;
    }
    const bool cerano = !lavori_.empty();
    lavori_.clear();
    stati_.clear();
    if (cerano)
        emit StatoCambiato();
}

void Inoltratore::Notifica()
{
    if (!lavori_.empty() && !tmrAvviso_.isActive())
        tmrAvviso_.start();
}

void Inoltratore::Avvisa()
{
    for (const Lavoro &l : lavori_)
        QMetaObject::invokeMethod(l.inoltro, &Inoltro::Notifica, Qt::QueuedConnection);
}

void Inoltratore::PubblicaStatoSito(StatoSito stato)
{
    statoSito_ = stato;
    statoSitoNoto_ = true;
    for (const Lavoro &l : lavori_)
        QMetaObject::invokeMethod(l.inoltro, [i = l.inoltro, stato] { i->PubblicaStatoSito(stato); },
                                  Qt::QueuedConnection);
}

qint64 Inoltratore::InAttesa() const
{
    qint64 n = 0;
    for (const StatoDestinazione &s : stati_)
        n = std::max(n, s.inAttesa);
    return n;
}

} // namespace ztr
