/*
 * Turns the day archives into one ordered stream of events. Given a position (the current day with
 * its last ProgEv, plus a map of earlier days with theirs), Leggi fills a batch with late rows of
 * the earlier days first, then the current day and those after it. It leaves the position alone,
 * so the same call can be repeated after a failure; Segna moves it event by event once a batch is
 * acknowledged, and ScriviCursore and LeggiCursore keep it in a small text file between runs.
 * Archives that gave nothing are remembered by a signature, which lets an idle poll skip opening
 * them.
 */
#include "forward/lettura.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/nomi.h"
#include "events/nominativi.h"
#include "events/righe.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// SQLCipher's header declares its key functions only under this macro, so it must come before the
// include.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace ztr {

namespace {

// Paging is by key: the caller passes the last ProgEv it has, so rows added meanwhile neither
// shift nor repeat the page. LeggiGiorno reads the columns by index, in this order.
constexpr char EventiDopo[] =
    "SELECT ProgEv, Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis FROM Eventi WHERE ProgEv > ? "
    "ORDER BY ProgEv LIMIT ?";
constexpr char ContaDopo[] = "SELECT COUNT(*) FROM Eventi WHERE ProgEv > ?";

QString Testo(sqlite3_stmt *st, int i)
{
    // The text is fetched before its byte count, because the fetch may convert the value and
    // change its length. SQL NULL becomes a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

struct Istruzione {
    sqlite3_stmt *st = nullptr;
    ~Istruzione() { sqlite3_finalize(st); }
};

// Size and modification time (ns) of a file, from its attributes alone;
// recente tells whether it changed in the last seconds.
QString Attributi(const QString &percorso, bool *recente)
{
    struct stat s {};
    // A missing file has a signature too, so its later appearance counts as a change.
    if (::stat(QFile::encodeName(percorso).constData(), &s) != 0)
        return QStringLiteral("-");
    // A commit's pages reach the log a moment before readers see them: a
    // log just written is read again until it has been still for a while.
    if (s.st_mtim.tv_sec + 2 >= time(nullptr))
        *recente = true;
    return QString::number(qint64(s.st_size)) + QLatin1Char(':') + QString::number(qint64(s.st_mtim.tv_sec))
        + QLatin1Char('.') + QString::number(qint64(s.st_mtim.tv_nsec));
}

} // namespace

// Moves the position past one acknowledged event. From 20240105/40, an event 20240108/3 leaves
// 20240105 at 40 and 20240106 and 20240107 at 0 among the past days, and makes 20240108/3 current,
// provided the observed window covers three days or more.
void Segna(Posizione *p, const EventoInoltrato &e)
{
    if (e.giorno < p->giorno) {
        qint64 &m = p->passati[e.giorno];
        // A replayed or lower number must not move a day backwards, or rows already acknowledged
        // would be read again.
        m = std::max(m, e.progEv);
        return;
    }
    if (e.giorno == p->giorno) {
        p->progEv = std::max(p->progEv, e.progEv);
        return;
    }
    // The days left behind, also those without an archive yet, are looked
    // at for a while: whatever is stored into them later still goes out.
    const QDate nuovo = QDate::fromString(e.giorno, QStringLiteral("yyyyMMdd"));
    const QDate limite = nuovo.addDays(-GiorniOsservati);
    // The day being left keeps its own number, so only rows added after it are read later. If it
    // is already older than the window, the loop below drops it again.
    p->passati[p->giorno] = p->progEv;
    for (QDate d = std::max(QDate::fromString(p->giorno, QStringLiteral("yyyyMMdd")).addDays(1), limite); d < nuovo;
         d = d.addDays(1))
        p->passati.insert(d.toString(QStringLiteral("yyyyMMdd")), 0);
    const QString primo = limite.toString(QStringLiteral("yyyyMMdd"));
    // YYYYMMDD strings sort like dates and the map is ordered by key, so the expired days are all
    // at its front.
    while (!p->passati.isEmpty() && p->passati.firstKey() < primo)
        p->passati.erase(p->passati.begin());
    p->giorno = e.giorno;
    p->progEv = e.progEv;
}

namespace {
// "YYYYMMDD ProgEv"; false when malformed.
bool LeggiRiga(const QString &riga, QString *giorno, qint64 *prog)
{
    const QStringList campi = riga.trimmed().split(QLatin1Char(' '));
    // The conversion back to an archive day serves as the format check. Splitting even an empty
    // line yields one field, so campi[0] exists in every case.
    bool ok = campi.size() == 2 && !GiornoArchivio(campi[0]).isEmpty();
    *prog = ok ? campi[1].toLongLong(&ok) : 0;
    *giorno = campi[0];
    return ok && *prog >= 0;
}
} // namespace

// False with an empty error means there is no cursor yet; false with a text means it could not be
// read or is malformed. *p changes only on success.
bool LeggiCursore(const QString &file, Posizione *p, QString *errore)
{
    errore->clear();
    if (!EsisteFile(file))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore = file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // A line per day looked at, a week of them: a longer file is no cursor.
    const QStringList righe = QString::fromLatin1(f.read(4096)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Posizione letta;
    bool ok = !righe.isEmpty() && righe.size() <= 1 + GiorniOsservati
        && LeggiRiga(righe[0], &letta.giorno, &letta.progEv);
    for (int i = 1; ok && i < righe.size(); ++i) {
        QString g;
        qint64 prog = 0;
        // Past days must come before the current one and appear once; otherwise Segna's and
        // Leggi's split between past and current would not hold.
        ok = LeggiRiga(righe[i], &g, &prog) && g < letta.giorno && !letta.passati.contains(g);
        letta.passati.insert(g, prog);
    }
    if (!ok) {
        *errore = file + QStringLiteral(": not a cursor");
        return false;
    }
    *p = letta;
    return true;
}

// The current day goes on the first line, where LeggiCursore expects it, then the past days in
// ascending order: "20240108 3", then "20240105 40".
bool ScriviCursore(const QString &file, const Posizione &p, QString *errore)
{
    QByteArray testo = (p.giorno + QLatin1Char(' ') + QString::number(p.progEv)).toLatin1() + '\n';
    for (auto it = p.passati.cbegin(); it != p.passati.cend(); ++it)
        testo += (it.key() + QLatin1Char(' ') + QString::number(it.value())).toLatin1() + '\n';
    return ScriviFileAtomico(file, testo, errore);
}

// Takes the day as DD-MM-YYYY and returns the highest ProgEv that some cursor has reached in it,
// so a slower destination may still be behind that number. Unreadable cursors are skipped, and a
// day that no cursor knows gives 0.
qint64 UltimoInoltrato(const Contesto &ctx, const QString &giorno)
{
    const QString g = GiornoOrdinabile(giorno);
    const QDir cartella(ctx.Percorso(nomi::Archivi()));
    qint64 ultimo = 0;
    for (const QString &f : cartella.entryList({nomi::FiltroCursori()}, QDir::Files)) {
        Posizione p;
        QString errore;
        if (LeggiCursore(cartella.filePath(f), &p, &errore))
            ultimo = std::max(ultimo, p.giorno == g ? p.progEv : p.passati.value(g));
    }
    return ultimo;
}

// 05-01-2024 becomes 20240105, whose text order is date order; any other shape gives an empty
// string.
QString GiornoOrdinabile(const QString &g)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)-(\\d\\d)-(\\d{4})$"));
    const auto m = forma.match(g);
    return m.hasMatch() ? m.captured(3) + m.captured(2) + m.captured(1) : QString();
}

