#include "archive/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace ztr {

namespace {
std::function<bool(const QString &)> &primaDelRinomina()
{
    static std::function<bool(const QString &)> f;
    return f;
}

bool SincronizzaCartella(const QString &cartella)
{
    const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes the content produced by scrivi() to a temporary file beside the
// target, flushes it and renames it over the target.
bool Sostituisci(const QString &destinazione, const std::function<bool(QFile &)> &scrivi)
{
    const QFileInfo info(destinazione);
    const QString temporaneo = info.absolutePath() + QLatin1Char('/') + QLatin1Char('.')
        + info.fileName() + QStringLiteral(".nuovo");
    QFile f(temporaneo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = scrivi(f) && f.flush() && ::fsync(f.handle()) == 0;
    if (ok && info.exists())
        f.setPermissions(QFile::permissions(destinazione));
    f.close();
    if (ok && primaDelRinomina())
        ok = primaDelRinomina()(temporaneo);
    if (!ok) {
        QFile::remove(temporaneo);
        return false;
    }
    if (::rename(QFile::encodeName(temporaneo).constData(),
                 QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temporaneo);
        return false;
    }
    SincronizzaCartella(info.absolutePath());
    return true;
}
} // namespace

bool EsisteFile(const QString &percorso)
{
    const QFileInfo i(percorso);
    return i.exists() && i.isFile();
}

bool EsisteCartella(const QString &percorso)
{
    return QFileInfo(percorso).isDir();
}

bool CreaCartella(const QString &percorso)
{
    return QDir().mkpath(percorso);
}

// The files an archive may have beside it: its write-ahead log, the log's
// index, the rollback journal.
constexpr const char *Compagni[] = {"-wal", "-shm", "-journal"};

bool EliminaFile(const QString &percorso)
{
    if (!QFile::remove(percorso))
        return false;
    // Left beside another file of the same name they would be applied to it.
    for (const char *coda : Compagni)
        QFile::remove(percorso + QLatin1String(coda));
    return true;
}

bool HaRegistro(const QString &percorso)
{
    for (const char *coda : {"-wal", "-journal"}) {
        const QFileInfo i(percorso + QLatin1String(coda));
        if (i.exists() && i.size() > 0)
            return true;
    }
    return false;
}

bool CopiaFile(const QString &sorgente, const QString &destinazione)
{
    if (HaRegistro(sorgente))
        return false;
    if (QFileInfo::exists(destinazione)) {
        if (HaRegistro(destinazione))
            return false;
    } else {
        // Logs of a file that is gone belong to nothing and must not reach the copy.
        for (const char *coda : Compagni)
            QFile::remove(destinazione + QLatin1String(coda));
    }
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return Sostituisci(destinazione, [&](QFile &out) {
        char blocco[65536];
        for (;;) {
            const qint64 n = in.read(blocco, sizeof blocco);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (out.write(blocco, n) != n)
                return false;
        }
    });
}

bool ScriviFileAtomico(const QString &destinazione, const QByteArray &contenuto)
{
    return Sostituisci(destinazione, [&](QFile &out) {
        return out.write(contenuto) == contenuto.size();
    });
}

void test::ImpostaPrimaDelRinomina(std::function<bool(const QString &)> f)
{
    primaDelRinomina() = std::move(f);
}

} // namespace ztr
