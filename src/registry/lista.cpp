/*
 * Edits the user registry on a working copy and writes it back only on request. Apri copies the
 * registry to the working file and opens four record sets on it; edits go through rsLista_, whose
 * current record is the current user, and the other sets are run again to follow. Salva copies the
 * registry to the backup, then the working file over the registry; Annulla drops the working file.
 * AggiungiPrecodificati and ImportaCsv write to that working file through an Archivio of their
 * own, so the list must read its sets again afterwards. The last functions store and read the
 * duplicate report.
 */
#include "registry/lista.h"

#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "lang/messaggi.h"
#include "registry/troncato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ztr {

namespace {

const QString kCodice = QStringLiteral("Codice");
const QString kTipo = QStringLiteral("Tipo");
const QString kCognome = QStringLiteral("Cognome");
const QString kNome = QStringLiteral("Nome");
const QString kNote = QStringLiteral("Note");
// Left empty by each path below that adds a user.
const QString kIndir = QStringLiteral("Indir");
const QString kCodTronc = QStringLiteral("CodTronc");

// Text of a failed copy: both paths and the system's description.
// The file layer's text names the file and gives the system's description.
QString Copia(const QString &da, const QString &a, const QString &errore)
{
    return msgCannotCopyFile.arg(QDir::toNativeSeparators(da)) + QStringLiteral(" -> ")
        + QDir::toNativeSeparators(a) + QStringLiteral("\r\n") + errore;
}

QString NonEliminato(const QString &file)
{
    return msgCannotDeleteFile.arg(QDir::toNativeSeparators(file));
}

// Moves the cursor of rs through the whole set and leaves it on the first record, so it must not
// be given a set whose current record matters to the caller.
QVector<RigaUtente> TutteLeRighe(Recordset &rs)
{
    QVector<RigaUtente> righe;
    righe.reserve(rs.NumeroRecord());
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        righe << RigaUtenteDa(rs);
    rs.VaiAlPrimo();
    return righe;
}

// Adds the user as a new record of rs (stored at once, or with the
// transaction going on); false and rs's error when refused.
bool AggiungiUtente(Recordset &rs, const RigaUtente &u, int protocollo)
{
    // The chain stops at the first refusal, and Annulla then drops the half-filled record so that
    // rs can be used for another.
    bool ok = rs.Aggiungi();
    ok = ok && rs.Imposta(kCodice, u.Codice) && rs.Imposta(kTipo, u.Tipo) && rs.Imposta(kCognome, u.Cognome)
        && rs.Imposta(kNome, u.Nome) && rs.Imposta(kNote, u.Note) && rs.Imposta(kIndir, QString())
        && rs.Imposta(kCodTronc, CodiceTroncato(u.Codice, protocollo)) && rs.Aggiorna();
    if (!ok)
        rs.Annulla();
    return ok;
}

} // namespace

ListaUtenti::ListaUtenti(Contesto ctx, int protocollo)
    : ctx_(std::move(ctx)), protocollo_(protocollo)
{
}

ListaUtenti::~ListaUtenti()
{
    // The record sets read from db_, so they are closed before it, here and wherever else the list
    // closes both.
    ChiudiInsiemi();
    db_.Chiudi();
}

// Keeps the text and returns false, so that a caller can record the error and leave in one
// statement.
bool ListaUtenti::Fallito(const QString &errore)
{
    errore_ = errore;
    return false;
}

// Starts from a fresh copy each time: a working file left from before is deleted, and with it any
// edits that were not saved. On failure errore_ holds the reason. Modificato is cleared only once
// the new copy is open.
bool ListaUtenti::Apri()
{
    ChiudiInsiemi();
    db_.Chiudi();
    errore_.clear();
    const QString lavoro = ctx_.Percorso(FileLavoro());
    if (EsisteFile(lavoro) && !EliminaFile(lavoro))
        return Fallito(NonEliminato(lavoro));
    QString e;
    if (!CopiaArchivio(ctx_.Percorso(FileRegistro()), lavoro, ctx_.passwordArchivi, &e))
        return Fallito(Copia(ctx_.Percorso(FileRegistro()), lavoro, e));
    if (!db_.Apri(lavoro, ctx_.passwordArchivi))
        return Fallito(db_.UltimoErrore());
    Modificato = false;
    return ApriInsiemi();
}

