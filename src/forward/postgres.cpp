#include "forward/postgres.h"

#include "lang/messaggi.h"

#include <QDateTime>
#include <QTimer>

#include <libpq-fe.h>

#include <vector>

namespace ztr {

namespace {

constexpr char Colonne[] =
    "sito, giorno, prog_ev, codice, tipo, canale, ab_ch, ztr_dis, data, ora, istante, cognome, nome";

// One value of a COPY row in text format.
void Campo(QByteArray &riga, const QString &valore)
{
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

QByteArray RigaCopy(const EventoInoltrato &e)
{
    QByteArray r;
    r.reserve(160);
    const auto campo = [&](const QString &v) {
        Campo(r, v);
        r += '\t';
    };
    campo(e.sito);
    campo(e.giorno.left(4) + QLatin1Char('-') + e.giorno.mid(4, 2) + QLatin1Char('-') + e.giorno.mid(6, 2));
    r += QByteArray::number(e.progEv) + '\t';
    for (const QString *v : {&e.codice, &e.tipo, &e.canale, &e.abCh, &e.ztrDis, &e.data, &e.ora})
        campo(*v);
    const QDateTime t = QDateTime::fromString(e.data + QLatin1Char(' ') + e.ora, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    if (t.isValid())
        r += t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + '\t';
    else
        r += "\\N\t";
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
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)),
                                       QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
    PQclear(r);
    return ok;
}

} // namespace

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
    std::vector<const char *> k, v;
    for (size_t i = 0; i < chiavi.size(); ++i) {
        k.push_back(chiavi[i].constData());
        v.push_back(valori[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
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
    PQfinish(conn_);
}

bool DestinazionePostgres::Connessa() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool DestinazionePostgres::Connetti(QString *errore)
{
    if (Connessa())
        return true;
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
    tabellaPronta_ = false;
    emit StatoCambiato();
}

bool DestinazionePostgres::Scrivi(const QVector<EventoInoltrato> &lotto, QString *errore)
{
    // The batch table lives as long as the connection and is emptied by every commit.
    if (!tabellaPronta_
        && !Esegui(conn_,
                   "CREATE TEMP TABLE IF NOT EXISTS ztr_lotto (LIKE ztr_eventi INCLUDING DEFAULTS) "
                   "ON COMMIT DELETE ROWS",
                   errore))
        return false;
    tabellaPronta_ = true;
    if (!Esegui(conn_, "BEGIN", errore))
        return false;
    const QByteArray copia = QByteArray("COPY ztr_lotto (") + Colonne + ") FROM STDIN";
    PGresult *r = PQexec(conn_, copia.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)),
                                       QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
        PQclear(r);
        return false;
    }
    PQclear(r);
    QByteArray dati;
    for (const EventoInoltrato &e : lotto) {
        dati += RigaCopy(e);
        if (dati.size() > 256 * 1024) {
            if (PQputCopyData(conn_, dati.constData(), int(dati.size())) != 1)
                break;
            dati.clear();
        }
    }
    if ((!dati.isEmpty() && PQputCopyData(conn_, dati.constData(), int(dati.size())) != 1)
        || PQputCopyEnd(conn_, nullptr) != 1) {
        *errore = SpiegaErrorePostgres(Testo(PQerrorMessage(conn_)));
        return false;
    }
    bool ok = true;
    while ((r = PQgetResult(conn_)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && ok) {
            *errore = SpiegaErrorePostgres(Testo(PQresultErrorMessage(r)),
                                           QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
            ok = false;
        }
        PQclear(r);
    }
    const QByteArray inserisci = QByteArray("INSERT INTO ztr_eventi (") + Colonne + ") SELECT " + Colonne
        + " FROM ztr_lotto ON CONFLICT DO NOTHING";
    return ok && Esegui(conn_, inserisci.constData(), errore) && Esegui(conn_, "COMMIT", errore);
}

void DestinazionePostgres::Invia(const QVector<EventoInoltrato> &lotto)
{
    QString errore;
    bool ok = Connetti(&errore) && Scrivi(lotto, &errore);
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
    bool ok = Esegui(c, forma.constData(), errore);
    if (ok) {
        PGresult *r = PQexec(c, "SELECT has_table_privilege('ztr_eventi', 'INSERT')");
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
