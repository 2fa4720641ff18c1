/*
 * Gives a test its own database on a PostgreSQL server that is already running, driving it through
 * the psql client. The folder named by ZTR_PG_PROVA supplies the port, password and user as small
 * text files. Disponibile is asked first; the constructor then recreates the database, Psql
 * inspects it as superuser, and Impostazioni provides a login as ztr_sito. A failing psql marks
 * the test as failed without stopping it.
 */
#include "server_pg.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace ztr::test {

namespace {
QString Leggi(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}
} // namespace

bool ServerPg::Disponibile(QString *perche)
{
    const QString dir = qEnvironmentVariable("ZTR_PG_PROVA");
    if (dir.isEmpty()) {
        *perche = "no PostgreSQL test server: run the tests through tools/test.sh, which starts one";
        return false;
    }
    if (!QFile::exists(dir + "/porta")) {
        // The test command promised a server: its absence is a failure, not a skip.
        ADD_FAILURE() << "ZTR_PG_PROVA names " << dir.toStdString() << " but no server is there";
        *perche = "server missing";
        return false;
    }
    return true;
}

// PostgreSQL folds unquoted names to lower case in SQL but takes the -d argument literally, so
// lowering the name keeps both in agreement. dir_ must be declared before porta_, which is read
// from it.
ServerPg::ServerPg(const QString &database, bool conTabella)
    : dir_(qEnvironmentVariable("ZTR_PG_PROVA")), porta_(Leggi(dir_ + "/porta")), database_(database.toLower())
{
    QProcess p;
    // DROP and CREATE go in separate -c options because neither may run inside a transaction
    // block, which one string holding both would form. FORCE ends connections left by an earlier
    // test.
    p.start("psql", {"-h", dir_, "-p", porta_, "-U", "postgres", "-d", "postgres", "-qtA", "-v", "ON_ERROR_STOP=1",
                     "-c", "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)", "-c",
                     "CREATE DATABASE " + database_});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (!conTabella)
        return;
    QProcess s;
    s.start("psql", {"-h", dir_, "-p", porta_, "-U", "postgres", "-d", database_, "-qtA", "-v", "ON_ERROR_STOP=1",
                     "-f", ZTR_SOURCE_DIR "/install/ztr-centrale.sql", "-c",
                     "GRANT SELECT, INSERT ON ztr_eventi TO ztr_sito"});
    s.waitForFinished(30000);
    EXPECT_EQ(s.exitCode(), 0) << s.readAllStandardError().toStdString();
}

QStringList ServerPg::Psql(const QString &sql) const
{
    QProcess p;
    p.start("psql", {"-h", dir_, "-p", porta_, "-U", "postgres", "-d", database_, "-qtA", "-c", sql});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Empty lines are dropped, so a row whose single column is empty or null does not appear.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QString ServerPg::Connessione(const QString &altro) const
{
    return "host=127.0.0.1 port=" + porta_ + " user=ztr_sito dbname=" + database_ + (altro.isEmpty() ? "" : " " + altro);
}

ImpostazioniPostgres ServerPg::Impostazioni(const QString &cartella, bool giusta, const QString &file) const
{
    ImpostazioniPostgres imp;
    imp.attiva = true;
    imp.connessione = Connessione();
    imp.filePassword = cartella + "/Archivi/" + file;
    QFile f(imp.filePassword);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // libpq ignores a password file that group or others can read, so the mode is narrowed before
    // the password is written. The file is flushed and closed when f goes out of scope.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(("*:*:*:*:" + (giusta ? Leggi(dir_ + "/password") : QString("sbagliata")) + "\n").toUtf8());
    return imp;
}

bool ServerPg::Comando(const QString &azione) const
{
    return QProcess::execute("bash", {ZTR_SOURCE_DIR "/tools/pg_prova.sh", azione, dir_}) == 0;
}

QString ServerPg::UtenteServer() const
{
    return Leggi(dir_ + "/utente");
}

} // namespace ztr::test