bool ListaUtenti::ApriInsiemi()
{
    // rsAnagrafica_ and rsLista_ run the same query but have separate cursors. Searches and full
    // reads such as Esiste and Tutti use the first, so the current user in rsLista_ does not move.
    const std::pair<Recordset *, const char *> insiemi[] = {
        {&rsAnagrafica_, sql::UtentiPerCodice},
        {&rsLista_, sql::UtentiPerCodice},
        {&rsListaCognomi_, sql::UtentiPerCognome},
        {&rsListaNomi_, sql::UtentiPerNome},
    };
    for (const auto &[rs, istruzione] : insiemi)
        if (!rs->Apri(db_, QString::fromLatin1(istruzione), Recordset::Dynaset)) {
            // The error is taken before the sets are closed. The list is left with all four open
            // or all four closed.
            errore_ = rs->UltimoErrore();
            ChiudiInsiemi();
            return false;
        }
    return true;
}

void ListaUtenti::ChiudiInsiemi()
{
    rsAnagrafica_.Chiudi();
    rsLista_.Chiudi();
    rsListaCognomi_.Chiudi();
    rsListaNomi_.Chiudi();
}

void ListaUtenti::Rileggi()
{
    // As after every change of the list: failures leave the old rows.
    rsAnagrafica_.Riesegui();
    rsLista_.Riesegui();
    rsListaCognomi_.Riesegui();
    rsListaNomi_.Riesegui();
}

// Recomputes the truncated code of every user for the current protocol, in one transaction: either
// all rows follow the new rule or none does. A false result with an empty errore_ means that fermo
// stopped the run; with a text, that it failed.
bool ListaUtenti::AggiornaTroncati(const Progresso &avanzamento, const std::atomic<bool> *fermo)
{
    if (rsLista_.NumeroRecord() == 0)
        return true;
    const int totale = rsLista_.NumeroRecord();
    const bool regola = ProtocolloConRegola(protocollo_);
    if (!db_.Esegui(QString::fromLatin1(sql::IniziaTransazione)))
        return Fallito(db_.UltimoErrore());
    int fatti = 0;
    for (rsLista_.VaiAlPrimo(); !rsLista_.FineSet(); rsLista_.VaiAlSuccessivo()) {
        if (fermo && *fermo) {
            errore_.clear();
            db_.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
            // After the rollback the sets may still show values the archive no longer holds, so
            // they are read again.
            Rileggi();
            return false;
        }
        // A protocol without a rule empties the truncated codes instead of leaving those of an
        // earlier one.
        const QString nuovo = regola ? CodiceTroncato(rsLista_.Campo(kCodice), protocollo_) : QString();
        // Rows whose value is already right are not written, but they still count in the progress.
        if (nuovo != rsLista_.Campo(kCodTronc)) {
            if (!rsLista_.Modifica() || !rsLista_.Imposta(kCodTronc, nuovo) || !rsLista_.Aggiorna()) {
                errore_ = rsLista_.UltimoErrore();
                db_.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
                Rileggi();
                return false;
            }
        }
        if (avanzamento)
            avanzamento(++fatti, totale);
    }
    if (!db_.Esegui(QString::fromLatin1(sql::ConfermaTransazione))) {
        errore_ = db_.UltimoErrore();
        db_.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
        Rileggi();
        return false;
    }
    // rsLista_ made the changes itself and is only put back on its first record; the other three
    // have to be read again to show them.
    rsAnagrafica_.Riesegui();
    rsListaCognomi_.Riesegui();
    rsListaNomi_.Riesegui();
    rsLista_.VaiAlPrimo();
    return true;
}

RigaUtente ListaUtenti::Riga(int i) const
{
    // Reading a row must not change the current user, so the position is put back, provided there
    // was one. An index that cannot be reached gives a default row.
    const int prima = rsLista_.Posizione();
    if (!rsLista_.ImpostaPosizione(i))
        return {};
    RigaUtente r = RigaUtenteDa(rsLista_);
    if (prima >= 0)
        rsLista_.ImpostaPosizione(prima);
    return r;
}

bool ListaUtenti::Trova(const QString &codice, const QString &tipo)
{
    // Without a type the code alone decides, and the first match becomes the current user, TX or
    // DKS. On success rsLista_ has moved, which is how callers select a row.
    Criterio c{{kCodice, codice}};
    if (!tipo.isEmpty())
        c.push_back({kTipo, tipo});
    return rsLista_.TrovaPrimo(c);
}

