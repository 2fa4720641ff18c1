#include "events/ricerca.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ztr {

namespace {

// Fields of a day archive's event, in the order they are read.
constexpr int cNumero = EventiLetti::NumeroCampi;
constexpr const char *NomiCampi[cNumero] = {"Codice", "Tipo", "Data", "Ora", "Canale", "AbCh", "ZtrDis", "DataOrd"};

struct LetturaGiorno {
    bool esiste = false;
    bool letto = false;
    QString errore;
    EventiLetti eventi;
};

LetturaGiorno LeggiGiorno(const Contesto &ctx, const QString &giorno, const QByteArray &sql,
                          const QList<QByteArray> &valori, const std::atomic<bool> &fermo)
{
    LetturaGiorno g;
    if (fermo || !EsisteFile(PercorsoGiorno(ctx, giorno)))
        return g;
    g.esiste = true;
    Archivio db;
    if (!ApriGiornoInLettura(ctx, giorno, db, &g.errore))
        return g;
    Lettura q;
    if (!q.Prepara(db, sql, valori)) {
        g.errore = q.UltimoErrore();
        return g;
    }
    int indici[cNumero];
    for (int k = 0; k < cNumero; ++k)
        indici[k] = q.Colonna(NomiCampi[k]);
    while (!fermo && q.Avanza()) {
        for (int k = 0; k < cNumero; ++k) {
            const QByteArray c = q.Campo(indici[k]);
            g.eventi.AggiungiCampo(c.constData(), int(c.size()));
        }
        g.eventi.ChiudiEvento();
    }
    if (fermo)
        return g;
    if (!q.UltimoErrore().isEmpty()) {
        g.errore = q.UltimoErrore();
        g.eventi = {};
        return g;
    }
    g.letto = true;
    return g;
}

// A few threads that read the days in order, at most `anticipo` days ahead
// of the one being copied, so that a year of matches is never all in memory.
// A finished day wakes the copier only when it is the day it waits for, and
// a day taken wakes one reader: nobody is woken to find nothing to do.
class Lettori {
public:
    Lettori(int lettori, int giorni, int anticipo, std::function<LetturaGiorno(int)> leggi)
        : esiti_(size_t(giorni)), anticipo_(anticipo), leggi_(std::move(leggi))
    {
        for (int i = 0; i < lettori && i < giorni; ++i)
            fili_.emplace_back([this] { Lavora(); });
    }
    ~Lettori()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            fine_ = true;
        }
        spazio_.notify_all();
        for (std::thread &f : fili_)
            f.join();
    }
    Lettori(const Lettori &) = delete;
    Lettori &operator=(const Lettori &) = delete;

    // The reading of day i, once it is ready; nothing when attesa() returns
    // false while waiting.
    std::optional<LetturaGiorno> Prendi(int i, const std::function<bool()> &attesa)
    {
        std::unique_lock<std::mutex> l(m_);
        atteso_ = i;
        while (!esiti_[size_t(i)]) {
            if (pronto_.wait_for(l, std::chrono::milliseconds(20)) == std::cv_status::timeout && !esiti_[size_t(i)]) {
                l.unlock();
                if (!attesa())
                    return std::nullopt;
                l.lock();
            }
        }
        std::optional<LetturaGiorno> g = std::move(esiti_[size_t(i)]);
        esiti_[size_t(i)].reset();
        presi_ = i + 1;
        atteso_ = -1;
        l.unlock();
        spazio_.notify_one();
        return g;
    }

private:
    void Lavora()
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            spazio_.wait(l, [this] { return fine_ || prossimo_ >= int(esiti_.size()) || prossimo_ < presi_ + anticipo_; });
            if (fine_ || prossimo_ >= int(esiti_.size()))
                return;
            const int i = prossimo_++;
            // Another day may be read meanwhile.
            const bool altro = prossimo_ < int(esiti_.size()) && prossimo_ < presi_ + anticipo_;
            l.unlock();
            if (altro)
                spazio_.notify_one();
            LetturaGiorno g = leggi_(i);
            l.lock();
            esiti_[size_t(i)] = std::move(g);
            if (i == atteso_)
                pronto_.notify_one();
        }
    }

    std::mutex m_;
    std::condition_variable pronto_;   // the copier's day is read
    std::condition_variable spazio_;   // a day may be read
    std::vector<std::optional<LetturaGiorno>> esiti_;
    const int anticipo_;
    const std::function<LetturaGiorno(int)> leggi_;
    int prossimo_ = 0;
    int presi_ = 0;
    int atteso_ = -1;
    bool fine_ = false;
    std::vector<std::thread> fili_;
};

} // namespace

// ------------------------------------------------------------- condition

