/*
 * Opens, creates and copies encrypted SQLite archives and gives access to their rows. An Archivio
 * owns the connection: it reads the salt from the file, derives the key and sets it before any
 * statement runs. Inserimento and Lettura work on prepared statements over that connection, while
 * Recordset loads a whole result into memory and writes single rows back by rowid. The functions
 * at the end handle the archive password, the folding of logs before a copy and the building of
 * template archives. Most calls report failure by returning false and leaving a text in the
 * object's error field.
 */
#include "archive/archivio.h"

#include "archive/anticipo.h"
#include "archive/cifratura.h"
#include "archive/derivazione.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/modelli_sql.h"
#include "archive/nomi.h"
#include "lang/messaggi.h"

#include <QFile>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <mutex>

namespace ztr {

namespace {

constexpr int IterazioniKdf = 64000;   // this SQLCipher's PBKDF2-HMAC-SHA1 rounds
constexpr int LunghezzaChiave = 32;
constexpr int LunghezzaSale = 16;

// Raw SQLCipher key for a password and a file salt, derived once per process.
QByteArray ChiaveGrezza(const QString &password, const QByteArray &sale)
{
    static std::mutex m;
    static QHash<QByteArray, QByteArray> cache;
    const QByteArray pw = password.toUtf8();
    // The same password gives a different key for each salt, so both make up the cache entry.
    const QByteArray id = pw + '\0' + sale;
    // The lock is held through the derivation too: a second thread wanting the same key waits and
    // finds it in the cache instead of repeating the 64000 rounds.
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    const QByteArray derivata = Pbkdf2Sha1(pw, sale, IterazioniKdf, LunghezzaChiave);
    // A failure is not cached, so the next call tries again.
    if (derivata.isEmpty())
        return {};
    // SQLCipher takes a literal of this form as key and salt and skips its own derivation. 32 key
    // bytes give 64 hex digits and 16 salt bytes give 32, so the text is 99 characters long with
    // its x and quotes.
    const QByteArray chiave = "x'" + derivata.toHex() + sale.toHex() + "'";
    cache.insert(id, chiave);
    return chiave;
}

// Set once, before the library's first use: without allocation statistics
// every allocation of every connection no longer takes one global lock, so
// day archives read on several threads at once do not wait for each other;
// the pages are encrypted with contexts kept per connection.
void PreparaSqlite()
{
    // The static initialiser runs once even with several threads arriving together. The
    // configuration call must come first, because SQLite refuses it after initialisation.
    static const bool pronta = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)pronta;
}

void PreparaLibreria()
{
    PreparaSqlite();
    InstallaCifratura();
}

QString ErroreSqlite(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database not open");
}

// The salt at the head of the file, read through the connection's own file
// handle: opening and closing the file by other means would drop every lock
// this process holds on it. A file too short to hold one gives an empty salt.
bool LeggiSale(sqlite3 *db, QByteArray *sale, QString *errore)
{
    sqlite3_file *f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) {
        *errore = TestoCaricato(msgArchiveHeaderUnreadable);
        return false;
    }
    sale->resize(LunghezzaSale);
    const int rc = f->pMethods->xRead(f, sale->data(), LunghezzaSale, 0);
    // A short file is an answer, not a failure: the result is true with an empty salt, and the
    // caller decides what a missing salt means.
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sale->clear();
        return true;
    }
    if (rc != SQLITE_OK) {
        *errore = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

// The salt of an archive file, read through a connection of its own (with
// no key: the cipher need not be installed yet).
QByteArray SaleDi(const QString &percorso)
{
    PreparaSqlite();
    sqlite3 *db = nullptr;
    QByteArray sale;
    QString errore;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || !LeggiSale(db, &sale, &errore))
        sale.clear();
    // SQLite usually hands back a connection even when opening fails, so it is closed on both
    // paths; closing null does nothing.
    sqlite3_close_v2(db);
    return sale;
}

// Owns a statement for one scope, so that every early return finalises it. Finalising null, after
// a failed prepare, does nothing.
struct Istruzione {
    sqlite3_stmt *st = nullptr;
    ~Istruzione() { sqlite3_finalize(st); }
};

bool Prepara(sqlite3 *db, const QString &sql, Istruzione &i)
{
    const QByteArray testo = sql.toUtf8();
    return sqlite3_prepare_v2(db, testo.constData(), int(testo.size()), &i.st, nullptr) == SQLITE_OK;
}