QVector<RigaUtente> ListaUtenti::PerCognome() const
{
    return TutteLeRighe(rsListaCognomi_);
}

QVector<RigaUtente> ListaUtenti::PerNome() const
{
    return TutteLeRighe(rsListaNomi_);
}

QString ListaUtenti::CodiceDi(const Recordset &rs, const QString &campo, const QString &codice)
{
    // The cast is there because a search moves the cursor, although the set arrives as const. The
    // type is not part of the search: when a code exists as both TX and DKS, the first match in
    // the order of that set answers. An unknown code gives an empty text.
    auto &r = const_cast<Recordset &>(rs);
    if (r.NumeroRecord() == 0 || !r.TrovaPrimo({{kCodice, codice}}))
        return {};
    return r.Campo(campo);
}

QString ListaUtenti::NomeDi(const QString &codice)
{
    return CodiceDi(rsListaNomi_, kNome, codice);
}

QString ListaUtenti::CognomeDi(const QString &codice)
{
    return CodiceDi(rsListaCognomi_, kCognome, codice);
}

bool ListaUtenti::ScriviCampi(int riga, const QString &cognome, const QString &nome,
                              const QString &note)
{
    if (!rsLista_.ImpostaPosizione(riga))
        return Fallito(QStringLiteral("no such row"));
    // The texts are cut before they are compared, so an overlong text that shortens to the stored
    // one does not count as a change.
    const QString valori[3] = {cognome.left(LunghezzaCampo), nome.left(LunghezzaCampo),
                               note.left(LunghezzaCampo)};
    const QString *campi[3] = {&kCognome, &kNome, &kNote};
    bool diverso = false;
    for (int i = 0; i < 3; ++i)
        diverso = diverso || rsLista_.Campo(*campi[i]) != valori[i];
    // Nothing to write: the result is true and Modificato stays as it was, though riga is now the
    // current row.
    if (!diverso)
        return true;
    if (!rsLista_.Modifica())
        return Fallito(rsLista_.UltimoErrore());
    for (int i = 0; i < 3; ++i)
        rsLista_.Imposta(*campi[i], valori[i]);
    if (!rsLista_.Aggiorna()) {
        errore_ = rsLista_.UltimoErrore();
        rsLista_.Annulla();
        return false;
    }
    Modificato = true;
    // The sets by surname and by name may have to place the user elsewhere, so they run again.
    // rsLista_ is not run again and stays on the edited row.
    rsListaCognomi_.Riesegui();
    rsListaNomi_.Riesegui();
    rsAnagrafica_.Riesegui();
    return true;
}

bool ListaUtenti::Elimina()
{
    if (rsLista_.Posizione() < 0)
        return Fallito(QStringLiteral("no current user"));
    if (!rsLista_.Elimina())
        return Fallito(rsLista_.UltimoErrore());
    Modificato = true;
    // Picks the user who is current next: the one after the deleted row, or the last one when the
    // deleted row was at the end. Deleting the third of three thus selects the second. An empty
    // list has nowhere to move to.
    if (rsLista_.NumeroRecord() > 0) {
        rsLista_.VaiAlSuccessivo();
        if (rsLista_.FineSet())
            rsLista_.VaiAllUltimo();
    }
    rsAnagrafica_.Riesegui();
    rsListaNomi_.Riesegui();
    rsListaCognomi_.Riesegui();
    return true;
}

bool ListaUtenti::Esiste(const QString &codice, const QString &tipo) const
{
    return rsAnagrafica_.NumeroRecord() > 0
        && rsAnagrafica_.TrovaPrimo({{kCodice, codice}, {kTipo, tipo}});
}

