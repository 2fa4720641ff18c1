#pragma once
// The user list's working copy of the registry: "Archivi/Anatmp.$$$", made
// fresh from "Archivi/Anagrafico.orv" at every opening, edited in place and
// copied back over the registry only by Salva (the previous registry kept as
// "Archivi/Backup/AnaBack.orv").
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/nomi.h"
#include "registry/importazione.h"
#include "registry/righe.h"

#include <QVector>
#include <atomic>
#include <functional>

namespace ztr {

// Progress of a long run: done of total.
using Progresso = std::function<void(int fatti, int totale)>;

// Longest surname, name and note.
inline constexpr int LunghezzaCampo = 15;

class ListaUtenti {
public:
    explicit ListaUtenti(Contesto ctx, int protocollo);
    ~ListaUtenti();
    ListaUtenti(const ListaUtenti &) = delete;
    ListaUtenti &operator=(const ListaUtenti &) = delete;

    static QString FileRegistro() { return nomi::Registro(); }
    static QString FileLavoro() { return nomi::LavoroRegistro(); }
    static QString FileBackup() { return nomi::BackupRegistro(); }

    // Replaces any stale working copy by a fresh copy of the registry and
    // opens it with its four record sets; not modified.
    bool Apri();
    bool Aperta() const { return db_.Aperto(); }
    QString UltimoErrore() const { return errore_; }
    int Protocollo() const { return protocollo_; }

    bool Modificato = false;

    // Rewrites every truncated code for the protocol (emptied where it has no
    // rule), in one transaction; does not mark the list as modified. May run
    // on another thread while nothing else uses the list. A stop (fermo set)
    // leaves every code as it was: false, with no error.
    bool AggiornaTroncati(const Progresso &avanzamento = {}, const std::atomic<bool> *fermo = nullptr);

    // ---- the list in code order; its current record is the grid's row
    int Righe() const { return rsLista_.NumeroRecord(); }
    bool Vuota() const { return Righe() == 0; }
    RigaUtente Riga(int i) const;
    RigaUtente Corrente() const { return RigaUtenteDa(rsLista_); }
    int Posizione() const { return rsLista_.Posizione(); }
    bool VaiA(int riga) { return rsLista_.ImpostaPosizione(riga); }
    // Moves to the first record with the code (and the type when given).
    bool Trova(const QString &codice, const QString &tipo = {});

    // Users with a surname (name) in surname (name) order, for the combos.
    QVector<RigaUtente> PerCognome() const;
    QVector<RigaUtente> PerNome() const;
    // The name (surname) of the first user with the code in those lists;
    // empty when none or the field is empty.
    QString NomeDi(const QString &codice);
    QString CognomeDi(const QString &codice);

    // Stores surname, name and notes of row riga when they differ (each cut
    // to its first 15 characters); modified when stored.
    bool ScriviCampi(int riga, const QString &cognome, const QString &nome, const QString &note);
    // Deletes the current user; the next one becomes current, or the new last.
    bool Elimina();
    // Registers a code: new when codiceMod is "-1", else the user with the
    // old code and type changes code and type. The user becomes current.
    bool RegistraCodice(const QString &codice, const QString &tipo, const QString &codiceMod,
                        const QString &tipoMod);
    // True when a user has that code and type.
    bool Esiste(const QString &codice, const QString &tipo) const;
    // After a bulk entry on the working copy: re-read, show the first added code.
    void DopoPrecodificati(const QString &primoCodice);
    // The same re-read in two steps, the long one on any thread: LeggiInsiemi
    // reads the four record sets anew through the list's connection, which
    // nothing else may use meanwhile; MettiInsiemi, on the list's thread, puts
    // them in place of the old ones.
    struct Insiemi {
        Recordset anagrafica, lista, cognomi, nomi;
    };
    bool LeggiInsiemi(Insiemi &nuovi);
    void MettiInsiemi(Insiemi &nuovi, const QString &primoCodice);

    // The lines of the duplicate report (empty when there are no duplicates).
    bool CercaDoppioni(const QString &intestazioneReale, const QString &intestazioneTroncato,
                       QStringList &righe, const Progresso &avanzamento = {});

    // Backup of the registry, then the working copy over it, then the working
    // copy deleted. On failure the registry is the old one (or the new one)
    // and the working copy stays open, unchanged.
    bool Salva();
    // Closes and deletes the working copy; the registry is untouched.
    bool Annulla();

    // Every user, in code order, for the printed list.
    QVector<RigaUtente> Tutti() const;
    Archivio &Db() { return db_; }

private:
    bool Fallito(const QString &errore);
    bool ApriInsiemi();
    void ChiudiInsiemi();
    void Rileggi();
    static QString CodiceDi(const Recordset &rs, const QString &campo, const QString &codice);

    Contesto ctx_;
    int protocollo_;
    Archivio db_;
    mutable Recordset rsAnagrafica_, rsLista_, rsListaCognomi_, rsListaNomi_;
    QString errore_;
};

// Bulk entry of numero consecutive TX codes from primo on the working copy,
// through a connection of its own. Codes already registered (of either type,
// as they were before the run) are skipped.
struct EsitoPrecodificati {
    QString primoAggiunto;   // empty when every code was already registered
    int aggiunti = 0;
    bool saltati = false;
};
bool AggiungiPrecodificati(const Contesto &ctx, int protocollo, qint64 primo, int numero,
                           EsitoPrecodificati &esito, const Progresso &avanzamento = {},
                           QString *errore = nullptr);

// The CSV import into the working copy, through a connection of its own, so
// that it can run on another thread while the list stays open: the file's
// rows checked (EsaminaCsv) against the users registered before the run,
// then added in one transaction. What was added before a failure stays; a
// stop (fermo set) adds nothing. Afterwards the list is re-read with
// DopoPrecodificati. Linear in the rows of the file and of the registry.
struct EsitoImportazioneCsv {
    EsitoImportazione esame;
    int aggiunti = 0;
    QString primoAggiunto;   // empty when nothing was added
    bool fermato = false;
};
bool ImportaCsv(const Contesto &ctx, int protocollo, const QByteArray &dati, EsitoImportazioneCsv &esito,
                const Progresso &avanzamento = {}, const std::atomic<bool> *fermo = nullptr,
                QString *errore = nullptr);

// "RepDoppioni.txt" in the program folder, replaced atomically; and its text.
QString FileReportDoppioni(const Contesto &ctx);
bool ScriviReportDoppioni(const Contesto &ctx, const QStringList &righe, QString *errore = nullptr);
QString LeggiReportDoppioni(const Contesto &ctx);

} // namespace ztr