Condizione CondizioneRicerca(const FiltriRicerca &f)
{
    Condizione c;
    if (f.perCodice) {
        c.testo = QStringLiteral("Codice=? AND ");
        c.valori << TogliZeriIniziali(f.codice);
    }
    c.testo += QStringLiteral("Ora>=? AND Ora<=?");
    c.valori << f.oraIn << f.oraFine;
    if (f.tipoEvento == 1)
        c.testo += QStringLiteral(" AND AbCh<>'X' AND ZtrDis<>'X'");
    else if (f.tipoEvento == 2)
        c.testo += QStringLiteral(" AND (AbCh='X' OR ZtrDis='X')");
    QStringList canali;
    for (int i = 0; i < 4; ++i)
        if (f.canali[i]) {
            canali << QStringLiteral("Canale=?");
            c.valori << QString(QLatin1Char(char('A' + i)));
        }
    // No channel or no type ticked matches nothing (the window refuses it first).
    c.testo += QStringLiteral(" AND (") + (canali.isEmpty() ? QStringLiteral("0") : canali.join(QStringLiteral(" OR ")));
    QStringList tipi;
    if (f.tx) {
        tipi << QStringLiteral("Tipo=?");
        c.valori << QStringLiteral("TX");
    }
    if (f.dks) {
        tipi << QStringLiteral("Tipo=?");
        c.valori << QStringLiteral("DKS");
    }
    c.testo += QStringLiteral(") AND (") + (tipi.isEmpty() ? QStringLiteral("0") : tipi.join(QStringLiteral(" OR ")))
        + QStringLiteral(")");
    return c;
}

// ------------------------------------------------------------ search

int LettoriPredefiniti()
{
    // Two keep a day read while the one before is copied. More only wait
    // for each other in the kernel: every connection locks its key buffers
    // in memory, and each lock or unlock takes the process's memory map for
    // itself (a third reader: a sixth less time, a tenth more CPU).
    return 2;
}

RicercaEventi::RicercaEventi(Contesto ctx) : ctx_(std::move(ctx))
{
    risultati_ = ctx_.Percorso(nomi::Risultati());
}

bool RicercaEventi::Azzera(const QString &risultati)
{
    if (!risultati.isEmpty())
        risultati_ = risultati;
    errore_.clear();
    trovati_ = 0;
    annullata_ = false;
    illeggibili_.clear();
    const QString modello = ctx_.Percorso(nomi::InArchivi(nomi::ModelloRisultati()));
    if (!EsisteFile(modello)) {
        errore_ = msgFileNotFound + QStringLiteral(": ") + QDir::toNativeSeparators(modello);
        return false;
    }
    EliminaFile(risultati_);
    QString e;
    if (!CopiaArchivio(modello, risultati_, ctx_.passwordArchivi, &e)) {
        errore_ = msgCannotWriteFile.arg(QDir::toNativeSeparators(risultati_))
            + (e.isEmpty() ? QString() : QStringLiteral("\r\n") + e);
        return false;
    }
    return true;
}

namespace {

// The result archive as a destination: every match appended, all of them
// stored by one commit at the end.
class DestinazioneArchivio : public DestinazioneRicerca {
public:
    bool Apri(const QString &percorso, const QString &password)
    {
        // A scratch file: losing it in a crash loses nothing stored.
        if (!db_.Apri(percorso, password, Archivio::Scrittura::Provvisoria)) {
            errore_ = db_.UltimoErrore();
            return false;
        }
        db_.Esegui(QString::fromLatin1(sql::MemoriaRisultati));
        if (!db_.Esegui(QString::fromLatin1(sql::Inizia))) {
            errore_ = db_.UltimoErrore();
            return false;
        }
        if (!ins_.Prepara(db_, sql::AggiungiRisultato)) {
            errore_ = ins_.UltimoErrore();
            db_.Esegui(QString::fromLatin1(sql::Rinuncia));
            return false;
        }
        return true;
    }
    bool Aggiungi(const EventoTrovato &e) override
    {
        const QByteArray v[] = {e.codice, e.cognome, e.nome, e.tipo, e.data, e.ora, e.canale, e.abCh, e.ztrDis, e.dataOrd};
        if (ins_.Esegui(v, int(std::size(v))))
            return true;
        errore_ = ins_.UltimoErrore();
        return false;
    }
    bool Conferma()
    {
        ins_.Chiudi();
        if (db_.Esegui(QString::fromLatin1(sql::Conferma)))
            return true;
        errore_ = db_.UltimoErrore();
        Rinuncia();
        return false;
    }
    void Rinuncia()
    {
        ins_.Chiudi();
        db_.Esegui(QString::fromLatin1(sql::Rinuncia));
    }
    QString UltimoErrore() const override { return errore_; }

private:
    Archivio db_;
    Inserimento ins_;
    QString errore_;
};

} // namespace

