/*
 * Writes batches of events into a PostgreSQL table with blocking libpq calls and reports each
 * outcome from the event loop. Invia connects if needed, hands the batch to Scrivi, cleans up
 * after a failure and queues Confermato or Fallito. Scrivi drives Copia, which streams the rows
 * built by RigaCopy, and turns to a temporary table when the first attempt meets a duplicate key.
 * conn_ and tabellaPronta_ describe one session and are reset together in Perduta, while Prova
 * uses a connection of its own and touches neither.
 */
#include "forward/postgres.h"

#include "lang/messaggi.h"

#include <QDateTime>
#include <QTimer>

#include <libpq-fe.h>

#include <vector>

namespace ztr {

namespace {

// RigaCopy writes its 13 values in exactly this order. COPY matches them by position alone, so a
// column added or moved here must be added or moved there too.
constexpr char Colonne[] =
    "sito, giorno, prog_ev, codice, tipo, canale, ab_ch, ztr_dis, data, ora, istante, cognome, nome";

// One value of a COPY row in text format.
void Campo(QByteArray &riga, const QString &valore)
{
    // A bare tab would end the value and a bare newline the row. Doubling the backslash also keeps
    // a stored \N as text, since unescaped it would be read as NULL. Going byte by byte is fine
    // for accented letters: no byte of a multibyte UTF-8 character equals an ASCII one.
    const QByteArray v = valore.toUtf8();
    for (char c : v) {
        switch (c) {
        case '\\': riga += "\\\\"; break;
        case '\t': riga += "\\t"; break;
        case '\n': riga += "\\n"; break;
        case '\r': riga += "\\r"; break;
        default: riga += c;
        }
    }
}

// "YYYY-MM-DD HH:MM:SS" from a stored DD-MM-YYYY and HH:MM:SS; empty when
// either is not a valid date or time.
QByteArray Istante(const QString &data, const QString &ora)
{
    const auto numero = [](const QString &t, int da, int n) {
        int v = 0;
        for (int i = da; i < da + n; ++i) {
            if (!t[i].isDigit())
                return -1;
            v = v * 10 + t[i].digitValue();
        }
        return v;
    };
    // Length and separators come first because the digits are then read at fixed positions, which
    // a shorter text would not have.
    if (data.size() != 10 || ora.size() != 8 || data[2] != QLatin1Char('-') || data[5] != QLatin1Char('-')
        || ora[2] != QLatin1Char(':') || ora[5] != QLatin1Char(':'))
        return {};
    const int g = numero(data, 0, 2), m = numero(data, 3, 2), a = numero(data, 6, 4);
    const int h = numero(ora, 0, 2), mi = numero(ora, 3, 2), se = numero(ora, 6, 2);
    if (!QDate::isValid(a, m, g) || !QTime::isValid(h, mi, se))
        return {};
    // The parts are only reordered: 31-01-2024 and 08:05:09 give 2024-01-31 08:05:09.
    return (data.mid(6, 4) + QLatin1Char('-') + data.mid(3, 2) + QLatin1Char('-') + data.left(2) + QLatin1Char(' ')
            + ora).toLatin1();
}

QByteArray RigaCopy(const EventoInoltrato &e)
{
    QByteArray r;
    r.reserve(160);
    const auto campo = [&](const QString &v) {
        Campo(r, v);
        r += '\t';
    };
    campo(e.sito);
    // giorno is cut at fixed places, year first: 20240131 becomes 2024-01-31.
    campo(e.giorno.left(4) + QLatin1Char('-') + e.giorno.mid(4, 2) + QLatin1Char('-') + e.giorno.mid(6, 2));
    r += QByteArray::number(e.progEv) + '\t';
    for (const QString *v : {&e.codice, &e.tipo, &e.canale, &e.abCh, &e.ztrDis, &e.data, &e.ora})
        campo(*v);
    const QByteArray istante = Istante(e.data, e.ora);
    // The NULL mark is appended directly, as Campo would double its backslash. An event dated
    // 31-02-2024 thus keeps its stored data and ora and lacks only istante.
    r += istante.isEmpty() ? QByteArray("\\N\t") : istante + '\t';
    campo(e.cognome);
    Campo(r, e.nome);
    r += '\n';
    return r;
}

QString Testo(const char *c)
{
    return QString::fromUtf8(c).simplified();   // libpq breaks its texts over lines
}

// Runs a statement without results; false with the explained error.
bool Esegui(PGconn *c, const char *sql, QString *errore)
{
    // The error texts belong to the result, so they are copied out before PQclear frees it. errore
    // is left alone on success.
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)),
                                       QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
    PQclear(r);
    return ok;
}

} // namespace

