/*
 * Reads events from the central PostgreSQL table and hands them one by one to the caller. Dove
 * turns the filters into one condition with bound values, which serves both the optional count and
 * the reading, so the two select by the same rules. LeggiCentrale opens the connection, runs the
 * count to its end, then sends the query and passes each row to riga until the rows end, riga
 * refuses or the server reports an error.
 */
#include "forward/centrale.h"

#include "forward/postgres.h"
#include "util/aiuti.h"

#include <libpq-fe.h>

#include <vector>

namespace ztr {

namespace {

// The filters as a WHERE clause with $n marks and their values; every value
// is bound, never written into the statement.
struct CondizioneCentrale {
    QString testo;
    QStringList valori;
    // Stores the value and returns its mark, so the third value gives $3. Mark and value are made
    // together, so they match in whatever order the calls in an expression run.
    QString Segno(const QString &valore)
    {
        valori << valore;
        return QLatin1Char('$') + QString::number(valori.size());
    }
};

// 05/03/2024 becomes 20240305 in DataOrdinabile and 2024-03-05 here.
QString Giorno(const QString &conBarre)   // DD/MM/YYYY -> YYYY-MM-DD
{
    const QString o = DataOrdinabile(conBarre);
    return o.left(4) + QLatin1Char('-') + o.mid(4, 2) + QLatin1Char('-') + o.mid(6, 2);
}

CondizioneCentrale Dove(const FiltriRicerca &f, const QStringList &siti)
{
    CondizioneCentrale c;
    // The end is the day after dataFine, excluded, so events late on the last day are still found.
    // The hours are a separate condition that holds for every day: from 8 to 12 over three days
    // means three mornings.
    c.testo = QStringLiteral("istante >= ") + c.Segno(Giorno(f.dataOrig)) + QStringLiteral("::date AND istante < ")
        + c.Segno(Giorno(f.dataFine)) + QStringLiteral("::date + 1 AND ora >= ") + c.Segno(f.oraIn)
        + QStringLiteral(" AND ora <= ") + c.Segno(f.oraFine);
    if (f.perCodice)
        c.testo += QStringLiteral(" AND codice = ") + c.Segno(TogliZeriIniziali(f.codice));
    // 1 takes events with neither column marked X, 2 those with at least one; other values add no
    // condition.
    if (f.tipoEvento == 1)
        c.testo += QStringLiteral(" AND ab_ch <> 'X' AND ztr_dis <> 'X'");
    else if (f.tipoEvento == 2)
        c.testo += QStringLiteral(" AND (ab_ch = 'X' OR ztr_dis = 'X')");
    QStringList canali, tipi;
    // Positions 0 to 3 stand for channels A to D.
    for (int i = 0; i < 4; ++i)
        if (f.canali[i])
            canali << c.Segno(QString(QLatin1Char(char('A' + i))));
    if (f.tx)
        tipi << c.Segno(QStringLiteral("TX"));
    if (f.dks)
        tipi << c.Segno(QStringLiteral("DKS"));
    // With no channel or no type chosen, IN (NULL) matches no row, while an empty IN () would be a
    // syntax error.
    c.testo += QStringLiteral(" AND canale IN (") + (canali.isEmpty() ? QStringLiteral("NULL") : canali.join(QLatin1Char(',')))
        + QStringLiteral(") AND tipo IN (") + (tipi.isEmpty() ? QStringLiteral("NULL") : tipi.join(QLatin1Char(',')))
        + QLatin1Char(')');
    // Here an empty list means all sites, the opposite of channels and types.
    if (!siti.isEmpty()) {
        QStringList s;
        for (const QString &sito : siti)
            s << c.Segno(sito);
        c.testo += QStringLiteral(" AND sito IN (") + s.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return c;
}

// Sends the statement with its bound values; false with the explained error.
bool Manda(PGconn *conn, const QString &sql, const QStringList &valori, QString *errore)
{
    // v owns the UTF-8 bytes and p only points into them, so v must live until the call has
    // returned.
    std::vector<QByteArray> v;
    std::vector<const char *> p;
    for (const QString &s : valori)
        v.push_back(s.toUtf8());
    for (const QByteArray &b : v)
        p.push_back(b.constData());
    // Success means only that the statement was sent; errors found by the server arrive later with
    // PQgetResult.
    if (PQsendQueryParams(conn, sql.toUtf8().constData(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0) != 1) {
        *errore = SpiegaErrorePostgres(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return false;
    }
    return true;
}

QString Errore(PGresult *r)
{
    return SpiegaErrorePostgres(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(),
                                QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
}

bool Conta(PGconn *conn, const CondizioneCentrale &c, qint64 *totale, QString *errore)
{
    if (!Manda(conn, QStringLiteral("SELECT count(*) FROM ztr_eventi WHERE ") + c.testo, c.valori, errore))
        return false;
    bool ok = false;
    // Read until null even after the count has arrived: libpq accepts no new statement on the
    // connection before that.
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            *totale = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            ok = true;
        } else {
            *errore = Errore(r);
        }
        PQclear(r);
    }
    return ok;
}

} // namespace

bool LeggiCentrale(const ImpostazioniPostgres &imp, const FiltriRicerca &f, const QStringList &siti,
                   const RigaCentrale &riga, qint64 *totale, QString *errore)
{
    PGconn *conn = ApriPostgres(imp, errore);
    if (!conn)
        return false;
    const CondizioneCentrale c = Dove(f, siti);
    // A null totale skips the count; otherwise it is filled before riga gets its first row.
    bool ok = !totale || Conta(conn, c, totale, errore);
    ok = ok && Manda(conn,
                     QStringLiteral("SELECT sito, prog_ev, codice, data, ora, tipo, canale, ab_ch, ztr_dis, "
                                    "to_char(istante, 'YYYYMMDD'), cognome, nome FROM ztr_eventi WHERE ")
                         + c.testo + QStringLiteral(" ORDER BY istante, sito, giorno, prog_ev"),
                     c.valori, errore);
    // One row at a time: a report of millions of events is never held whole.
    if (ok)
        PQsetSingleRowMode(conn);
    // Turns false when riga asks to stop; the results still coming are then read and dropped.
    bool avanti = ok;
    // After an error ok is false, so the loop ends without asking for more.
    while (PGresult *r = ok ? PQgetResult(conn) : nullptr) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE && avanti) {
            // The numbers follow the SELECT list, so a change of its columns must be made here
            // too. A NULL column arrives as an empty string.
            const auto v = [&](int i) { return QString::fromUtf8(PQgetvalue(r, 0, i)); };
            RigaEvento e;
            e.ProgEv = v(1);
            e.Codice = v(2);
            e.Data = v(3);
            e.Ora = v(4);
            e.Tipo = v(5);
            e.Canale = v(6);
            e.AbCh = v(7);
            e.ZtrDis = v(8);
            e.DataOrd = v(9);
            e.Cognome = v(10);
            e.Nome = v(11);
            // The cancelled query ends with a server error, which the test on avanti below
            // ignores, so stopping on request still returns true.
            if (!riga(v(0), e)) {
                avanti = false;
                PQrequestCancel(conn);
            }
        } else if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK && avanti) {
            *errore = Errore(r);
            ok = false;
        }
        PQclear(r);
    }
    PQfinish(conn);
    return ok;
}

} // namespace ztr
