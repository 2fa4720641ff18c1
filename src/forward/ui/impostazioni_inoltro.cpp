/*
 * Keeps the forwarder's settings between runs and turns them into the list of destinations to
 * start. Reading takes each line as text and lets only usable values replace the defaults of the
 * structures. Writing puts new passwords in their own files first and the settings lines after
 * them, so a password that can't be stored leaves those lines as they were. The structures carry
 * only the path of a password file, and only when that file exists.
 */
#include "forward/ui/impostazioni_inoltro.h"

#include "archive/file.h"
#include "archive/impostazioni.h"
#include "archive/nomi.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ztr {

namespace {
QString Valore(const Contesto &ctx, const char *chiave)
{
    return LeggiImpostazioneDi(FileImpostazioni(ctx), QString::fromLatin1(chiave));
}

// A .pgpass line: every host, port, database and user; ":" and "\" escaped.
QByteArray RigaPgpass(const QString &password)
{
    // Backslashes are doubled before colons are escaped. In the other order the backslash added
    // for a colon would be doubled too. For example a:b\c becomes a\:b\\c.
    QString p = password;
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(':'), QLatin1String("\\:"));
    return "*:*:*:*:" + p.toUtf8() + '\n';
}
} // namespace

QString FilePasswordPg(const Contesto &ctx)
{
    return ctx.Percorso(nomi::PasswordPg());
}

QString FilePasswordMqtt(const Contesto &ctx)
{
    return ctx.Percorso(nomi::PasswordMqtt());
}

ImpostazioniInoltro LeggiImpostazioniInoltro(const Contesto &ctx)
{
    ImpostazioniInoltro i;
    i.sito = Valore(ctx, "INOLTRO_SITO");
    // Only the exact text "1" switches a destination on; a line with anything else counts as off.
    i.pg.attiva = Valore(ctx, "INOLTRO_PG") == QLatin1String("1");
    i.pg.connessione = Valore(ctx, "INOLTRO_PGCONN");
    if (EsisteFile(FilePasswordPg(ctx)))
        i.pg.filePassword = FilePasswordPg(ctx);
    i.mqtt.attiva = Valore(ctx, "INOLTRO_MQTT") == QLatin1String("1");
    if (const QString h = Valore(ctx, "INOLTRO_MQTTHOST"); !h.isEmpty())
        i.mqtt.host = h;
    // toInt gives 0 for text that is not a number, so a missing port, "abc" and 70000 all keep the
    // default port.
    if (const int porta = Valore(ctx, "INOLTRO_MQTTPORTA").toInt(); porta > 0 && porta < 65536)
        i.mqtt.porta = porta;
    i.mqtt.utente = Valore(ctx, "INOLTRO_MQTTUTENTE");
    if (EsisteFile(FilePasswordMqtt(ctx)))
        i.mqtt.filePassword = FilePasswordMqtt(ctx);
    i.mqtt.fileCa = Valore(ctx, "INOLTRO_MQTTCA");
    if (const QString p = Valore(ctx, "INOLTRO_MQTTPREFISSO"); !p.isEmpty())
        i.mqtt.prefisso = p;
    i.mqtt.discovery = Valore(ctx, "INOLTRO_MQTTDISCOVERY") == QLatin1String("1");
    return i;
}

// The old file stays whole until the new bytes are on disk under a temporary name beside it; the
// rename then swaps them in one step. On failure the temporary file is removed and errore gets the
// path and the reason.
bool ScriviFileRiservato(const QString &percorso, const QByteArray &contenuto, QString *errore)
{
    const QByteArray temp = QFile::encodeName(percorso + QStringLiteral(".nuovo"));
    ::unlink(temp.constData());
    // The error of the step that failed, whichever it was.
    int e = 0;
    // O_EXCL insists on making the file here, because the mode 0600 counts only at creation. That
    // is why a leftover of an interrupted run is unlinked first.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        e = errno;
    } else {
        // A short write fails without setting errno. Clearing it first lets that case be told
        // apart and reported as EIO.
        errno = 0;
        if (::write(fd, contenuto.constData(), size_t(contenuto.size())) != contenuto.size())
            e = errno ? errno : EIO;
        else if (::fsync(fd) != 0)
            e = errno;
        ::close(fd);
    }
    if (e == 0 && ::rename(temp.constData(), QFile::encodeName(percorso).constData()) != 0)
        e = errno;
    if (e != 0) {
        *errore = percorso + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool ScriviImpostazioniInoltro(const Contesto &ctx, const ImpostazioniInoltro &i, const QString &passwordPg,
                               const QString &passwordMqtt, QString *errore)
{
    // An empty password means "keep the stored one", so the file is not touched.
    if (!passwordPg.isEmpty() && !ScriviFileRiservato(FilePasswordPg(ctx), RigaPgpass(passwordPg), errore))
        return false;
    if (!passwordMqtt.isEmpty() && !ScriviFileRiservato(FilePasswordMqtt(ctx), passwordMqtt.toUtf8() + '\n', errore))
        return false;
    const auto uno = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const std::pair<const char *, QString> righe[] = {
        {"INOLTRO_SITO", i.sito},
        {"INOLTRO_PG", uno(i.pg.attiva)},
        {"INOLTRO_PGCONN", i.pg.connessione},
        {"INOLTRO_MQTT", uno(i.mqtt.attiva)},
        {"INOLTRO_MQTTHOST", i.mqtt.host},
        {"INOLTRO_MQTTPORTA", QString::number(i.mqtt.porta)},
        {"INOLTRO_MQTTUTENTE", i.mqtt.utente},
        {"INOLTRO_MQTTCA", i.mqtt.fileCa},
        {"INOLTRO_MQTTPREFISSO", i.mqtt.prefisso},
        {"INOLTRO_MQTTDISCOVERY", uno(i.mqtt.discovery)},
    };
    // Stops at the first line that can't be written; the lines before it are already stored.
    for (const auto &[chiave, valore] : righe)
        if (!ScriviImpostazioneIn(FileImpostazioni(ctx), QString::fromLatin1(chiave),
                                  QString::fromLatin1(chiave) + QLatin1Char('=') + valore, errore))
            return false;
    return true;
}

QVector<std::pair<QString, CreaDestinazione>> DestinazioniAttive(const ImpostazioniInoltro &imp)
{
    QVector<std::pair<QString, CreaDestinazione>> d;
    // The lambdas hold copies of the settings, so they can be called after imp is gone.
    if (imp.pg.attiva)
        d.push_back({QStringLiteral("postgresql"), [pg = imp.pg] { return CreaDestinazionePostgres(pg); }});
    if (imp.mqtt.attiva)
        d.push_back({QStringLiteral("mqtt"), [m = imp.mqtt, s = imp.sito] { return CreaDestinazioneMqtt(m, s); }});
    return d;
}

} // namespace ztr