// SQLSTATE is tried along with English phrases because a failed connection or a broken send
// arrives here without a code. The order of the branches matters: a "no pg_hba.conf entry" message
// may also mention SSL, and must be taken as a refused login before the certificate test sees it.
QString SpiegaErrorePostgres(const QString &sistema, const QString &sqlstate)
{
    const QString s = sistema.toLower();
    QString parole;
    if (sqlstate == QLatin1String("42P01"))
        parole = msgFwdMissingTable;
    else if (sqlstate == QLatin1String("42703") || sqlstate == QLatin1String("42804")
             || sqlstate.startsWith(QLatin1String("22")) || sqlstate == QLatin1String("23502"))
        parole = msgFwdWrongTable;
    else if (sqlstate == QLatin1String("42501") || sqlstate == QLatin1String("25006"))
        parole = msgFwdInsertRefused;
    else if (sqlstate.startsWith(QLatin1String("28")) || s.contains(QLatin1String("password authentication failed"))
             || s.contains(QLatin1String("no pg_hba.conf entry")) || s.contains(QLatin1String("no password supplied"))
             || (s.contains(QLatin1String("role")) && s.contains(QLatin1String("does not exist"))))
        parole = msgFwdLoginRefused;
    else if (s.contains(QLatin1String("could not translate host name")))
        parole = msgFwdUnknownHost;
    else if (s.contains(QLatin1String("certificate")) || s.contains(QLatin1String("ssl")))
        parole = msgFwdBadCertificate;
    else if (s.contains(QLatin1String("connection refused")) || s.contains(QLatin1String("timeout expired"))
             || s.contains(QLatin1String("no route to host")) || s.contains(QLatin1String("is the server running")))
        parole = msgFwdNotAnswering;
    else if (s.contains(QLatin1String("server closed the connection")) || s.contains(QLatin1String("terminating connection"))
             || s.contains(QLatin1String("no connection to the server")) || sqlstate.startsWith(QLatin1String("57P"))
             || sqlstate.startsWith(QLatin1String("08")))
        parole = msgFwdConnectionLost;
    if (parole.isEmpty())
        return sistema;
    return sistema.isEmpty() ? parole : parole + QStringLiteral(" (") + sistema + QLatin1Char(')');
}

