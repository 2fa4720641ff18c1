#include "archive/giorno.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace ztr {

namespace {

void Errore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}

// Every page of the archive checked: a count could be answered from an
// index alone and pass over a damaged table.
bool Integro(Archivio &db, bool *danneggiato)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db.Connessione(), sql::ControlloRapido, -1, &st, nullptr);
    QString primo;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        primo = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    const QString errore = QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW && primo == QLatin1String("ok"))
        return true;
    const int codice = rc & 0xff;
    *danneggiato = rc == SQLITE_ROW || codice == SQLITE_CORRUPT || codice == SQLITE_NOTADB;
    db.ImpostaErrore(rc == SQLITE_ROW ? primo : errore);
    return false;
}

// Opens and checks the whole archive; false with the reason.
bool ApriEVerifica(const Contesto &ctx, const QString &file, Archivio &db, bool *danneggiato)
{
    *danneggiato = false;
    if (!db.Apri(file, ctx.passwordArchivi)) {
        *danneggiato = db.Danneggiato();
        return false;
    }
    if (!Integro(db, danneggiato) || !db.Esegui(QString::fromLatin1(sql::ContaEventi))) {
        *danneggiato = *danneggiato || db.Danneggiato();
        const QString e = db.UltimoErrore();
        db.Chiudi();
        db.ImpostaErrore(e);
        return false;
    }
    return true;
}

