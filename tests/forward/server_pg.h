#pragma once
// The test command's PostgreSQL server (tools/pg_prova.sh, named by the
// ZTR_PG_PROVA folder): databases for a test, psql as its superuser, the
// password file of the sites' role, stopping and starting it.
#include "forward/destinazione.h"

#include <QString>
#include <QStringList>

namespace ztr::test {

class ServerPg {
public:
    // False (and the reason) when the tests run outside the test command.
    static bool Disponibile(QString *perche);
    // A fresh database with the events table, for the role ztr_sito.
    explicit ServerPg(const QString &database, bool conTabella = true);
    // psql as superuser on the test's database: the rows, '|'-separated.
    QStringList Psql(const QString &sql) const;
    qint64 Conta() const { return Psql("SELECT count(*) FROM ztr_eventi").value(0).toLongLong(); }
    // Settings reaching the database as ztr_sito; the password file written
    // beside (mode 0600) with the right password or another.
    ImpostazioniPostgres Impostazioni(const QString &cartella, bool passwordGiusta = true,
                                      const QString &file = "ztr.pgpass") const;
    QString Connessione(const QString &altro = {}) const;
    bool Comando(const QString &azione) const;   // uccidi, riavvia
    QString Cartella() const { return dir_; }
    QString UtenteServer() const;

private:
    QString dir_, porta_, database_;
};

#define ZTR_SERVER_PG()                                                   \
    do {                                                                  \
        QString perche;                                                   \
        if (!ztr::test::ServerPg::Disponibile(&perche))                   \
            GTEST_SKIP() << perche.toStdString();                         \
    } while (0)

} // namespace ztr::test
