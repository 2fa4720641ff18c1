#pragma once
// Editing the band and holiday archives on a working copy beside them
// ("Archivi/Fascie.$$$", "Archivi/Ferie.$$$"). Changes go to the copy at
// once; confirming replaces the archive with the copy atomically (so a crash
// leaves the old archive or the new one), discarding deletes the copy.
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "schedule/orari.h"

namespace ztr {

class CopiaLavoro {
public:
    // archivio: nomi::Fasce() or nomi::Ferie().
    CopiaLavoro(const Contesto &ctx, const QString &archivio);
    CopiaLavoro(const CopiaLavoro &) = delete;
    CopiaLavoro &operator=(const CopiaLavoro &) = delete;

    QString PercorsoArchivio() const { return archivio_; }
    QString PercorsoCopia() const { return copia_; }

    // Deletes a copy left by an earlier run, copies the archive and opens the copy.
    bool Apri();
    // Replaces the archive with the copy (also when nothing changed) and
    // deletes the copy. On failure the archive is as it was and the copy
    // stays open, so nothing edited is lost.
    bool Conferma();
    // Closes and deletes the copy; the archive is unchanged.
    bool Scarta();
    // Closes the copy and leaves it on disk (the program ends meanwhile).
    void Chiudi() { db_.Chiudi(); }

    Archivio &Db() { return db_; }
    QString UltimoErrore() const { return errore_; }

private:
    // azione: the message of the failure, %1 the file.
    bool Fallito(const QString &azione, const QString &percorso, const QString &motivo = {});
    Contesto ctx_;
    QString archivio_, copia_;
    Archivio db_;
    QString errore_;
};

// What the two editors share: the copy, its updatable record set in the
// list's order and the changed flag.
class EditorOrario {
public:
    bool Apri();
    int NumeroRecord() const { return rs_.NumeroRecord(); }
    // Row of the record last added or changed (-1 when none).
    int Posizione() const { return ultima_; }
    bool Elimina(int riga);
    bool Modificato() const { return modificato_; }
    // Record set closed first, then the copy confirmed, discarded or left.
    bool Conferma();
    bool Scarta();
    void Chiudi();
    const CopiaLavoro &Copia() const { return copia_; }
    QString UltimoErrore() const { return errore_; }

protected:
    EditorOrario(const Contesto &ctx, const QString &archivio, const char *sql);
    // Stores the change begun on rs_, runs the query again and finds the
    // record by the two fields.
    Esito Salva(const Criterio &chiave);
    bool Errore(const QString &e);
    CopiaLavoro copia_;
    Recordset rs_;
    const char *sql_;
    bool modificato_ = false;
    int ultima_ = -1;
    QString errore_;
};

// Weekly time bands, listed by start time.
class EditorFasce : public EditorOrario {
public:
    explicit EditorFasce(const Contesto &ctx);
    QVector<Fascia> Fasce();
    // A new band Monday to Friday.
    Esito Aggiungi(const QString &da, const QString &a);
    // New times for the band of that row; its weekdays are kept.
    Esito Modifica(int riga, const QString &da, const QString &a);
    // Weekday 0 (Monday) to 6 (Sunday): "X" becomes " ", anything else "X".
    bool CambiaGiorno(int riga, int giorno);
};

// Holiday periods, listed by the text of the first day.
class EditorFerie : public EditorOrario {
public:
    explicit EditorFerie(const Contesto &ctx);
    QVector<Periodo> Periodi();
    // An empty al becomes dal (a one-day period).
    Esito Aggiungi(const QString &dal, QString &al);
    Esito Modifica(int riga, const QString &dal, QString &al);

private:
    Esito Scrivi(bool nuovo, int riga, const QString &dal, QString &al);
};

} // namespace ztr