QString GiornoArchivio(const QString &g)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{8}$"));
    if (!forma.match(g).hasMatch())
        return {};
    return g.mid(6, 2) + QLatin1Char('-') + g.mid(4, 2) + QLatin1Char('-') + g.left(4);
}

LettoreEventi::LettoreEventi(const Contesto &ctx, const QString &sito)
    : ctx_(ctx), sito_(sito), nomi_(std::make_unique<Nominativi>())
{
}

LettoreEventi::~LettoreEventi() = default;

QStringList LettoreEventi::Giorni(const QString &da) const
{
    const QStringList file = QDir(ctx_.Percorso(nomi::Archivi())).entryList({nomi::FiltroGiorni()}, QDir::Files);
    QStringList giorni;
    for (const QString &f : file) {
        const QString g = GiornoOrdinabile(f.mid(nomi::InizioData, 10));
        if (!g.isEmpty() && g >= da)
            giorni << g;
    }
    // File names carry the day first, so their own order is not chronological.
    std::sort(giorni.begin(), giorni.end());
    return giorni;
}

void LettoreEventi::AggiornaNomi()
{
    // Only the file's attributes are looked at; the registry itself is read
    // through SQLite, read-only.
    const QString file = ctx_.Percorso(nomi::Registro());
    const QFileInfo i(file);
    if (i.lastModified() == registroLetto_ && i.size() == dimensioneRegistro_)
        return;
    Archivio db;
    if (!db.Apri(file, ctx_.passwordArchivi, Archivio::Scrittura::Lettura) || !nomi_->Carica(db))
        return;   // the names stay as they were; they are tried again next time
    // The time was taken before the load, so a registry modified while it was being read looks
    // different at the next call and is loaded again.
    registroLetto_ = i.lastModified();
    dimensioneRegistro_ = i.size();
}