bool InModoWal(Archivio &db)
{
    sqlite3_stmt *st = nullptr;
    bool wal = sqlite3_prepare_v2(db.Connessione(), sql::ModoRegistro, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW
        && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

// A free name beside the file for its damaged copy.
QString NomeAccantonato(const QString &file)
{
    const QString base = file + QStringLiteral(".danneggiato-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = base;
    for (int n = 2; EsisteFile(nome); ++n)
        nome = base + QLatin1Char('-') + QString::number(n);
    return nome;
}

qint64 Intero(Archivio &db, const char *query, bool *letto)
{
    sqlite3_stmt *st = nullptr;
    *letto = sqlite3_prepare_v2(db.Connessione(), query, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW;
    const qint64 n = *letto ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return n;
}

// A fresh day archive from the template whose numbering goes on above
// ultimo: made and numbered under a name of its own, then put in place.
bool CreaDaModello(const Contesto &ctx, const QString &file, qint64 ultimo, QString *errore)
{
    const QString modello = ctx.Percorso(nomi::InArchivi(nomi::ModelloGiorno()));
    if (ultimo <= 0)
        return CopiaFile(modello, file, errore);
    const QString nuovo = file + QStringLiteral(".nuovo");
    EliminaFile(nuovo);
    if (!CopiaFile(modello, nuovo, errore))
        return false;
    bool ok;
    {
        Archivio db;
        ok = db.Apri(nuovo, ctx.passwordArchivi)
            && db.Esegui(QString::fromLatin1(sql::ImpostaContatoreProgEv).arg(ultimo));
        if (!ok)
            Errore(errore, nuovo + QStringLiteral(": ") + db.UltimoErrore());
    }
    ok = ok && RinominaFile(nuovo, file, errore);
    if (!ok)
        EliminaFile(nuovo);
    return ok;
}

constexpr qint64 GiorniCercatiUnoAUno = 400;

// YYYYMMDD of DD?MM?YYYY.
QString Ordinabile(const QString &giorno)
{
    return giorno.mid(6, 4) + giorno.mid(3, 2) + giorno.left(2);
}

} // namespace

QStringList GiorniArchiviati(const Contesto &ctx, const QString &primo, const QString &ultimo)
{
    static const QRegularExpression nome(nomi::EspressioneGiorni());
    const QString da = Ordinabile(primo), a = Ordinabile(ultimo);
    QString inizio = primo;
    inizio.replace(QLatin1Char('/'), QLatin1Char('-'));
    // A short range is looked up day by day: a folder holds years of days,
    // and listing it costs more than a few hundred lookups.
    const QDate dal(da.left(4).toInt(), da.mid(4, 2).toInt(), da.right(2).toInt()),
        al(a.left(4).toInt(), a.mid(4, 2).toInt(), a.right(2).toInt());
    if (dal.isValid() && al.isValid() && dal <= al && dal.daysTo(al) < GiorniCercatiUnoAUno) {
        QStringList r;
        for (QDate d = dal; d <= al; d = d.addDays(1)) {
            const QString giorno = d.toString(QStringLiteral("dd-MM-yyyy"));
            if (EsisteFile(PercorsoGiorno(ctx, giorno)))
                r << giorno;
        }
        return r;
    }
    std::vector<std::pair<QString, QString>> giorni;   // YYYYMMDD, DD-MM-YYYY
    const QStringList file = QDir(ctx.Percorso(nomi::Archivi())).entryList({nomi::FiltroGiorni()}, QDir::Files);
    for (const QString &f : file) {
        const QRegularExpressionMatch m = nome.match(f);
        if (!m.hasMatch())
            continue;
        const QString giorno = f.mid(nomi::InizioData, 10);
        const QString ord = Ordinabile(giorno);
        if (ord < da || ord > a)
            continue;
        if (giorno != inizio && !QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid())
            continue;
        giorni.emplace_back(ord, giorno);
    }
    std::sort(giorni.begin(), giorni.end());
    QStringList r;
    r.reserve(qsizetype(giorni.size()));
    for (auto &g : giorni)
        r << std::move(g.second);
    return r;
}

bool ApriGiorno(const Contesto &ctx, const QString &giorno, Archivio &db, QString *errore)
{
    if (!db.Apri(PercorsoGiorno(ctx, giorno), ctx.passwordArchivi)) {
        Errore(errore, db.UltimoErrore());
        return false;
    }
    return true;
}

bool ApriGiornoInLettura(const Contesto &ctx, const QString &giorno, Archivio &db, QString *errore)
{
    // A reader alone cannot remove a write-ahead log and its index when it
    // leaves: an archive in WAL mode is read on a connection that can, so
    // that a past day is left with nothing beside it (what a log left by a
    // crash held is then in the file).
    if (db.Apri(PercorsoGiorno(ctx, giorno), ctx.passwordArchivi, Archivio::Scrittura::Istantanea)
        && !InModoWal(db))
        return true;
    return ApriGiorno(ctx, giorno, db, errore);
}

bool AccantonaGiorno(const Contesto &ctx, const QString &giorno, QString *accantonato, QString *errore)
{
    const QString file = PercorsoGiorno(ctx, giorno);
    const QString altrove = NomeAccantonato(file);
    if (!RinominaFile(file, altrove, errore))
        return false;
    if (accantonato)
        *accantonato = altrove;
    return true;
}

qint64 UltimoProgEv(Archivio &db)
{
    bool letto = false;
    return std::max(Intero(db, sql::ContatoreProgEv, &letto), Intero(db, sql::UltimoProgEv, &letto));
}

qint64 UltimoProgEvDi(const Contesto &ctx, const QString &file)
{
    Archivio db;
    return db.Apri(file, ctx.passwordArchivi, Archivio::Scrittura::Lettura) ? UltimoProgEv(db) : 0;
}

bool LasciaGiorno(Archivio &db, QString *errore)
{
    if (!db.Aperto())
        return true;
    // Reception waits little for a reader: the switch can wait for next time.
    sqlite3_busy_timeout(db.Connessione(), 200);
    bool ok = db.PuntoDiControllo(Archivio::Punto::Svuota);
    if (ok) {
        // The pragma answers with the mode the archive is left in: a switch
        // refused (a reader holds the log) is no error to SQLite.
        sqlite3_stmt *st = nullptr;
        ok = sqlite3_prepare_v2(db.Connessione(), sql::RegistroDelete, -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW;
        const QString modo = ok ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                                : QString::fromUtf8(sqlite3_errmsg(db.Connessione()));
        sqlite3_finalize(st);
        if (ok && modo.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
            ok = false;
            db.ImpostaErrore(QStringLiteral("still in journal mode ") + modo);
        } else if (!ok) {
            db.ImpostaErrore(modo);
        }
    }
    if (!ok)
        Errore(errore, db.Percorso() + QStringLiteral(": ") + db.UltimoErrore());
    db.Chiudi();
    return ok;
}

bool ApriOCreaGiorno(const Contesto &ctx, const QString &giorno, Archivio &db,
                     QString *accantonato, QString *errore, qint64 ultimoNoto)
{
    if (accantonato)
        accantonato->clear();
    const QString file = PercorsoGiorno(ctx, giorno);
    if (!EsisteFile(file) && !CreaDaModello(ctx, file, ultimoNoto, errore))
        return false;
    bool danneggiato = false;
    if (ApriEVerifica(ctx, file, db, &danneggiato)) {
        db.Esegui(QString::fromLatin1(sql::RegistroWal));
        return true;
    }
    if (!danneggiato) {
        Errore(errore, file + QStringLiteral(": ") + db.UltimoErrore());
        return false;
    }
    // Damaged: kept aside for recovery, a fresh one from the template that
    // goes on with its numbering.
    QString altrove;
    if (!AccantonaGiorno(ctx, giorno, &altrove, errore))
        return false;
    if (accantonato)
        *accantonato = altrove;
    if (!CreaDaModello(ctx, file, std::max(ultimoNoto, UltimoProgEvDi(ctx, altrove)), errore))
        return false;
    if (!ApriEVerifica(ctx, file, db, &danneggiato)) {
        Errore(errore, file + QStringLiteral(": ") + db.UltimoErrore());
        return false;
    }
    db.Esegui(QString::fromLatin1(sql::RegistroWal));
    return true;
}

} // namespace ztr
