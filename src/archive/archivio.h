#pragma once
// Password-protected single-file archives (SQLCipher) with the result sets the
// windows work on: dynasets (updatable; records added through them appear in
// them at once) and snapshots (fixed until requeried).
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

struct sqlite3;

namespace ztr {

class Archivio {
public:
    Archivio() = default;
    ~Archivio();
    Archivio(const Archivio &) = delete;
    Archivio &operator=(const Archivio &) = delete;

    // Opens an existing archive file with the archive password. A wrong
    // password, a missing or damaged file all give false.
    bool Apri(const QString &percorso, const QString &password);
    void Chiudi();
    bool Aperto() const { return db_ != nullptr; }
    QString Percorso() const { return percorso_; }
    QString UltimoErrore() const { return errore_; }
    // The last failure came from content that is not a readable archive
    // (not a database, a damaged one, or a missing table).
    bool Danneggiato() const { return danneggiato_; }

    // Creates a new, empty archive protected by the password (used only to
    // build the templates).
    bool Crea(const QString &percorso, const QString &password);
    // Runs statements without results (schema creation).
    bool Esegui(const QString &sql);

    sqlite3 *Connessione() const { return db_; }
    void ImpostaErrore(const QString &e) { errore_ = e; }

private:
    bool Chiave(const QString &password, bool nuovo);
    sqlite3 *db_ = nullptr;
    QString percorso_;
    QString errore_;
    bool danneggiato_ = false;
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

// Creates in cartellaArchivi every template that is missing, with the password.
bool CreaModelli(const QString &cartellaArchivi, const QString &password, QString *errore = nullptr);
// The template file names.
QStringList NomiModelli();

} // namespace ztr