// A codiceMod of "-1" asks for a new user; another value names the user to change, together with
// tipoMod. A change replaces code, type and truncated code and leaves surname, name and notes
// alone. The pair is not looked up here beforehand; Esiste answers whether it is taken.
bool ListaUtenti::RegistraCodice(const QString &codice, const QString &tipo,
                                 const QString &codiceMod, const QString &tipoMod)
{
    if (codiceMod != QLatin1String("-1")) {
        if (!Trova(codiceMod, tipoMod))
            return Fallito(QStringLiteral("no user with code ") + codiceMod);
        if (!rsLista_.Modifica())
            return Fallito(rsLista_.UltimoErrore());
    } else {
        if (!rsLista_.Aggiungi())
            return Fallito(rsLista_.UltimoErrore());
        // A new record has no earlier texts to keep, so these fields are set to empty explicitly.
        for (const QString *c : {&kCognome, &kNome, &kNote, &kIndir})
            rsLista_.Imposta(*c, QString());
    }
    rsLista_.Imposta(kCodice, codice);
    rsLista_.Imposta(kTipo, tipo);
    rsLista_.Imposta(kCodTronc, CodiceTroncato(codice, protocollo_));
    if (!rsLista_.Aggiorna()) {
        errore_ = rsLista_.UltimoErrore();
        rsLista_.Annulla();
        return false;
    }
    // A new code can put the user in another place of the order, so the sets are read again first
    // and the user is then searched by the new code and type to become current.
    Rileggi();
    Trova(codice, tipo);
    Modificato = true;
    return true;
}

// For use after rows were added to the working file outside this object. Modificato is set without
// a check, so a run that added nothing should not end here.
void ListaUtenti::DopoPrecodificati(const QString &primoCodice)
{
    Rileggi();
    Trova(primoCodice);
    Modificato = true;
}

// First half of a reload in two steps: the queries run into sets of the caller, and the sets on
// show stay untouched even when one fails. MettiInsiemi then only moves the finished sets in. db_
// must be open and stay so, since the new sets read from it.
bool ListaUtenti::LeggiInsiemi(Insiemi &nuovi)
{
    const std::pair<Recordset *, const char *> insiemi[] = {
        {&nuovi.anagrafica, sql::UtentiPerCodice},
        {&nuovi.lista, sql::UtentiPerCodice},
        {&nuovi.cognomi, sql::UtentiPerCognome},
        {&nuovi.nomi, sql::UtentiPerNome},
    };
    for (const auto &[rs, istruzione] : insiemi)
        if (!rs->Apri(db_, QString::fromLatin1(istruzione), Recordset::Dynaset)) {
            errore_ = rs->UltimoErrore();
            return false;
        }
    return true;
}

void ListaUtenti::MettiInsiemi(Insiemi &nuovi, const QString &primoCodice)
{
    rsAnagrafica_ = std::move(nuovi.anagrafica);
    rsLista_ = std::move(nuovi.lista);
    rsListaCognomi_ = std::move(nuovi.cognomi);
    rsListaNomi_ = std::move(nuovi.nomi);
    Trova(primoCodice);
    Modificato = true;
}

bool ListaUtenti::CercaDoppioni(const QString &intestazioneReale,
                                const QString &intestazioneTroncato, QStringList &righe,
                                const Progresso &avanzamento)
{
    // Cleared before the query, so a failure does not leave the lines of an earlier search.
    righe.clear();
    Recordset rs;
    if (!rs.Apri(db_, QString::fromLatin1(sql::UtentiTroncati), Recordset::Snapshot))
        return Fallito(rs.UltimoErrore());
    QVector<RigaUtente> troncati;
    const int totale = rs.NumeroRecord();
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo()) {
        troncati << RigaUtenteDa(rs);
        if (avanzamento)
            avanzamento(int(troncati.size()), totale);
    }
    righe = RigheDoppioni(troncati, intestazioneReale, intestazioneTroncato);
    return true;
}

// After a success the list is closed and the working file gone, so Apri is needed before further
// use. After a failure the sets are opened again on the working copy and Modificato keeps its
// value, so the user can retry.
bool ListaUtenti::Salva()
{
    errore_.clear();
    // Sets and archive are closed before the copies, because the working file is about to be read
    // as a file.
    ChiudiInsiemi();
    db_.Chiudi();
    const QString registro = ctx_.Percorso(FileRegistro());
    const QString lavoro = ctx_.Percorso(FileLavoro());
    const QString backup = ctx_.Percorso(FileBackup());
    const QString cartellaBackup = QFileInfo(backup).absolutePath();
    QString fallito;
    // The order protects the data: the registry goes to the backup before it is overwritten, so a
    // failure in the last copy still leaves the former registry there. Each step runs only if the
    // one before it worked.
    if (!EsisteCartella(cartellaBackup) && !CreaCartella(cartellaBackup))
        fallito = msgCannotCreateFolder.arg(QDir::toNativeSeparators(cartellaBackup));
    else if (QString e; !CopiaArchivio(registro, backup, ctx_.passwordArchivi, &e))
        fallito = Copia(registro, backup, e);
    else if (!CopiaArchivio(lavoro, registro, ctx_.passwordArchivi, &e))
        fallito = Copia(lavoro, registro, e);
    if (!fallito.isEmpty()) {
        // The edits are still in the working copy: keep it open.
        if (db_.Apri(lavoro, ctx_.passwordArchivi))
            ApriInsiemi();
        // Set after the reopening, because ApriInsiemi may write its own error into errore_ and
        // would hide why the save failed.
        return Fallito(fallito);
    }
    // The result is not needed: Apri deletes a leftover working file before it makes a new one.
    EliminaFile(lavoro);
    Modificato = false;
    return true;
}

