#pragma once
// Password-protected single-file archives (SQLCipher) with the result sets the
// windows work on: dynasets (updatable; records added through them appear in
// them at once) and snapshots (fixed until requeried); a prepared insert for
// appending without keeping anything in memory; a hashed index of codes.
//
// Day archives and the search results run in WAL mode (set in their
// templates, so every copy inherits it): a commit is one append to the log
// and one sync. A day archive goes back to a plain rollback journal when
// reception leaves it, so that past days open without a log to set up. Their committed changes may sit in the "-wal" file beside
// them until a checkpoint, so such an archive is copied with CopiaArchivio,
// never as a bare file.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace ztr {

class Inserimento;
class Lettura;

class Archivio {
public:
    // How a commit reaches the disk. Durevole: it is synced before the commit
    // returns (synchronous FULL), so it survives a crash of the machine.
    // Provvisoria: scratch archives whose content may be rebuilt
    // (synchronous OFF; a crash of the program still leaves them whole).
    // Lettura: opened read-only, nothing written to the file on opening.
    // Istantanea: read-only too, and in one read transaction from the test
    // read on opening until the archive is closed: one lock and one view for
    // a connection that is read once and closed.
    enum class Scrittura { Durevole, Provvisoria, Lettura, Istantanea };

    Archivio() = default;
    ~Archivio();
    Archivio(const Archivio &) = delete;
    Archivio &operator=(const Archivio &) = delete;

    // Opens an existing archive file with the archive password. A wrong
    // password, a missing or damaged file all give false.
    bool Apri(const QString &percorso, const QString &password, Scrittura scrittura = Scrittura::Durevole);
    // Closes the archive and every insert prepared on it.
    void Chiudi();
    bool Aperto() const { return db_ != nullptr; }
    QString Percorso() const { return percorso_; }
    QString UltimoErrore() const { return errore_; }
    // The last failure came from content that is not a readable archive
    // (not a database, a damaged one, or a missing table).
    bool Danneggiato() const { return danneggiato_; }

    // Creates a new, empty archive protected by the password, with the given
    // 16-byte salt (used only to build the templates).
    bool Crea(const QString &percorso, const QString &password, const QByteArray &sale);
    // Runs statements without results (schema creation).
    bool Esegui(const QString &sql);
    // Moves the changes held in the write-ahead log into the file itself;
    // true at once for an archive that has no log. Svuota: waits for every
    // change and empties the log (before a copy); Passivo: copies what it
    // can without waiting and keeps the log's space for the next commits.
    enum class Punto { Svuota, Passivo };
    bool PuntoDiControllo(Punto punto = Punto::Svuota);

    sqlite3 *Connessione() const { return db_; }
    void ImpostaErrore(const QString &e) { errore_ = e; }

private:
    friend class Inserimento;
    bool Chiave(const QString &password, bool nuovo, const QByteArray &sale = {});
    sqlite3 *db_ = nullptr;
    QString percorso_;
    QString errore_;
    bool danneggiato_ = false;
    QVector<Inserimento *> inserimenti_;
};

// One INSERT statement prepared once and run for every new record; each run
// is its own commit. Nothing of the stored records is kept or read back.
class Inserimento {
public:
    Inserimento() = default;
    ~Inserimento();
    Inserimento(const Inserimento &) = delete;
    Inserimento &operator=(const Inserimento &) = delete;

    // sql has one "?" per value, in the order Esegui receives them.
    bool Prepara(Archivio &db, const char *sql);
    void Chiudi();
    bool Pronto() const { return st_ != nullptr; }
    // Stores one record; false (nothing stored) with the engine's text.
    bool Esegui(const QStringList &valori);
    // The same with n values as UTF-8 bytes, bound without a copy.
    bool Esegui(const QByteArray *valori, int n);
    // Number the archive gave to the last record stored (its rowid).
    qint64 UltimaRiga() const { return ultima_; }
    QString UltimoErrore() const { return errore_; }
    // The last failure came from a damaged archive (a page that cannot be read).
    bool Danneggiato() const { return danneggiato_; }

private:
    Archivio *db_ = nullptr;
    sqlite3_stmt *st_ = nullptr;
    bool danneggiato_ = false;
    qint64 ultima_ = 0;
    QString errore_;
};

// One SELECT statement read a record at a time, its fields as the UTF-8
// bytes stored: nothing is kept but the current record.
class Lettura {
public:
    Lettura() = default;
    ~Lettura();
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // sql may have "?" marks; valori are bound to them and must outlive the reading.
    bool Prepara(Archivio &db, const QByteArray &sql, const QList<QByteArray> &valori = {});
    // Moves to the next record; false at the end or on a failure (then
    // UltimoErrore() is set).
    bool Avanza();
    // Position of a column by name (case ignored); -1 when there is none.
    int Colonna(const char *nome) const;
    // A field of the current record, valid until the next Avanza; empty for
    // a column of -1.
    QByteArray Campo(int colonna) const;
    QString UltimoErrore() const { return errore_; }

private:
    Archivio *db_ = nullptr;
    sqlite3_stmt *st_ = nullptr;
    QString errore_;
};