bool RicercaEventi::Cerca(const FiltriRicerca &f, const Nominativi &nomi, const Richiamo &richiamo)
{
    trovati_ = 0;
    annullata_ = false;
    illeggibili_.clear();
    errore_.clear();
    DestinazioneArchivio ris;
    if (!ris.Apri(risultati_, ctx_.passwordArchivi)) {
        errore_ = ris.UltimoErrore();
        return false;
    }
    if (!Cerca(f, nomi, ris, richiamo)) {
        ris.Rinuncia();
        trovati_ = 0;
        return false;
    }
    if (!ris.Conferma()) {
        errore_ = ris.UltimoErrore();
        trovati_ = 0;
        return false;
    }
    return true;
}

bool RicercaEventi::Cerca(const FiltriRicerca &f, const Nominativi &nomi, DestinazioneRicerca &destinazione,
                          const Richiamo &richiamo)
{
    trovati_ = 0;
    annullata_ = false;
    errore_.clear();

    Avanzamento av;
    bool ok = true;
    QByteArray chiave;
    std::vector<int> ordine;
    EventoTrovato e;
    Scorri(f, [&](const QString &giorno, const EventiLetti &g) {
        av.giorno = giorno;
        av.massimo = g.Numero();
        av.valore = 0;
        av.trovati = trovati_;
        // The result's order: day, then time (the archive's order among equals).
        ordine.resize(size_t(g.Numero()));
        for (int i = 0; i < g.Numero(); ++i)
            ordine[size_t(i)] = i;
        std::stable_sort(ordine.begin(), ordine.end(), [&](int x, int y) {
            const int d = g.Campo(x, EventiLetti::DataOrd).compare(g.Campo(y, EventiLetti::DataOrd));
            return d != 0 ? d < 0 : g.Campo(x, EventiLetti::Ora).compare(g.Campo(y, EventiLetti::Ora)) < 0;
        });
        for (const int i : ordine) {
            const auto campo = [&](EventiLetti::CampoEvento k) { return g.Campo(i, k); };
            e.codice = campo(EventiLetti::Codice);
            e.tipo = campo(EventiLetti::Tipo);
            // One hash lookup of UTF-8 texts a match.
            Nominativi::ChiaveUtf8(e.codice, e.tipo, &chiave);
            const auto &n = nomi.CercaUtf8(chiave);
            e.cognome = n.first;
            e.nome = n.second;
            e.data = campo(EventiLetti::Data);
            e.ora = campo(EventiLetti::Ora);
            e.canale = campo(EventiLetti::Canale);
            e.abCh = campo(EventiLetti::AbCh);
            e.ztrDis = campo(EventiLetti::ZtrDis);
            e.dataOrd = campo(EventiLetti::DataOrd);
            if (!destinazione.Aggiungi(e)) {
                errore_ = destinazione.UltimoErrore();
                ok = false;
                return false;
            }
            ++trovati_;
            ++av.valore;
            ++av.trovati;
            if (richiamo && !richiamo(av)) {
                annullata_ = true;
                return false;
            }
        }
        return true;
    }, richiamo);
    return ok;
}

bool RicercaEventi::Scorri(const FiltriRicerca &f, const RichiamoGiorno &perGiorno, const Richiamo &richiamo)
{
    annullata_ = false;
    illeggibili_.clear();

    const Condizione cond = CondizioneRicerca(f);
    const QByteArray query = (QString::fromLatin1(sql::EventiDove) + cond.testo).toUtf8();
    QList<QByteArray> valori;
    for (const QString &v : cond.valori)
        valori << v.toUtf8();

    // Only the days that have an archive: a range of centuries costs what
    // a range of the same archives would.
    QStringList giorni = GiorniArchiviati(ctx_, f.dataOrig, f.dataFine);
    for (QString &g : giorni)
        g.replace(QLatin1Char('-'), QLatin1Char('/'));

    std::atomic<bool> fermo{false};
    std::optional<Lettori> lettori;
    lettori.emplace(paralleli_, int(giorni.size()), 2 * paralleli_, [&](int i) {
        return LeggiGiorno(ctx_, DataConTrattini(giorni[i]), query, valori, fermo);
    });

    Avanzamento av;
    bool ok = true;
    const auto continua = [&] {
        if (richiamo && !richiamo(av)) {
            annullata_ = true;
            fermo = true;
        }
        return !annullata_;
    };

    for (int i = 0; i < giorni.size() && !annullata_; ++i) {
        av.giorno = giorni[i];
        av.valore = av.massimo = 0;
        std::optional<LetturaGiorno> letto = lettori->Prendi(i, continua);
        if (!letto)
            break;
        LetturaGiorno &g = *letto;
        if (g.esiste && !g.letto)
            illeggibili_ << giorni[i];
        av.massimo = g.eventi.Numero();
        if (!continua())
            break;
        if (!perGiorno(giorni[i], g.eventi)) {
            ok = false;
            break;
        }
        av.trovati += av.massimo;
    }
    fermo = true;
    lettori.reset();   // waits for the readers still running
    return ok;
}

} // namespace ztr
