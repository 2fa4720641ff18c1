#pragma once
// Throwaway servers for the benchmarks: a PostgreSQL server through
// tools/pg_prova.sh with a database holding the events table, and a
// mosquitto broker through tools/servizi/mosquitto.sh.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace ztr::bench {

inline QString LeggiTesto(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

class PostgresBench {
public:
    // avvia false: no server (a run that only needs the object). base: the
    // folder its data go under (the temporary folder when empty).
    explicit PostgresBench(bool avvia = true, const QString &base = {})
    {
        dir_ = (base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/ztr-bench-pg-")
            + QString::number(getpid());
        if (!avvia)
            return;
        avviato_ = true;
        ok = QProcess::execute(QStringLiteral("bash"), {QStringLiteral(ZTR_SOURCE_DIR "/tools/pg_prova.sh"),
                                                        QStringLiteral("avvia"), dir_}) == 0;
        porta = LeggiTesto(dir_ + QStringLiteral("/porta"));
        password = LeggiTesto(dir_ + QStringLiteral("/password"));
    }
    ~PostgresBench()
    {
        if (avviato_)
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(ZTR_SOURCE_DIR "/tools/pg_prova.sh"),
                                                   QStringLiteral("ferma"), dir_});
    }
    // psql as superuser; true when it succeeded.
    bool Psql(const QString &db, const QStringList &argomenti, QString *uscita = nullptr) const
    {
        QProcess p;
        p.start(QStringLiteral("psql"), QStringList{QStringLiteral("-h"), dir_, QStringLiteral("-p"), porta,
                                                    QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                                                    db, QStringLiteral("-qtA"), QStringLiteral("-v"),
                                                    QStringLiteral("ON_ERROR_STOP=1")} + argomenti);
        p.waitForFinished(600000);
        if (uscita)
            *uscita = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode() == 0;
    }
    // A fresh database with the events table, writable by ztr_sito.
    bool Database(const QString &db) const
    {
        return Psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS ") + db,
                                                 QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + db})
            && Psql(db, {QStringLiteral("-f"), QStringLiteral(ZTR_SOURCE_DIR "/install/ztr-centrale.sql"),
                         QStringLiteral("-c"), QStringLiteral("GRANT SELECT, INSERT ON ztr_eventi TO ztr_sito")});
    }
    QString Connessione(const QString &db) const
    {
        return QStringLiteral("host=127.0.0.1 port=") + porta + QStringLiteral(" user=ztr_sito dbname=") + db;
    }
    // A .pgpass file (mode 0600) with the role's password.
    bool FilePassword(const QString &percorso) const
    {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return f.write(("*:*:*:*:" + password + "\n").toUtf8()) > 0;
    }
    bool ok = false;
    QString porta, password;

private:
    QString dir_;
    bool avviato_ = false;
};

} // namespace ztr::bench