bool ListaUtenti::Annulla()
{
    // The archive has to be closed before its file is deleted. The edits were made only in that
    // file, so the registry keeps its last saved state.
    ChiudiInsiemi();
    db_.Chiudi();
    const QString lavoro = ctx_.Percorso(FileLavoro());
    if (EsisteFile(lavoro) && !EliminaFile(lavoro))
        return Fallito(NonEliminato(lavoro));
    return true;
}

QVector<RigaUtente> ListaUtenti::Tutti() const
{
    return TutteLeRighe(rsAnagrafica_);
}

// ------------------------------------------------------------ bulk entry

bool AggiungiPrecodificati(const Contesto &ctx, int protocollo, qint64 primo, int numero,
                           EsitoPrecodificati &esito, const Progresso &avanzamento,
                           QString *errore)
{
    // Reset at once, so that a call refused early does not leave the counts of an earlier run.
    esito = {};
    auto fallito = [&](const QString &e) {
        if (errore)
            *errore = e;
        return false;
    };
    if (numero < 1 || numero > 9999 || primo < 1 || primo + numero > 251658239)
        return fallito(msgMaximumNumberCodesExceeded.trimmed());
    Archivio db;
    if (!db.Apri(ctx.Percorso(ListaUtenti::FileLavoro()), ctx.passwordArchivi))
        return fallito(db.UltimoErrore());
    // The codes registered before the run, of either type.
    QSet<QString> registrati;
    {
        Recordset istantanea;
        if (!istantanea.Apri(db, QString::fromLatin1(sql::UtentiPerCodice), Recordset::Snapshot))
            return fallito(istantanea.UltimoErrore());
        registrati.reserve(istantanea.NumeroRecord());
        for (istantanea.VaiAlPrimo(); !istantanea.FineSet(); istantanea.VaiAlSuccessivo())
            registrati.insert(istantanea.Campo(kCodice));
    }
    Recordset rs;
    if (!rs.Apri(db, QString::fromLatin1(sql::UtentiPerCodice), Recordset::Dynaset))
        return fallito(rs.UltimoErrore());
    // One transaction for the whole run, which also spares a separate commit for each row.
    if (!db.Esegui(QString::fromLatin1(sql::IniziaTransazione)))
        return fallito(db.UltimoErrore());
    QString guasto;
    for (int i = 0; i < numero; ++i) {
        const QString codice = QString::number(primo + i);
        // A number already taken is passed over and not replaced by a further one. With primo 100,
        // numero 3 and 101 registered, 100 and 102 are added: aggiunti is 2, saltati true,
        // primoAggiunto 100.
        if (registrati.contains(codice)) {
            esito.saltati = true;
        } else {
            RigaUtente u;
            u.Codice = codice;
            u.Tipo = QStringLiteral("TX");
            if (!AggiungiUtente(rs, u, protocollo)) {
                guasto = rs.UltimoErrore();
                break;
            }
            if (esito.primoAggiunto.isEmpty())
                esito.primoAggiunto = codice;
            ++esito.aggiunti;
        }
        if (avanzamento)
            avanzamento(i + 1, numero);
    }
    // What was added before a failure stays.
    if (!db.Esegui(QString::fromLatin1(sql::ConfermaTransazione))) {
        // The text is taken before the rollback, which could replace it. Nothing was stored, so
        // esito goes back to zero.
        const QString e = db.UltimoErrore();
        db.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
        esito = {};
        return fallito(e);
    }
    // A false result does not mean that nothing was added: the rows before the refused one are
    // committed by now, and esito.aggiunti counts them. The caller has to look at both.
    if (!guasto.isEmpty())
        return fallito(guasto);
    return true;
}

// ------------------------------------------------------------ CSV import