// Appends up to n rows to the batch. A failure midway leaves the rows already added, which Leggi
// clears before returning false.
bool LettoreEventi::LeggiGiorno(const QString &giorno, qint64 dopo, int n, QVector<EventoInoltrato> *lotto)
{
    // A past day still in WAL mode keeps no log beside it once read.
    Archivio db;
    if (!ApriGiornoInLettura(ctx_, GiornoArchivio(giorno), db, &errore_))
        return false;
    // Declared after db, so the statement is finalized before the connection goes away.
    Istruzione i;
    if (sqlite3_prepare_v2(db.Connessione(), EventiDopo, -1, &i.st, nullptr) != SQLITE_OK) {
        errore_ = db.Percorso() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
        return false;
    }
    sqlite3_bind_int64(i.st, 1, dopo);
    sqlite3_bind_int(i.st, 2, n);
    int rc;
    while ((rc = sqlite3_step(i.st)) == SQLITE_ROW) {
        EventoInoltrato e;
        e.sito = sito_;
        e.giorno = giorno;
        e.progEv = sqlite3_column_int64(i.st, 0);
        e.codice = Testo(i.st, 1);
        e.data = Testo(i.st, 2);
        e.ora = Testo(i.st, 3);
        e.tipo = Testo(i.st, 4);
        e.canale = Testo(i.st, 5);
        e.abCh = Testo(i.st, 6);
        e.ztrDis = Testo(i.st, 7);
        // A temporary row carries code and type to the name lookup; only surname and name are
        // taken back from it.
        RigaEvento r;
        r.Codice = e.codice;
        r.Tipo = e.tipo;
        nomi_->Completa(r);
        e.cognome = r.Cognome;
        e.nome = r.Nome;
        lotto->push_back(std::move(e));
    }
    // The loop also ends on errors such as a busy or damaged database; only SQLITE_DONE proves
    // that the rows were read to the end.
    if (rc != SQLITE_DONE) {
        errore_ = db.Percorso() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
        return false;
    }
    return true;
}

// The position is part of the signature, so a moved cursor invalidates it. The -wal file is
// included because a commit can land there and leave the main file untouched. Example: "40
// 8192:1704450000.0/-" when there is no log.
QString LettoreEventi::FirmaPassato(const QString &giorno, qint64 dopo, bool *recente) const
{
    const QString f = PercorsoGiorno(ctx_, GiornoArchivio(giorno));
    return QString::number(dopo) + QLatin1Char(' ') + Attributi(f, recente) + QLatin1Char('/')
        + Attributi(f + QStringLiteral("-wal"), recente);
}

bool LettoreEventi::LeggiPassati(const Posizione &p, int n, QVector<EventoInoltrato> *lotto)
{
    // Signatures of days that have left the observed window are dropped, so the map stays as small
    // as the cursor's.
    for (auto it = passatiPari_.begin(); it != passatiPari_.end();)
        it = p.passati.contains(it.key()) ? std::next(it) : passatiPari_.erase(it);
    for (auto it = p.passati.cbegin(); it != p.passati.cend() && int(lotto->size()) < n; ++it) {
        bool recente = false;
        const QString firma = FirmaPassato(it.key(), it.value(), &recente);
        if (passatiPari_.value(it.key()) == firma)
            continue;
        const int prima = int(lotto->size());
        if (EsisteFile(PercorsoGiorno(ctx_, GiornoArchivio(it.key())))) {
            AggiornaNomi();
            if (!LeggiGiorno(it.key(), it.value(), n - prima, lotto))
                return false;
        }
        // A day is marked as caught up only if it added nothing and its files have been still for
        // a while. The signature dates from before the read, so a commit in between shows up next
        // time. A day without an archive is marked too, until its file appears.
        if (int(lotto->size()) == prima && !recente)
            passatiPari_.insert(it.key(), firma);
        else
            passatiPari_.remove(it.key());
    }
    return true;
}