// The codes of a registry copy in a hash set: a lookup costs the same with
// ten users or a hundred thousand. Built from the archive when the copy is
// opened or refreshed; later changes to the archive are not seen.
class IndiceCodici {
public:
    bool Carica(Archivio &db);
    void Svuota() { codici_.clear(); }
    bool Contiene(const QString &codice) const { return codici_.contains(codice); }
    int Numero() const { return int(codici_.size()); }
    QString UltimoErrore() const { return errore_; }

private:
    QSet<QString> codici_;
    QString errore_;
};

// Criterion of a find: field = value pairs, all of which must hold. Values
// are compared as plain texts, never interpreted.
using Criterio = QVector<std::pair<QString, QString>>;

class Recordset {
public:
    enum Tipo { Dynaset, Snapshot };

    Recordset() = default;
    // Opens the statement on the archive; parametri are bound to its "?" marks.
    bool Apri(Archivio &db, const QString &sql, Tipo tipo, const QStringList &parametri = {});
    void Chiudi();
    bool Aperto() const { return db_ != nullptr; }
    // Runs the statement again: records added through other connections appear.
    bool Riesegui();
    QString UltimoErrore() const { return errore_; }

    void VaiAlPrimo();
    void VaiAlSuccessivo();
    void VaiAlPrecedente();
    void VaiAllUltimo();
    bool FineSet() const;     // past the last record (also when empty)
    bool InizioSet() const;   // before the first record (also when empty)
    int NumeroRecord() const;
    int Posizione() const;    // 0-based; -1 when there is no current record
    bool ImpostaPosizione(int pos);

    // Moves to the first record matching the criterion; false (and the
    // position unchanged) when none matches.
    bool TrovaPrimo(const Criterio &criterio);
    bool NessunaCorrispondenza() const { return nessuna_; }

    int NumeroCampi() const { return campi_.size(); }
    QString NomeCampo(int i) const { return campi_.value(i); }
    QString Campo(const QString &nome) const;
    QString Campo(int posizione) const;

    // Dynasets only. Aggiungi/Modifica start a change, Imposta sets fields of
    // it, Aggiorna stores it (committed at once), Annulla drops it.
    bool Aggiungi();
    bool Modifica();
    bool Imposta(const QString &campo, const QString &valore);
    bool Aggiorna();
    void Annulla();
    bool Elimina();
    // Makes the record last added or changed the current one.
    void VaiAllUltimoModificato();

private:
    struct Riga {
        qint64 rowid = 0;
        QVector<QString> valori;
    };
    bool Carica();
    bool RileggiRiga(qint64 rowid, Riga &riga);
    int IndiceCampo(const QString &nome) const;
    const Riga *Corrente() const;

    Archivio *db_ = nullptr;
    QString sql_, tabella_, sqlLettura_;
    QStringList parametri_;
    Tipo tipo_ = Snapshot;
    QStringList campi_;
    QVector<Riga> righe_;
    int pos_ = -1;             // -1 before the first, size() past the last
    bool dopoEliminazione_ = false;
    bool nessuna_ = false;
    enum { Nessuna, Nuova, InModifica } modifica_ = Nessuna;
    QVector<std::pair<QString, QString>> valoriModifica_;
    int ultimoModificato_ = -1;
    QString errore_;
};

// Archive password of the installation, kept on one line of "Archivi/Chiave.stp".
QString LeggiPasswordArchivi(const QString &cartellaArchivi);
// Writes a new random 12-character password (mode 0600).
QString CreaPasswordArchivi(const QString &cartellaArchivi);

// Brings what an archive's log ("-wal", or a "-journal" left by a crash) holds
// into the file itself, so that the file alone is the whole archive. True at
// once when there is no log. The archive may be open elsewhere in this process.
bool ConsolidaArchivio(const QString &percorso, const QString &password, QString *errore = nullptr);
// Copies an archive (its log brought in first) over destinazione, atomically;
// a log left beside the old destinazione is brought into it first, so it can
// never be applied to the new content.
bool CopiaArchivio(const QString &sorgente, const QString &destinazione, const QString &password,
                   QString *errore = nullptr);

// Sets up the archives' library and cipher (OpenSSL's methods fetched), as
// the first open otherwise does; for a caller to run beside other work.
void PreparaArchivi();
// Derives the key of the archive file percorso for password, and keeps it for
// the connections this process opens to any archive with the same salt; the
// costly step of a first open, for a caller to run on a thread of its own
// while it does other work. False when the file has no salt to read (the
// open then says why).
bool DerivaChiave(const QString &percorso, const QString &password);

// Creates in cartellaArchivi every template that is missing, with the password.
// All of them carry one salt (that of a template already there, else a new
// one), so opening any archive of the installation derives the key once.
bool CreaModelli(const QString &cartellaArchivi, const QString &password, QString *errore = nullptr);
// The template file names.
QStringList NomiModelli();

} // namespace ztr