bool ImportaCsv(const Contesto &ctx, int protocollo, const QByteArray &dati, EsitoImportazioneCsv &esito,
                const Progresso &avanzamento, const std::atomic<bool> *fermo, QString *errore)
{
    esito = {};
    auto fallito = [&](const QString &e) {
        if (errore)
            *errore = e;
        return false;
    };
    Archivio db;
    if (!db.Apri(ctx.Percorso(ListaUtenti::FileLavoro()), ctx.passwordArchivi))
        return fallito(db.UltimoErrore());
    // Code and type of the users registered before the run.
    QSet<QString> registrati;
    {
        Recordset istantanea;
        if (!istantanea.Apri(db, QString::fromLatin1(sql::UtentiPerCodice), Recordset::Snapshot))
            return fallito(istantanea.UltimoErrore());
        registrati.reserve(istantanea.NumeroRecord());
        // The key is built just as in the callback below, which looks the pairs up; the two must
        // stay alike or registered users would pass as new.
        for (istantanea.VaiAlPrimo(); !istantanea.FineSet(); istantanea.VaiAlSuccessivo())
            registrati.insert(istantanea.Campo(kCodice) + QLatin1Char('\n') + istantanea.Campo(kTipo));
    }
    esito.esame = EsaminaCsv(dati, [&](const QString &codice, const QString &tipo) {
        return registrati.contains(codice + QLatin1Char('\n') + tipo);
    });
    const QVector<RigaUtente> &righe = esito.esame.daAggiungere;
    // An empty or fully refused file is not an error: the result is true with nothing added, and
    // esito.esame tells why.
    if (righe.isEmpty())
        return true;
    Inserimento ins;
    // Six placeholders take the six values passed to ins.Esegui, in this order; Indir is a fixed
    // empty text in the statement. A new column has to be added in both places.
    if (!ins.Prepara(db, "INSERT INTO Utenti (Codice, Tipo, Cognome, Nome, Note, Indir, CodTronc) "
                         "VALUES (?, ?, ?, ?, ?, '', ?)"))
        return fallito(ins.UltimoErrore());
    if (!db.Esegui(QString::fromLatin1(sql::IniziaTransazione)))
        return fallito(db.UltimoErrore());
    QString guasto;
    for (const RigaUtente &u : righe) {
        // The stop is looked at before each row. It undoes the whole run and still returns true,
        // with fermato set, so a stop is told apart from a failure.
        if (fermo && fermo->load()) {
            db.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
            // Only the counters are reset, not esito as a whole: righe refers to a vector inside
            // esito.esame, and the caller keeps the findings of the examination.
            esito.aggiunti = 0;
            esito.primoAggiunto.clear();
            esito.fermato = true;
            return true;
        }
        if (!ins.Esegui({u.Codice, u.Tipo, u.Cognome, u.Nome, u.Note, CodiceTroncato(u.Codice, protocollo)})) {
            guasto = ins.UltimoErrore();
            break;
        }
        if (esito.primoAggiunto.isEmpty())
            esito.primoAggiunto = u.Codice;
        ++esito.aggiunti;
        if (avanzamento)
            avanzamento(esito.aggiunti, int(righe.size()));
    }
    // What was added before a failure stays.
    if (!db.Esegui(QString::fromLatin1(sql::ConfermaTransazione))) {
        const QString e = db.UltimoErrore();
        db.Esegui(QString::fromLatin1(sql::AnnullaTransazione));
        esito.aggiunti = 0;
        esito.primoAggiunto.clear();
        return fallito(e);
    }
    if (!guasto.isEmpty())
        return fallito(guasto);
    return true;
}

// ------------------------------------------------------- duplicate report

QString FileReportDoppioni(const Contesto &ctx)
{
    return ctx.Percorso(nomi::ReportDoppioni());
}

bool ScriviReportDoppioni(const Contesto &ctx, const QStringList &righe, QString *errore)
{
    const QString file = FileReportDoppioni(ctx);
    QString e;
    if (ScriviFileAtomico(file, FileDoppioni(righe), &e))
        return true;
    // The path goes in front of the error, so that the message names the report that could not be
    // written.
    if (errore)
        *errore = file + QStringLiteral(": ") + e;
    return false;
}

QString LeggiReportDoppioni(const Contesto &ctx)
{
    QFile f(FileReportDoppioni(ctx));
    // A report that cannot be opened, for example because none was written yet, gives the same
    // empty text as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DaWindows1252(f.readAll());
}

} // namespace ztr