bool LettoreEventi::Leggi(const Posizione &p, int n, QVector<EventoInoltrato> *lotto)
{
    lotto->clear();
    // Late events stored into a day the stream has left go first.
    if (!LeggiPassati(p, n, lotto)) {
        lotto->clear();
        return false;
    }
    if (int(lotto->size()) >= n)
        return true;
    // The cursor's own day first (it may have no archive yet), then the later days.
    QStringList giorni = Giorni(p.giorno);
    // The current day joins the signature even without a file, so that its creation is noticed.
    if (giorni.value(0) != p.giorno)
        giorni.prepend(p.giorno);
    // Nothing was there last time and no archive has changed since: the
    // archives are not opened at all, so an idle forwarder holds none.
    QString firma = p.giorno + QLatin1Char(' ') + QString::number(p.progEv);
    bool recente = false;
    for (const QString &g : giorni) {
        const QString f = PercorsoGiorno(ctx_, GiornoArchivio(g));
        firma += QLatin1Char(' ') + Attributi(f, &recente) + QLatin1Char('/')
            + Attributi(f + QStringLiteral("-wal"), &recente);
    }
    // The batch may still hold late rows from past days here; only the current and later days are
    // skipped.
    if (firma == firmaVuota_)
        return true;
    AggiornaNomi();
    const int passati = int(lotto->size());
    for (const QString &g : giorni) {
        if (int(lotto->size()) >= n)
            break;
        if (!EsisteFile(PercorsoGiorno(ctx_, GiornoArchivio(g))))
            continue;
        // The cursor's number applies to its own day only; later days start from 0. With n 5 and
        // two rows left today, the other three come from the following days.
        if (!LeggiGiorno(g, g == p.giorno ? p.progEv : 0, n - int(lotto->size()), lotto)) {
            lotto->clear();
            firmaVuota_.clear();
            return false;
        }
    }
    // Late rows are left out of the comparison, since they say nothing about the days in this
    // signature. An empty value forces the next call to read.
    firmaVuota_ = int(lotto->size()) == passati && !recente ? firma : QString();
    return true;
}

bool LettoreEventi::ContaGiorno(const QString &giorno, qint64 dopo, qint64 *n)
{
    // A past day still in WAL mode keeps no log beside it once read.
    Archivio db;
    if (!ApriGiornoInLettura(ctx_, GiornoArchivio(giorno), db, &errore_))
        return false;
    Istruzione i;
    if (sqlite3_prepare_v2(db.Connessione(), ContaDopo, -1, &i.st, nullptr) != SQLITE_OK) {
        errore_ = db.Percorso() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
        return false;
    }
    sqlite3_bind_int64(i.st, 1, dopo);
    // COUNT(*) yields a row even for an empty table, so anything else is an error. The result is
    // added to *n, which lets Conta sum over days.
    if (sqlite3_step(i.st) != SQLITE_ROW) {
        errore_ = db.Percorso() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
        return false;
    }
    *n += sqlite3_column_int64(i.st, 0);
    return true;
}

bool LettoreEventi::Conta(const Posizione &p, qint64 *n)
{
    *n = 0;
    for (auto it = p.passati.cbegin(); it != p.passati.cend(); ++it) {
        bool recente = false;
        // A matching signature means the last read found nothing waiting in that day, so it counts
        // as zero without being opened.
        if (passatiPari_.value(it.key()) == FirmaPassato(it.key(), it.value(), &recente)
            || !EsisteFile(PercorsoGiorno(ctx_, GiornoArchivio(it.key()))))
            continue;
        if (!ContaGiorno(it.key(), it.value(), n))
            return false;
    }
    for (const QString &g : Giorni(p.giorno))
        if (!ContaGiorno(g, g == p.giorno ? p.progEv : 0, n))
            return false;
    return true;
}

} // namespace ztr
