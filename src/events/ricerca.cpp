#include "events/ricerca.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QThread>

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

struct Istruzione {
    sqlite3_stmt *st = nullptr;
    ~Istruzione() { sqlite3_finalize(st); }
    bool Prepara(sqlite3 *db, const QByteArray &sql)
    {
        return sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK;
    }
    void Lega(int i, const QByteArray &v)
    {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_STATIC);
    }
};

QString Errore(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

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
    Istruzione q;
    if (!q.Prepara(db.Connessione(), sql)) {
        g.errore = Errore(db.Connessione());
        return g;
    }
    for (int i = 0; i < valori.size(); ++i)
        q.Lega(i + 1, valori[i]);
    int indici[cNumero];
    for (int k = 0; k < cNumero; ++k) {
        indici[k] = -1;
        for (int c = 0; c < sqlite3_column_count(q.st); ++c)
            if (qstricmp(sqlite3_column_name(q.st, c), NomiCampi[k]) == 0)
                indici[k] = c;
    }
    int rc;
    while (!fermo && (rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        for (int k = 0; k < cNumero; ++k) {
            if (indici[k] >= 0)
                g.eventi.AggiungiCampo(reinterpret_cast<const char *>(sqlite3_column_text(q.st, indici[k])),
                                       sqlite3_column_bytes(q.st, indici[k]));
            else
                g.eventi.AggiungiCampo(nullptr, 0);
        }
        g.eventi.ChiudiEvento();
    }
    if (fermo)
        return g;
    if (rc != SQLITE_DONE) {
        g.errore = Errore(db.Connessione());
        g.eventi = {};
        return g;
    }
    g.letto = true;
    return g;
}

// A few threads that read the days in order, at most `anticipo` days ahead
// of the one being copied, so that a year of matches is never all in memory.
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
        cv_.notify_all();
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
        while (!esiti_[size_t(i)]) {
            if (cv_.wait_for(l, std::chrono::milliseconds(20)) == std::cv_status::timeout && !esiti_[size_t(i)]) {
                l.unlock();
                if (!attesa())
                    return std::nullopt;
                l.lock();
            }
        }
        std::optional<LetturaGiorno> g = std::move(esiti_[size_t(i)]);
        esiti_[size_t(i)].reset();
        presi_ = i + 1;
        l.unlock();
        cv_.notify_all();
        return g;
    }

private:
    void Lavora()
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            cv_.wait(l, [this] { return fine_ || prossimo_ >= int(esiti_.size()) || prossimo_ < presi_ + anticipo_; });
            if (fine_ || prossimo_ >= int(esiti_.size()))
                return;
            const int i = prossimo_++;
            l.unlock();
            LetturaGiorno g = leggi_(i);
            l.lock();
            esiti_[size_t(i)] = std::move(g);
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::optional<LetturaGiorno>> esiti_;
    const int anticipo_;
    const std::function<LetturaGiorno(int)> leggi_;
    int prossimo_ = 0;
    int presi_ = 0;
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
    // More readers than processors only wait for each other in the kernel.
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

RicercaEventi::RicercaEventi(Contesto ctx) : ctx_(std::move(ctx))
{
    risultati_ = ctx_.Percorso(QStringLiteral("Archivi/Eventitmp.$$$"));
}

bool RicercaEventi::Azzera(const QString &risultati)
{
    if (!risultati.isEmpty())
        risultati_ = risultati;
    errore_.clear();
    trovati_ = 0;
    annullata_ = false;
    illeggibili_.clear();
    const QString modello = ctx_.Percorso(QStringLiteral("Archivi/Eventitmp.orv"));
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

bool RicercaEventi::Cerca(const FiltriRicerca &f, const Nominativi &nomi, const Richiamo &richiamo)
{
    trovati_ = 0;
    annullata_ = false;
    illeggibili_.clear();
    errore_.clear();

    // A scratch file: losing it in a crash loses nothing stored.
    Archivio ris;
    if (!ris.Apri(risultati_, ctx_.passwordArchivi, Archivio::Scrittura::Provvisoria)) {
        errore_ = ris.UltimoErrore();
        return false;
    }
    ris.Esegui(QString::fromLatin1(sql::MemoriaRisultati));
    if (!ris.Esegui(QString::fromLatin1(sql::Inizia))) {
        errore_ = ris.UltimoErrore();
        return false;
    }
    // Bound straight from the day's buffer: a year of matches is copied
    // without turning each field into a text object first.
    Istruzione ins;
    if (!ins.Prepara(ris.Connessione(), sql::AggiungiRisultato)) {
        errore_ = Errore(ris.Connessione());
        return false;
    }

    // Names by code and type as UTF-8, so that a match costs one hash lookup.
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> nomiUtf8;
    Avanzamento av;
    bool ok = true;
    QByteArray chiave;
    Scorri(f, [&](const QString &giorno, const EventiLetti &g) {
        av.giorno = giorno;
        av.massimo = g.Numero();
        av.valore = 0;
        av.trovati = trovati_;
        for (int i = 0; i < g.Numero(); ++i) {
            const auto campo = [&](EventiLetti::CampoEvento k) { return g.Campo(i, k); };
            chiave.clear();
            chiave.append(campo(EventiLetti::Codice)).append('\x1f').append(campo(EventiLetti::Tipo));
            auto it = nomiUtf8.constFind(chiave);
            if (it == nomiUtf8.constEnd()) {
                const auto n = nomi.CercaNominativo(QString::fromUtf8(campo(EventiLetti::Codice)),
                                                    QString::fromUtf8(campo(EventiLetti::Tipo)));
                it = nomiUtf8.insert(chiave, {n.first.toUtf8(), n.second.toUtf8()});
            }
            sqlite3_reset(ins.st);
            ins.Lega(1, campo(EventiLetti::Codice));
            ins.Lega(2, it->first);
            ins.Lega(3, it->second);
            ins.Lega(4, campo(EventiLetti::Tipo));
            ins.Lega(5, campo(EventiLetti::Data));
            ins.Lega(6, campo(EventiLetti::Ora));
            ins.Lega(7, campo(EventiLetti::Canale));
            ins.Lega(8, campo(EventiLetti::AbCh));
            ins.Lega(9, campo(EventiLetti::ZtrDis));
            ins.Lega(10, campo(EventiLetti::DataOrd));
            if (sqlite3_step(ins.st) != SQLITE_DONE) {
                errore_ = Errore(ris.Connessione());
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
    sqlite3_reset(ins.st);
    if (!ok) {
        ris.Esegui(QString::fromLatin1(sql::Rinuncia));
        trovati_ = 0;
        return false;
    }
    if (!ris.Esegui(QString::fromLatin1(sql::Conferma))) {
        errore_ = ris.UltimoErrore();
        ris.Esegui(QString::fromLatin1(sql::Rinuncia));
        trovati_ = 0;
        return false;
    }
    return true;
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
