/*
 * Applies changes to a database copy through an updatable record set, then puts the copy in place
 * of the archive or drops it. A new record, or new times or dates for an existing one, is begun on
 * rs_, filled in and handed to Salva, which stores it, runs the query again and notes its row. Row
 * numbers are positions in the query's order, so they hold only until the query is run again. Apri
 * must come first, and the record set is closed before the copy it reads from.
 */
#include "schedule/editori.h"

#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "lang/messaggi.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace ztr {

CopiaLavoro::CopiaLavoro(const Contesto &ctx, const QString &archivio)
    : ctx_(ctx)
    , archivio_(ctx.Percorso(archivio))
    , copia_(ctx.Percorso(nomi::CopiaLavoro(archivio)))
{
}

// Returns false so that callers can record the error and leave in one statement. Without a motivo
// the text comes from errno, so the call must directly follow the operation that failed.
bool CopiaLavoro::Fallito(const QString &azione, const QString &percorso, const QString &motivo)
{
    // The file layer's own text names the file and gives the system's
    // description; without it, the system's description of errno.
    errore_ = azione.arg(QDir::toNativeSeparators(percorso)) + QStringLiteral("\r\n")
        + (!motivo.isEmpty() ? motivo : QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool CopiaLavoro::Apri()
{
    // A copy still open from an earlier Apri is closed first, since its file is about to be
    // deleted and written anew.
    db_.Chiudi();
    if (EsisteFile(copia_) && !EliminaFile(copia_))
        return Fallito(msgCannotDeleteFile, copia_);
    if (!EsisteFile(archivio_)) {
        // The existence test yields only yes or no; errno is set by hand so that Fallito describes
        // a missing file and not some earlier error.
        errno = ENOENT;
        return Fallito(msgCannotReadFile, archivio_);
    }
    QString motivo;
    if (!CopiaFile(archivio_, copia_, &motivo))
        return Fallito(msgCannotCopyFile, archivio_, motivo);
    if (!db_.Apri(copia_, ctx_.passwordArchivi)) {
        // The message names the archive, the file the operator knows, though it was the copy that
        // failed to open.
        errore_ = archivio_ + QStringLiteral(": ") + db_.UltimoErrore();
        return false;
    }
    return true;
}

bool CopiaLavoro::Conferma()
{
    // The database is closed before its file is copied, so that the copying does not run on a file
    // still in use.
    db_.Chiudi();
    QString motivo;
    if (!CopiaFile(copia_, archivio_, &motivo)) {
        // The error is recorded before the copy is opened again, and that opening does not alter
        // errore_.
        Fallito(msgCannotWriteFile, archivio_, motivo);
        db_.Apri(copia_, ctx_.passwordArchivi);
        return false;
    }
    // The archive is replaced; a copy left behind is replaced at the next opening.
    EliminaFile(copia_);
    return true;
}

bool CopiaLavoro::Scarta()
{
    db_.Chiudi();
    // A copy that is already gone counts as discarded, so calling this twice succeeds.
    if (EsisteFile(copia_) && !EliminaFile(copia_))
        return Fallito(msgCannotDeleteFile, copia_);
    return true;
}

// ------------------------------------------------------------ EditorOrario

EditorOrario::EditorOrario(const Contesto &ctx, const QString &archivio, const char *sql)
    : copia_(ctx, archivio)
    , sql_(sql)
{
}

bool EditorOrario::Errore(const QString &e)
{
    errore_ = e;
    return false;
}

bool EditorOrario::Apri()
{
    // Opening again starts over from the archive: the changed flag and the last row are reset, and
    // edits not confirmed are lost with the old copy. The record set is closed first because
    // copia_.Apri() deletes the file beneath it.
    modificato_ = false;
    ultima_ = -1;
    rs_.Chiudi();
    if (!copia_.Apri())
        return Errore(copia_.UltimoErrore());
    if (!rs_.Apri(copia_.Db(), QString::fromLatin1(sql_), Recordset::Dynaset))
        return Errore(copia_.PercorsoArchivio() + QStringLiteral(": ") + rs_.UltimoErrore());
    return true;
}

bool EditorOrario::Elimina(int riga)
{
    if (!rs_.ImpostaPosizione(riga))
        return false;
    // The query is run again so that the rows close up: after deleting row 2, the former row 3 is
    // row 2. For the same reason ultima_ is cleared below, as the row it named may have moved or
    // gone.
    if (!rs_.Elimina() || !rs_.Riesegui())
        return Errore(rs_.UltimoErrore());
    modificato_ = true;
    ultima_ = -1;
    return true;
}

Esito EditorOrario::Salva(const Criterio &chiave)
{
    if (!rs_.Aggiorna()) {
        rs_.Annulla();
        Errore(rs_.UltimoErrore());
        return Esito::Errore;
    }
    // Set as soon as the record is stored: if running the query again fails, Esito::Errore is
    // returned although the copy already holds the change.
    modificato_ = true;
    if (!rs_.Riesegui()) {
        Errore(rs_.UltimoErrore());
        return Esito::Errore;
    }
    // The sort order decides where the record lands, so its row is found by key; -1 if the search
    // finds nothing.
    ultima_ = rs_.TrovaPrimo(chiave) ? rs_.Posizione() : -1;
    return Esito::Fatto;
}

bool EditorOrario::Conferma()
{
    rs_.Chiudi();
    if (copia_.Conferma())
        return true;
    errore_ = copia_.UltimoErrore();
    // The copy is open again: the editor goes on as before.
    rs_.Apri(copia_.Db(), QString::fromLatin1(sql_), Recordset::Dynaset);
    return false;
}

bool EditorOrario::Scarta()
{
    rs_.Chiudi();
    // Errore stores the text and returns false, so the whole is false only when the copy could not
    // be discarded.
    return copia_.Scarta() || Errore(copia_.UltimoErrore());
}

void EditorOrario::Chiudi()
{
    rs_.Chiudi();
    copia_.Chiudi();
}

// ------------------------------------------------------------- EditorFasce

namespace {
// Both times together identify a band: two bands may share a start as long as their ends differ.
Criterio ChiaveFascia(const QString &da, const QString &a)
{
    return {{QStringLiteral("Da"), da}, {QStringLiteral("A"), a}};
}

Criterio ChiavePeriodo(const QString &dal, const QString &al)
{
    return {{QStringLiteral("DalGiorno"), dal}, {QStringLiteral("AlGiorno"), al}};
}
} // namespace

EditorFasce::EditorFasce(const Contesto &ctx)
    : EditorOrario(ctx, nomi::Fasce(), sql::FasciePerInizio)
{
}

QVector<Fascia> EditorFasce::Fasce()
{
    return LeggiFasce(rs_);
}

Esito EditorFasce::Aggiungi(const QString &da, const QString &a)
{
    const Esito c = ControllaFascia(da, a);
    if (c != Esito::Fatto)
        return c;
    // The search comes before the new record is begun, so a refused duplicate leaves nothing
    // pending on rs_.
    if (rs_.TrovaPrimo(ChiaveFascia(da, a)))
        return Esito::GiaPresente;
    const Fascia f = NuovaFascia(da, a);
    // Field names in the order of f.giorni, Monday first; the loop pairs them by index.
    static const char *const giorni[7] = {"Lunedi", "Martedi", "Mercoledi", "Giovedi",
                                          "Venerdi", "Sabato", "Domenica"};
    rs_.Aggiungi();
    for (int i = 0; i < 7; ++i)
        rs_.Imposta(QString::fromLatin1(giorni[i]), f.giorni[i]);
    rs_.Imposta(QStringLiteral("Da"), da);
    rs_.Imposta(QStringLiteral("A"), a);
    return Salva(ChiaveFascia(da, a));
}

Esito EditorFasce::Modifica(int riga, const QString &da, const QString &a)
{
    const Esito c = ControllaFascia(da, a);
    if (c != Esito::Fatto)
        return c;
    if (!rs_.ImpostaPosizione(riga)) {
        Errore(QStringLiteral("no band is chosen"));
        return Esito::Errore;
    }
    // The duplicate search moves the current record, so the band's old times are kept and used to
    // return to it before the edit begins.
    const Criterio prima = ChiaveFascia(rs_.Campo(QStringLiteral("Da")), rs_.Campo(QStringLiteral("A")));
    // Unchanged times find the band itself, and are refused as well.
    if (rs_.TrovaPrimo(ChiaveFascia(da, a)))
        return Esito::GiaPresente;
    rs_.TrovaPrimo(prima);
    rs_.Modifica();
    rs_.Imposta(QStringLiteral("Da"), da);
    rs_.Imposta(QStringLiteral("A"), a);
    return Salva(ChiaveFascia(da, a));
}

bool EditorFasce::CambiaGiorno(int riga, int giorno)
{
    if (giorno < 0 || giorno > 6 || !rs_.ImpostaPosizione(riga))
        return false;
    // The value is read and written through the same field position, so giorno depends on the
    // order of the fields in the query. Weekdays play no part in the sort by start time, so the
    // query is not run again and row numbers stay valid.
    const QString nuovo = rs_.Campo(giorno) == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    if (!rs_.Modifica() || !rs_.Imposta(rs_.NomeCampo(giorno), nuovo) || !rs_.Aggiorna()) {
        rs_.Annulla();
        return Errore(rs_.UltimoErrore());
    }
    modificato_ = true;
    return true;
}

// ------------------------------------------------------------- EditorFerie

EditorFerie::EditorFerie(const Contesto &ctx)
    : EditorOrario(ctx, nomi::Ferie(), sql::GiorniPerInizio)
{
}

QVector<Periodo> EditorFerie::Periodi()
{
    return LeggiFerie(rs_);
}

Esito EditorFerie::Aggiungi(const QString &dal, QString &al)
{
    return Scrivi(true, -1, dal, al);
}

Esito EditorFerie::Modifica(int riga, const QString &dal, QString &al)
{
    return Scrivi(false, riga, dal, al);
}

// Shared by adding and changing; riga is used only when nuovo is false. ControllaPeriodo runs
// first because it may fill in al: with an empty al, the search, the stored record and the
// caller's own variable all get the value of dal.
Esito EditorFerie::Scrivi(bool nuovo, int riga, const QString &dal, QString &al)
{
    const Esito c = ControllaPeriodo(dal, al);
    if (c != Esito::Fatto)
        return c;
    // Unchanged days of the current period find the period itself, and are refused as well.
    if (rs_.TrovaPrimo(ChiavePeriodo(dal, al)))
        return Esito::GiaPresente;
    if (nuovo) {
        rs_.Aggiungi();
    } else {
        // The row is selected only after the duplicate search, which would otherwise move the
        // record set away from it.
        if (!rs_.ImpostaPosizione(riga)) {
            Errore(QStringLiteral("no period is chosen"));
            return Esito::Errore;
        }
        rs_.Modifica();
    }
    const Periodo p = NuovoPeriodo(dal, al);
    rs_.Imposta(QStringLiteral("DalGiorno"), p.DalGiorno);
    rs_.Imposta(QStringLiteral("AlGiorno"), p.AlGiorno);
    rs_.Imposta(QStringLiteral("DalGiornoOrd"), p.DalGiornoOrd);
    rs_.Imposta(QStringLiteral("AlGiornoOrd"), p.AlGiornoOrd);
    return Salva(ChiavePeriodo(dal, al));
}

} // namespace ztr