// The caller owns the returned connection and closes it with PQfinish.
PGconn *ApriPostgres(const ImpostazioniPostgres &imp, QString *errore)
{
    if (imp.connessione.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        *errore = msgFwdPasswordInSettings;
        return nullptr;
    }
    // Defaults first: the settings' own values override them; the password
    // file last, as the settings name none.
    std::vector<QByteArray> chiavi{"connect_timeout", "keepalives_idle", "keepalives_interval",
                                   "keepalives_count", "tcp_user_timeout", "application_name", "dbname"};
    std::vector<QByteArray> valori{"5", "10", "5", "3", "15000", "ztr", imp.connessione.toUtf8()};
    if (!imp.filePassword.isEmpty()) {
        chiavi.push_back("passfile");
        valori.push_back(imp.filePassword.toUtf8());
    }
    // libpq wants two parallel arrays, each ended by a null pointer. They borrow the bytes of
    // chiavi and valori, so both must be complete by now and stay unchanged until the call
    // returns.
    std::vector<const char *> k, v;
    for (size_t i = 0; i < chiavi.size(); ++i) {
        k.push_back(chiavi[i].constData());
        v.push_back(valori[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // The final 1 lets dbname carry a whole connection string, which overrides the entries before
    // it and is overridden by those after it. With connect_timeout=20 in the settings, 20 replaces
    // the 5 above.
    PGconn *c = PQconnectdbParams(k.data(), v.data(), 1);
    if (PQstatus(c) != CONNECTION_OK) {
        *errore = SpiegaErrorePostgres(Testo(PQerrorMessage(c)));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

DestinazionePostgres::DestinazionePostgres(const ImpostazioniPostgres &imp, QObject *parent)
    : Destinazione(parent), imp_(imp)
{
}

DestinazionePostgres::~DestinazionePostgres()
{
    // PQfinish accepts null, so a destination that never connected needs no check.
    PQfinish(conn_);
}

bool DestinazionePostgres::Connessa() const
{
    // PQstatus gives the state libpq last saw and sends nothing. A connection dropped by the
    // server can count as open until the next statement fails.
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool DestinazionePostgres::Connetti(QString *errore)
{
    if (Connessa())
        return true;
    // Frees a broken connection before conn_ is overwritten.
    Perduta();
    conn_ = ApriPostgres(imp_, errore);
    if (!conn_)
        return false;
    emit StatoCambiato();
    return true;
}

void DestinazionePostgres::Perduta()
{
    if (!conn_)
        return;
    PQfinish(conn_);
    conn_ = nullptr;
    // A temporary table ends with its session, so the next connection must create ztr_lotto again.
    // Both fields change before the signal, so a slot that asks Connessa gets the new answer.
    tabellaPronta_ = false;
    emit StatoCambiato();
}

// Runs inside the transaction opened by Scrivi. sqlstate is set only from a server result; a
// broken send leaves it as it was.
bool DestinazionePostgres::Copia(const char *tabella, const QVector<EventoInoltrato> &lotto, QString *errore,
                                 QString *sqlstate)
{
    const QByteArray copia = QByteArray("COPY ") + tabella + " (" + Colonne + ") FROM STDIN";
    PGresult *r = PQexec(conn_, copia.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        *sqlstate = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)), *sqlstate);
        PQclear(r);
        return false;
    }
    PQclear(r);
    QByteArray dati;
    bool inviati = true;
    for (const EventoInoltrato &e : lotto) {
        dati += RigaCopy(e);
        if (dati.size() > 256 * 1024) {
            if (!(inviati = PQputCopyData(conn_, dati.constData(), int(dati.size())) == 1))
                break;
            dati.clear();
        }
    }
    if (!inviati || (!dati.isEmpty() && PQputCopyData(conn_, dati.constData(), int(dati.size())) != 1)
        || PQputCopyEnd(conn_, nullptr) != 1) {
        *errore = SpiegaErrorePostgres(Testo(PQerrorMessage(conn_)));
        return false;
    }
    // A duplicate key shows up only here, after the data has gone. The results are read down to
    // null even after an error, since the command is not finished before that; the first error is
    // the one kept.
    bool ok = true;
    while ((r = PQgetResult(conn_)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && ok) {
            *sqlstate = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)), *sqlstate);
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

bool DestinazionePostgres::Scrivi(const QVector<EventoInoltrato> &lotto, QString *errore)
{
    // Straight into the table: the usual case, at COPY's own pace.
    QString sqlstate;
    if (!Esegui(conn_, "BEGIN", errore))
        return false;
    if (Copia("ztr_eventi", lotto, errore, &sqlstate))
        return Esegui(conn_, "COMMIT", errore);
    // 23505 is a unique violation. COPY is all or nothing, so with 40 of 100 rows present it adds
    // none; the second route loads all 100 into ztr_lotto and inserts the other 60.
    if (sqlstate != QLatin1String("23505") || PQstatus(conn_) != CONNECTION_OK)
        return false;
    // Some rows are there already (a batch sent again after a crash): the
    // batch goes through a table of its own and only the new rows are added.
    PQclear(PQexec(conn_, "ROLLBACK"));
    // Created outside a transaction block, the table survives a later rollback of the batch, which
    // keeps tabellaPronta_ true. LIKE copies no unique index here, so the second COPY cannot meet
    // the same conflict.
    if (!tabellaPronta_
        && !Esegui(conn_,
                   "CREATE TEMP TABLE IF NOT EXISTS ztr_lotto (LIKE ztr_eventi INCLUDING DEFAULTS) "
                   "ON COMMIT DELETE ROWS",
                   errore))
        return false;
    tabellaPronta_ = true;
    const QByteArray inserisci = QByteArray("INSERT INTO ztr_eventi (") + Colonne + ") SELECT " + Colonne
        + " FROM ztr_lotto ON CONFLICT DO NOTHING";
    // COMMIT also empties ztr_lotto for the next batch. errore may still hold the duplicate-key
    // text of the first attempt, so it means something only when false is returned.
    return Esegui(conn_, "BEGIN", errore) && Copia("ztr_lotto", lotto, errore, &sqlstate)
        && Esegui(conn_, inserisci.constData(), errore) && Esegui(conn_, "COMMIT", errore);
}

void DestinazionePostgres::Invia(const QVector<EventoInoltrato> &lotto)
{
    QString errore;
    bool ok = Connetti(&errore) && Scrivi(lotto, &errore);
    // A lost connection is dropped so that the next Invia opens a new one. A live one is rolled
    // back, or the next BEGIN would meet the failed transaction.
    if (!ok && conn_) {
        if (PQstatus(conn_) != CONNECTION_OK)
            Perduta();
        else if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    // The answer comes from the event loop, as the forwarder expects.
    QTimer::singleShot(0, this, [this, ok, errore] {
        if (ok)
            emit Confermato();
        else
            emit Fallito(errore);
    });
}

bool DestinazionePostgres::Prova(QString *errore)
{
    PGconn *c = ApriPostgres(imp_, errore);
    if (!c)
        return false;
    // The table with every column the forwarder writes, and the right to add to it.
    const QByteArray forma = QByteArray("SELECT ") + Colonne + " FROM ztr_eventi LIMIT 0";
    // LIMIT 0 makes the server resolve every column without reading a row, so a missing one fails
    // here with 42703 and is explained as msgFwdWrongTable.
    bool ok = Esegui(c, forma.constData(), errore);
    if (ok) {
        PGresult *r = PQexec(c, "SELECT has_table_privilege('ztr_eventi', 'INSERT')");
        // The row count is checked before the value is read; PostgreSQL writes a boolean as "t" or
        // "f" in text.
        ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        if (!ok)
            *errore = msgFwdInsertRefused;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

std::unique_ptr<Destinazione> CreaDestinazionePostgres(const ImpostazioniPostgres &imp, QObject *parent)
{
    return std::make_unique<DestinazionePostgres>(imp, parent);
}

} // namespace ztr