void Lega(sqlite3_stmt *st, int indice, const QString &valore)
{
    const QByteArray t = valore.toUtf8();
    // SQLite has to copy the text, because the UTF-8 buffer is gone when this function returns.
    sqlite3_bind_text(st, indice, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

QString Colonna(sqlite3_stmt *st, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    // The text is fetched before its length, since fetching may convert the value to UTF-8 and the
    // length must be that of the converted form. An SQL NULL gives a null string.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

QString Citato(const QString &nome)
{
    QString n = nome;
    // Inner quotes are doubled, so the name a"b becomes "a""b" and remains one identifier.
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------- Archivio

Archivio::~Archivio()
{
    Chiudi();
}

// Sets the key on a connection just opened, before any page is read. An existing file supplies its
// own salt; a new one takes the salt passed in, which must be 16 bytes long.
bool Archivio::Chiave(const QString &password, bool nuovo, const QByteArray &saleNuovo)
{
    QByteArray sale = saleNuovo;
    if (!nuovo && !LeggiSale(db_, &sale, &errore_))
        return false;
    if (sale.size() != LunghezzaSale) {
        errore_ = TestoCaricato(msgNotAnArchive);
        // For an existing file a salt of the wrong size means that the file is too short to be an
        // archive. For a new one it only means a wrong argument, so the damage flag stays off.
        danneggiato_ = !nuovo;
        return false;
    }
    // The raw key carries the salt: a new file is written with it.
    const QByteArray chiave = ChiaveGrezza(password, sale);
    if (chiave.isEmpty()) {
        errore_ = TestoCaricato(msgKeyDerivationFailed);
        return false;
    }
    // This does not test the password: a wrong one shows only when an encrypted page is first
    // read.
    if (sqlite3_key(db_, chiave.constData(), int(chiave.size())) != SQLITE_OK) {
        errore_ = ErroreSqlite(db_);
        return false;
    }
    return true;
}

// Lettura and Istantanea open read-only and through the read-ahead layer; the other modes open for
// writing on the default layer and then choose how firmly commits are synchronised. Any failure
// closes the connection again, so the archive is open exactly when the result is true.
bool Archivio::Apri(const QString &percorso, const QString &password, Scrittura scrittura)
{
    Chiudi();
    errore_.clear();
    danneggiato_ = false;
    percorso_ = percorso;
    if (!EsisteFile(percorso)) {
        errore_ = TestoCaricato(msgFileNotFound) + QStringLiteral(": ") + percorso;
        return false;
    }
    // A non-empty text from test::Guasto makes the call fail here, before any connection exists.
    if (const QString e = test::Guasto(test::Operazione::Apri, percorso); !e.isEmpty()) {
        errore_ = e;
        return false;
    }
    const bool istantanea = scrittura == Scrittura::Istantanea;
    const bool lettura = scrittura == Scrittura::Lettura || istantanea;
    // The library must be configured and initialised before the open call, whose arguments may
    // already register the read-ahead layer. If that layer has no name to give, the null selects
    // SQLite's default.
    PreparaLibreria();
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db_,
                        (lettura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX,
                        lettura ? VfsLetturaAnticipata() : nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before closing discards it.
        errore_ = ErroreSqlite(db_);
        Chiudi();
        return false;
    }
    // Statements wait up to five seconds for another connection's lock before they fail as busy.
    // It is set before the first ones below, which may already meet such a lock.
    sqlite3_busy_timeout(db_, 5000);
    // Closing keeps the error text.
    if (!Chiave(password, false) || (istantanea && !Esegui(QString::fromLatin1(sql::IniziaTransazione)))
        || !Esegui(QString::fromLatin1(sql::ProvaLettura))
        || (!lettura
            && !Esegui(QString::fromLatin1(scrittura == Scrittura::Durevole ? sql::SincroniaPiena
                                                                              : sql::SincroniaSpenta)))) {
        Chiudi();
        return false;
    }
    return true;
}

// Opens the file for a new archive, with the given salt tied to the key. A file already at this
// path is not removed, so the caller clears it first, as CreaModelli does.
bool Archivio::Crea(const QString &percorso, const QString &password, const QByteArray &sale)
{
    Chiudi();
    errore_.clear();
    percorso_ = percorso;
    PreparaLibreria();
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        errore_ = ErroreSqlite(db_);
        Chiudi();
        return false;
    }
    if (!Chiave(password, true, sale)) {
        Chiudi();
        return false;
    }
    return true;
}

void Archivio::Chiudi()
{
    // Each statement takes itself off the list when closed, so the loop takes the last one until
    // none is left instead of walking a list that changes. They must be finalised before the
    // connection closes, or SQLite would keep it alive behind them.
    while (!inserimenti_.isEmpty())
        inserimenti_.last()->Chiudi();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Archivio::Esegui(const QString &sql)
{
    if (!db_) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    char *msg = nullptr;
    if (const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        rc != SQLITE_OK) {
        // The flag follows the latest failure. A busy archive or a full disk leaves it false, so
        // neither passes for a damaged file, while a wrong key, which SQLite reports as
        // SQLITE_NOTADB, sets it.
        danneggiato_ = rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR;
        errore_ = msg ? QString::fromUtf8(msg) : ErroreSqlite(db_);
        // The message was allocated by SQLite and must go back to its own allocator, after the
        // text has been copied.
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool Archivio::PuntoDiControllo(Punto punto)
{
    if (!db_) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    // A no-op for an archive that is not in WAL mode.
    int registro = 0, copiati = 0;
    // Svuota waits for readers and cuts the log to zero length. The passive mode copies what it
    // can without waiting, so it may succeed with part of the log still to be copied; the two
    // counters are not examined.
    const int modo = punto == Punto::Svuota ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, modo, &registro, &copiati) != SQLITE_OK) {
        errore_ = ErroreSqlite(db_);
        return false;
    }
    return true;
}

// ------------------------------------------------------------- Inserimento

Inserimento::~Inserimento()
{
    Chiudi();
}

bool Inserimento::Prepara(Archivio &db, const char *sql)
{
    Chiudi();
    errore_.clear();
    if (!db.Aperto()) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    if (sqlite3_prepare_v2(db.Connessione(), sql, -1, &st_, nullptr) != SQLITE_OK) {
        errore_ = ErroreSqlite(db.Connessione());
        sqlite3_finalize(st_);
        st_ = nullptr;
        return false;
    }
    // Only a prepared statement is put on the archive's list, through which Archivio::Chiudi can
    // finalise it. The list holds this object's address, so the object must stay where it is until
    // it is closed.
    db_ = &db;
    db.inserimenti_.push_back(this);
    return true;
}

// Also called by the archive while it closes, and again by the destructor. The second call finds
// both pointers null and changes nothing.
void Inserimento::Chiudi()
{
    if (db_)
        db_->inserimenti_.removeAll(this);
    sqlite3_finalize(st_);
    st_ = nullptr;
    db_ = nullptr;
}

bool Inserimento::Esegui(const QStringList &valori)
{
    if (!st_) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    // Checked because SQLite would take a parameter left without a value as NULL and store the row
    // all the same.
    if (valori.size() != sqlite3_bind_parameter_count(st_)) {
        errore_ = QStringLiteral("wrong number of values");
        return false;
    }
    danneggiato_ = false;
    if (const QString e = test::Guasto(test::Operazione::Inserisci, db_->Percorso()); !e.isEmpty()) {
        errore_ = e;
        return false;
    }
    // SQLite numbers parameters from 1, so the value at index 0 goes to parameter 1.
    for (int k = 0; k < valori.size(); ++k)
        Lega(st_, k + 1, valori[k]);
    const int rc = sqlite3_step(st_);
    // The result is saved first, then the statement is reset whether it worked or not, which makes
    // it ready for the next row and ends its hold on the archive.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    if (rc != SQLITE_DONE) {
        errore_ = ErroreSqlite(db_->Connessione());
        // The low byte is the primary code, so extended codes count as well: 779, a corrupt index,
        // gives 11, which is SQLITE_CORRUPT.
        danneggiato_ = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
        return false;
    }
    ultima_ = sqlite3_last_insert_rowid(db_->Connessione());
    return true;
}

// The variant for values already in UTF-8. It binds them without a copy, which holds because the
// caller's array outlives the step and the bindings are cleared before returning.
bool Inserimento::Esegui(const QByteArray *valori, int n)
{
    if (!st_) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    if (n != sqlite3_bind_parameter_count(st_)) {
        errore_ = QStringLiteral("wrong number of values");
        return false;
    }
    if (const QString e = test::Guasto(test::Operazione::Inserisci, db_->Percorso()); !e.isEmpty()) {
        errore_ = e;
        return false;
    }
    for (int k = 0; k < n; ++k)
        sqlite3_bind_text(st_, k + 1, valori[k].constData(), int(valori[k].size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st_);
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    if (rc != SQLITE_DONE) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    ultima_ = sqlite3_last_insert_rowid(db_->Connessione());
    return true;
}

// ----------------------------------------------------------------- Lettura

Lettura::~Lettura()
{
    sqlite3_finalize(st_);
}

bool Lettura::Prepara(Archivio &db, const QByteArray &sql, const QList<QByteArray> &valori)
{
    sqlite3_finalize(st_);
    st_ = nullptr;
    db_ = nullptr;
    errore_.clear();
    if (!db.Aperto()) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    if (sqlite3_prepare_v2(db.Connessione(), sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK) {
        errore_ = ErroreSqlite(db.Connessione());
        sqlite3_finalize(st_);
        st_ = nullptr;
        return false;
    }
    // The values are not copied: the list passed in, with its bytes, must stay alive and unchanged
    // until the reading ends.
    for (int k = 0; k < valori.size(); ++k)
        sqlite3_bind_text(st_, k + 1, valori[k].constData(), int(valori[k].size()), SQLITE_STATIC);
    // Unlike an Inserimento, a reader is not put on the archive's list, so closing the archive
    // does not finalise it.
    db_ = &db;
    return true;
}

bool Lettura::Avanza()
{
    if (!st_)
        return false;
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        errore_ = ErroreSqlite(db_->Connessione());
    // The statement is dropped at the end as well as on error, which frees its read lock without
    // waiting for the destructor. Both cases return false; the caller tells them apart by the
    // error text, empty after a normal end.
    sqlite3_finalize(st_);
    st_ = nullptr;
    return false;
}

// Walks the columns ignoring case and returns the first match, or -1. It is best called once
// before the loop over the rows; after the last row there is no statement and it gives -1.
int Lettura::Colonna(const char *nome) const
{
    if (!st_)
        return -1;
    for (int c = 0; c < sqlite3_column_count(st_); ++c)
        if (qstricmp(sqlite3_column_name(st_, c), nome) == 0)
            return c;
    return -1;
}

QByteArray Lettura::Campo(int colonna) const
{
    if (!st_ || colonna < 0)
        return {};
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st_, colonna));
    // The array points into SQLite's own memory and is valid only until the next Avanza or the end
    // of the reader. A caller that keeps the value must make a deep copy. An SQL NULL gives an
    // empty array.
    return QByteArray::fromRawData(p, sqlite3_column_bytes(st_, colonna));
}

// ------------------------------------------------------------ IndiceCodici

bool IndiceCodici::Carica(Archivio &db)
{
    codici_.clear();
    errore_.clear();
    Istruzione i;
    if (!db.Aperto() || !Prepara(db.Connessione(), QString::fromLatin1(sql::CodiciUtenti), i)) {
        errore_ = ErroreSqlite(db.Connessione());
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(i.st)) == SQLITE_ROW)
        codici_.insert(Colonna(i.st, 0));
    if (rc != SQLITE_DONE) {
        errore_ = ErroreSqlite(db.Connessione());
        // A partial list would make existing codes look free, so a failed read leaves the set
        // empty.
        codici_.clear();
        return false;
    }
    return true;
}

// --------------------------------------------------------------- Recordset

bool Recordset::Apri(Archivio &db, const QString &sql, Tipo tipo, const QStringList &parametri)
{
    Chiudi();
    errore_.clear();
    if (!db.Aperto()) {
        errore_ = ErroreSqlite(nullptr);
        return false;
    }
    // The first word after the first FROM is taken as the table that later inserts, updates and
    // deletes go to, even when the query joins others.
    static const QRegularExpression da(QStringLiteral("\\bFROM\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = da.match(sql);
    const auto s = select.match(sql);
    if (!m.hasMatch() || !s.hasMatch()) {
        errore_ = QStringLiteral("unsupported statement: ") + sql;
        return false;
    }
    db_ = &db;
    sql_ = sql;
    tabella_ = m.captured(1);
    // The rowid is put in front so that each row can be found again for writing: SELECT a FROM t
    // becomes SELECT rowid, a FROM t.
    sqlLettura_ = QStringLiteral("SELECT rowid, ") + sql.mid(s.capturedEnd());
    parametri_ = parametri;
    tipo_ = tipo;
    if (!Carica()) {
        Chiudi();   // keeps the error text
        return false;
    }
    return true;
}

void Recordset::Chiudi()
{
    db_ = nullptr;
    campi_.clear();
    righe_.clear();
    pos_ = -1;
    modifica_ = Nessuna;
    valoriModifica_.clear();
    ultimoModificato_ = -1;
    dopoEliminazione_ = false;
    nessuna_ = false;
}

bool Recordset::Carica()
{
    Istruzione i;
    if (!Prepara(db_->Connessione(), sqlLettura_, i)) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    for (int k = 0; k < parametri_.size(); ++k)
        Lega(i.st, k + 1, parametri_[k]);
    const int n = sqlite3_column_count(i.st);
    campi_.clear();
    // Column 0 is the added rowid and is kept out of the field list, so field 0 is column 1 of the
    // statement.
    for (int c = 1; c < n; ++c)
        campi_ << QString::fromUtf8(sqlite3_column_name(i.st, c));
    righe_.clear();
    int rc;
    while ((rc = sqlite3_step(i.st)) == SQLITE_ROW) {
        Riga r;
        r.rowid = sqlite3_column_int64(i.st, 0);
        r.valori.reserve(n - 1);
        for (int c = 1; c < n; ++c)
            r.valori << Colonna(i.st, c);
        righe_.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    // The first row becomes current. With no rows, position 0 equals the row count and both ends
    // of the set report true.
    pos_ = 0;
    dopoEliminazione_ = false;
    ultimoModificato_ = -1;
    modifica_ = Nessuna;
    return true;
}

bool Recordset::Riesegui()
{
    if (!db_)
        return false;
    // Runs the same statement with the same parameters, which picks up changes made elsewhere. On
    // success the position returns to the first row and a pending edit is dropped.
    return Carica();
}

void Recordset::VaiAlPrimo()
{
    dopoEliminazione_ = false;
    pos_ = 0;
}

void Recordset::VaiAlSuccessivo()
{
    // After a deletion the position already points at the following row. If row 2 of five is
    // deleted, the former row 3 is now at index 2, so moving on only clears the mark; adding 1
    // would skip it.
    if (dopoEliminazione_)
        dopoEliminazione_ = false;
    else if (pos_ < righe_.size())
        ++pos_;
    if (pos_ > righe_.size())
        pos_ = int(righe_.size());
}

void Recordset::VaiAlPrecedente()
{
    dopoEliminazione_ = false;
    // Stops at -1, just before the first row. After a deletion this leads to the row that stood
    // before the deleted one.
    if (pos_ >= 0)
        --pos_;
}

void Recordset::VaiAllUltimo()
{
    dopoEliminazione_ = false;
    pos_ = righe_.isEmpty() ? 0 : int(righe_.size()) - 1;
}

bool Recordset::FineSet() const
{
    return righe_.isEmpty() || pos_ >= righe_.size();
}

bool Recordset::InizioSet() const
{
    return righe_.isEmpty() || pos_ < 0;
}

int Recordset::NumeroRecord() const
{
    return int(righe_.size());
}

int Recordset::Posizione() const
{
    // Gives -1 before the first row, past the last one and just after a deletion, since none of
    // these has a current row.
    return Corrente() ? pos_ : -1;
}

bool Recordset::ImpostaPosizione(int pos)
{
    if (pos < 0 || pos >= righe_.size())
        return false;
    dopoEliminazione_ = false;
    pos_ = pos;
    return true;
}

const Recordset::Riga *Recordset::Corrente() const
{
    if (pos_ < 0 || pos_ >= righe_.size() || dopoEliminazione_)
        return nullptr;
    return &righe_[pos_];
}

int Recordset::IndiceCampo(const QString &nome) const
{
    for (int i = 0; i < campi_.size(); ++i)
        if (campi_[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Recordset::Campo(const QString &nome) const
{
    return Campo(IndiceCampo(nome));
}

QString Recordset::Campo(int posizione) const
{
    const Riga *r = Corrente();
    // No current row and an unknown field, which arrives as -1, both give an empty string. A
    // caller cannot tell them from an empty value.
    if (!r || posizione < 0 || posizione >= r->valori.size())
        return {};
    return r->valori[posizione];
}

// Searches from the first row whatever the current position, comparing text exactly and with case.
// Without a match the position stays put and only nessuna_ is set; an empty criterion matches the
// first row.
bool Recordset::TrovaPrimo(const Criterio &criterio)
{
    QVector<int> indici;
    // Field names are resolved once, before the rows are walked. One unknown name ends the search
    // as not found.
    for (const auto &[campo, valore] : criterio) {
        const int i = IndiceCampo(campo);
        if (i < 0) {
            nessuna_ = true;
            return false;
        }
        indici << i;
    }
    for (int r = 0; r < righe_.size(); ++r) {
        bool ok = true;
        for (int k = 0; k < indici.size() && ok; ++k)
            ok = righe_[r].valori[indici[k]] == criterio[k].second;
        if (ok) {
            pos_ = r;
            dopoEliminazione_ = false;
            nessuna_ = false;
            return true;
        }
    }
    nessuna_ = true;
    return false;
}

bool Recordset::Aggiungi()
{
    if (!db_ || tipo_ != Dynaset) {
        errore_ = QStringLiteral("the result set cannot be updated");
        return false;
    }
    // Only the state changes here. The values gather in memory through Imposta, and nothing
    // reaches the archive until Aggiorna.
    modifica_ = Nuova;
    valoriModifica_.clear();
    return true;
}

bool Recordset::Modifica()
{
    if (!db_ || tipo_ != Dynaset || !Corrente()) {
        errore_ = QStringLiteral("no current record to edit");
        return false;
    }
    modifica_ = InModifica;
    valoriModifica_.clear();
    return true;
}

bool Recordset::Imposta(const QString &campo, const QString &valore)
{
    if (modifica_ == Nessuna || IndiceCampo(campo) < 0) {
        errore_ = QStringLiteral("unknown field: ") + campo;
        return false;
    }
    // A field set twice keeps its last value, so each column appears once in the statement built
    // later.
    for (auto &p : valoriModifica_)
        if (p.first.compare(campo, Qt::CaseInsensitive) == 0) {
            p.second = valore;
            return true;
        }
    valoriModifica_.push_back({campi_[IndiceCampo(campo)], valore});
    return true;
}

void Recordset::Annulla()
{
    modifica_ = Nessuna;
    valoriModifica_.clear();
}

// Reads a row back from the archive after a write, because what was stored can differ from what
// was sent: columns left unset take their defaults, and a column's type may convert a value.
bool Recordset::RileggiRiga(qint64 rowid, Riga &riga)
{
    QStringList colonne;
    for (const QString &c : campi_)
        colonne << Citato(c);
    Istruzione i;
    if (!Prepara(db_->Connessione(),
                 QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid=?")
                     .arg(colonne.join(QStringLiteral(", ")), Citato(tabella_)), i)) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    sqlite3_bind_int64(i.st, 1, rowid);
    if (sqlite3_step(i.st) != SQLITE_ROW) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    riga.rowid = rowid;
    riga.valori.clear();
    for (int c = 1; c <= campi_.size(); ++c)
        riga.valori << Colonna(i.st, c);
    return true;
}

// Turns the pending values into one INSERT or UPDATE and then refreshes the row in memory. If the
// statement cannot be prepared or run, the pending values stay, so the caller can try again or
// call Annulla.
bool Recordset::Aggiorna()
{
    if (!db_ || modifica_ == Nessuna) {
        errore_ = QStringLiteral("no change to store");
        return false;
    }
    if (modifica_ == Nuova) {
        if (const QString e = test::Guasto(test::Operazione::Inserisci, db_->Percorso()); !e.isEmpty()) {
            errore_ = e;
            return false;
        }
    }
    sqlite3 *c = db_->Connessione();
    QString sql;
    QStringList nomi, segni;
    for (const auto &p : valoriModifica_) {
        nomi << Citato(p.first);
        segni << QStringLiteral("?");
    }
    if (modifica_ == Nuova) {
        // SQL has no INSERT with an empty column list, so a new row without values needs the
        // DEFAULT VALUES form.
        sql = nomi.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Citato(tabella_))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Citato(tabella_), nomi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", ")));
    } else {
        // An edit that set nothing succeeds without touching the archive.
        if (valoriModifica_.isEmpty()) {
            modifica_ = Nessuna;
            return true;
        }
        QStringList assegna;
        for (const QString &n : nomi)
            assegna << n + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                  .arg(Citato(tabella_), assegna.join(QStringLiteral(", ")));
    }
    Istruzione i;
    if (!Prepara(c, sql, i)) {
        errore_ = ErroreSqlite(c);
        return false;
    }
    int k = 1;
    for (const auto &p : valoriModifica_)
        Lega(i.st, k++, p.second);
    // The rowid is the last parameter: with two changed fields the values take 1 and 2 and the
    // rowid takes 3. The row is the one at the position now, so the caller must not move between
    // Modifica and Aggiorna.
    if (modifica_ == InModifica)
        sqlite3_bind_int64(i.st, k, righe_[pos_].rowid);
    if (sqlite3_step(i.st) != SQLITE_DONE) {
        errore_ = ErroreSqlite(c);
        return false;
    }
    if (modifica_ == Nuova) {
        Riga r;
        if (!RileggiRiga(sqlite3_last_insert_rowid(c), r))
            return false;
        // The new row goes to the end, whatever order or filter the query has, until Riesegui. The
        // current position does not move; VaiAllUltimoModificato leads to the new row.
        righe_.push_back(std::move(r));
        ultimoModificato_ = int(righe_.size()) - 1;
    } else {
        RileggiRiga(righe_[pos_].rowid, righe_[pos_]);
        ultimoModificato_ = pos_;
    }
    modifica_ = Nessuna;
    valoriModifica_.clear();
    return true;
}

bool Recordset::Elimina()
{
    if (!db_ || tipo_ != Dynaset || !Corrente()) {
        errore_ = QStringLiteral("no current record to delete");
        return false;
    }
    Istruzione i;
    if (!Prepara(db_->Connessione(),
                 QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(Citato(tabella_)), i)) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    sqlite3_bind_int64(i.st, 1, righe_[pos_].rowid);
    if (sqlite3_step(i.st) != SQLITE_DONE) {
        errore_ = ErroreSqlite(db_->Connessione());
        return false;
    }
    // The row leaves memory only after the archive has deleted it. The position is kept and
    // marked, so there is no current row until the caller moves.
    righe_.removeAt(pos_);
    dopoEliminazione_ = true;
    // Removing a row shifts the later indexes, so the remembered one could now mean a different
    // row.
    ultimoModificato_ = -1;
    return true;
}

void Recordset::VaiAllUltimoModificato()
{
    if (ultimoModificato_ >= 0 && ultimoModificato_ < righe_.size()) {
        pos_ = ultimoModificato_;
        dopoEliminazione_ = false;
    }
}

// ------------------------------------------------- password and templates

QString LeggiPasswordArchivi(const QString &cartellaArchivi)
{
    QFile f(cartellaArchivi + QLatin1Char('/') + nomi::Chiave());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts, and trimming removes its line ending. A file that cannot be
    // opened gives an empty string too.
    return QString::fromUtf8(f.readLine()).trimmed();
}

QString CreaPasswordArchivi(const QString &cartellaArchivi)
{
    // I, O, l, 0 and 1 are left out, being easy to misread, which leaves 57 characters.
    static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    // The array size of 58 includes the closing zero, so the bound is 57 and the index runs from 0
    // to 56. The numbers come from the system's random source.
    for (int i = 0; i < 12; ++i)
        pw += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(int(sizeof alfabeto) - 1)]);
    const QString percorso = cartellaArchivi + QLatin1Char('/') + nomi::Chiave();
    // A password that could not be stored is not returned, since archives made with it could not
    // be opened later.
    if (!ScriviFileAtomico(percorso, pw.toUtf8() + "\r\n"))
        return {};
    QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner);
    return pw;
}

QStringList NomiModelli()
{
    return {nomi::ModelloRegistro(), nomi::ModelloFasce(), nomi::ModelloFerie(),
            nomi::ModelloGiorno(), nomi::ModelloRisultati()};
}

bool ConsolidaArchivio(const QString &percorso, const QString &password, QString *errore)
{
    // Without a log the file is already complete, so neither the password nor a connection is
    // needed.
    if (!HaRegistro(percorso))
        return true;
    // Opening replays or rolls back what the log holds; the checkpoint then
    // writes a write-ahead log into the file.
    Archivio db;
    const bool ok = db.Apri(percorso, password) && db.PuntoDiControllo();
    if (!ok && errore)
        *errore = percorso + QStringLiteral(": ") + db.UltimoErrore();
    return ok;
}

bool CopiaArchivio(const QString &sorgente, const QString &destinazione, const QString &password,
                   QString *errore)
{
    if (!ConsolidaArchivio(sorgente, password, errore))
        return false;
    // A log left beside the old destination would be applied to the new content at the next
    // opening, so it is folded in before the file is replaced.
    if (EsisteFile(destinazione) && !ConsolidaArchivio(destinazione, password, errore))
        return false;
    return CopiaFile(sorgente, destinazione, errore);
}

void PreparaArchivi()
{
    PreparaLibreria();
}

// Fills the key cache ahead of time, so that a later opening skips the slow derivation. True means
// that the key could be computed, not that the password is right.
bool DerivaChiave(const QString &percorso, const QString &password)
{
    const QByteArray sale = SaleDi(percorso);
    return sale.size() == LunghezzaSale && !ChiaveGrezza(password, sale).isEmpty();
}

// Builds the templates not yet in the folder, each under a temporary name that is changed only
// when the file is complete. It stops at the first failure; templates already finished stay, and a
// later call makes the rest.
bool CreaModelli(const QString &cartellaArchivi, const QString &password, QString *errore)
{
    // Split the schema at its "-- file: NAME" lines.
    QHash<QString, QString> schemi;
    QString nome;
    for (const QString &riga : QString::fromUtf8(ModelliSql).split(QLatin1Char('\n'))) {
        if (riga.startsWith(QLatin1String("-- file:"))) {
            // The marker is 8 characters long, so "-- file: A" gives the name A. Text before the
            // first marker belongs to no template and is dropped.
            nome = riga.mid(8).trimmed();
            continue;
        }
        if (!nome.isEmpty() && !riga.startsWith(QLatin1String("--")))
            schemi[nome] += riga + QLatin1Char('\n');
    }
    CreaCartella(cartellaArchivi);
    // One salt for every template: that of a template already there, so that
    // all of them keep sharing it, or a new one.
    QByteArray sale;
    for (const QString &n : NomiModelli()) {
        const QString percorso = cartellaArchivi + QLatin1Char('/') + n;
        // The first template with a full 16-byte salt ends the search; an unreadable or short one
        // is passed over. With a shared salt the key cache needs one derivation for all of them.
        if (EsisteFile(percorso) && (sale = SaleDi(percorso)).size() == LunghezzaSale)
            break;
        sale.clear();
    }
    if (sale.isEmpty()) {
        sale.resize(LunghezzaSale);
        QRandomGenerator::system()->generate(sale.begin(), sale.end());
    }
    for (const QString &n : NomiModelli()) {
        const QString percorso = cartellaArchivi + QLatin1Char('/') + n;
        if (EsisteFile(percorso))
            continue;
        // The temporary file is in the same folder, so the rename stays on one file system and the
        // template's name appears only with complete content. A leftover of an interrupted run is
        // removed first.
        const QString nuovo = cartellaArchivi + QStringLiteral("/.") + n + QStringLiteral(".crea");
        EliminaFile(nuovo);
        Archivio db;
        bool ok = db.Crea(nuovo, password, sale) && db.Esegui(schemi.value(n));
        const QString e = db.UltimoErrore();
        db.Chiudi();   // a WAL template is checkpointed and left without its log
        // Checked after closing, because the rename moves the main file only: a log still beside
        // it would hold content the template would then lack.
        if (ok)
            ok = !HaRegistro(nuovo)
                && ::rename(QFile::encodeName(nuovo).constData(), QFile::encodeName(percorso).constData()) == 0;
        if (!ok) {
            EliminaFile(nuovo);
            // When SQLite left no message, as when the rename fails, a general text takes its
            // place.
            if (errore)
                *errore = n + QStringLiteral(": ") + (e.isEmpty() ? TestoCaricato(msgCreationFailed) : e);
            return false;
        }
    }
    return true;
}

} // namespace ztr
