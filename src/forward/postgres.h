#pragma once
// The central PostgreSQL database as a destination, through libpq: a batch
// goes in by COPY, in one transaction. A batch that meets rows already there
// (sent again after a crash) is copied into a temporary table instead and
// added by one INSERT ... ON CONFLICT DO NOTHING, so a replay adds nothing.
// The table is "ztr_eventi" of install/ztr-centrale.sql.
#include "forward/destinazione.h"

#include <QStringList>

struct pg_conn;

namespace ztr {

class DestinazionePostgres : public Destinazione {
    Q_OBJECT
public:
    explicit DestinazionePostgres(const ImpostazioniPostgres &imp, QObject *parent = nullptr);
    ~DestinazionePostgres() override;
    QString Nome() const override { return QStringLiteral("postgresql"); }
    void Invia(const QVector<EventoInoltrato> &lotto) override;
    bool Connessa() const override;
    bool Prova(QString *errore) override;

private:
    bool Connetti(QString *errore);
    bool Scrivi(const QVector<EventoInoltrato> &lotto, QString *errore);
    bool Copia(const char *tabella, const QVector<EventoInoltrato> &lotto, QString *errore, QString *sqlstate);
    void Perduta();
    ImpostazioniPostgres imp_;
    pg_conn *conn_ = nullptr;
    bool tabellaPronta_ = false;
};

// Opens a connection with the settings (the libpq defaults the program
// adds: a connect timeout, keepalives, its application name, the password
// file); nullptr and the plain-words error when it fails.
pg_conn *ApriPostgres(const ImpostazioniPostgres &imp, QString *errore);
// The plain-words text of a failure, followed by the server's or libpq's own.
QString SpiegaErrorePostgres(const QString &sistema, const QString &sqlstate = {});

} // namespace ztr
