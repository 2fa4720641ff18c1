#include "archive/file.h"
#include "lang/messaggi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ztr {

namespace {
std::function<bool(const QString &)> &primaDelRinomina()
{
    static std::function<bool(const QString &)> f;
    return f;
}

// Set by a test while other threads may be asking: the flag keeps the
// question free when no failure is set.
struct GuastoImpostato {
    std::mutex mutex;
    std::function<QString(test::Operazione, const QString &)> f;
    std::atomic<bool> presente{false};
};

GuastoImpostato &guasto()
{
    static GuastoImpostato g;
    return g;
}

void Errore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}

QString ErroreSistema()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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
bool Sostituisci(const QString &destinazione, const std::function<bool(QFile &)> &scrivi,
                 QString *errore)
{
    FileSostitutivo nuovo(destinazione);
    if (!nuovo.Crea(errore))
        return false;
    // Unbuffered: each write reaches the system, and so does its failure.
    QFile f(nuovo.Temporaneo());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        Errore(errore, destinazione + QStringLiteral(": ") + f.errorString());
        return false;
    }
    errno = 0;
    if (!scrivi(f)) {
        Errore(errore, destinazione + QStringLiteral(": ")
                   + (f.error() != QFileDevice::NoError ? f.errorString() : ErroreSistema()));
        return false;
    }
    f.close();
    return nuovo.Conferma(errore);
}
// An archive file read byte for byte through a connection's own file handle,
// under a shared lock so that no writer changes it meanwhile. Opening and
// closing it by other means would drop every lock this process holds on it
// (POSIX advisory locks belong to the process and the file, not to the
// descriptor); SQLite's own handles keep them.
class LetturaArchivio {
public:
    ~LetturaArchivio()
    {
        if (bloccato_)
            f_->pMethods->xUnlock(f_, SQLITE_LOCK_NONE);
        sqlite3_close_v2(db_);
    }
    bool Apri(const QString &percorso)
    {
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db_, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK
            || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &f_) != SQLITE_OK || !f_
            || !f_->pMethods) {
            errore = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : TestoCaricato(msgOpenFailed);
            return false;
        }
        int rc;
        for (int i = 0; (rc = f_->pMethods->xLock(f_, SQLITE_LOCK_SHARED)) == SQLITE_BUSY && i < 100; ++i)
            sqlite3_sleep(50);
        if (rc != SQLITE_OK || f_->pMethods->xFileSize(f_, &dimensione_) != SQLITE_OK) {
            errore = QString::fromUtf8(sqlite3_errstr(rc == SQLITE_OK ? SQLITE_IOERR : rc));
            return false;
        }
        bloccato_ = true;
        return true;
    }
    // Up to n bytes; 0 at the end, -1 on a failure.
    qint64 Leggi(char *dati, qint64 n)
    {
        n = std::min(n, dimensione_ - posizione_);
        if (n <= 0)
            return 0;
        const int rc = f_->pMethods->xRead(f_, dati, int(n), posizione_);
        if (rc != SQLITE_OK) {
            errore = QString::fromUtf8(sqlite3_errstr(rc));
            return -1;
        }
        posizione_ += n;
        return n;
    }
    QString errore;

private:
    sqlite3 *db_ = nullptr;
    sqlite3_file *f_ = nullptr;
    sqlite3_int64 dimensione_ = 0, posizione_ = 0;
    bool bloccato_ = false;
};

} // namespace

bool EsisteFile(const QString &percorso)
{
    // One call: a search asks it of every day archive.
    struct stat st {};
    return !percorso.isEmpty() && ::stat(QFile::encodeName(percorso).constData(), &st) == 0 && S_ISREG(st.st_mode);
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

bool CopiaFile(const QString &sorgente, const QString &destinazione, QString *errore)
{
    if (const QString e = test::Guasto(test::Operazione::Crea, destinazione); !e.isEmpty()) {
        Errore(errore, destinazione + QStringLiteral(": ") + e);
        return false;
    }
    if (HaRegistro(sorgente)) {
        Errore(errore, sorgente + QStringLiteral(": the archive's log is not in its file yet"));
        return false;
    }
    if (QFileInfo::exists(destinazione)) {
        if (HaRegistro(destinazione)) {
            Errore(errore, destinazione + QStringLiteral(": the archive's log is not in its file yet"));
            return false;
        }
    } else {
        // Logs of a file that is gone belong to nothing and must not reach the copy.
        for (const char *coda : Compagni)
            QFile::remove(destinazione + QLatin1String(coda));
    }
    LetturaArchivio in;
    if (!in.Apri(sorgente)) {
        Errore(errore, sorgente + QStringLiteral(": ") + in.errore);
        return false;
    }
    const bool ok = Sostituisci(destinazione, [&](QFile &out) {
        char blocco[65536];
        for (;;) {
            const qint64 n = in.Leggi(blocco, sizeof blocco);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!ScriviTutto(out, blocco, n))
                return false;
        }
    }, errore);
    if (!ok && !in.errore.isEmpty())
        Errore(errore, sorgente + QStringLiteral(": ") + in.errore);
    return ok;
}

bool ScriviFileAtomico(const QString &destinazione, const QByteArray &contenuto, QString *errore)
{
    return Sostituisci(destinazione, [&](QFile &out) {
        return ScriviTutto(out, contenuto.constData(), contenuto.size());
    }, errore);
}

bool ScriviTutto(QFileDevice &f, const char *dati, qint64 n, QString *errore)
{
    while (n > 0) {
        errno = 0;
        const qint64 fatti = f.write(dati, n);
        if (fatti <= 0) {
            Errore(errore, f.error() != QFileDevice::NoError ? f.errorString()
                           : errno                          ? ErroreSistema()
                                                            : TestoCaricato(msgWriteFailed));
            return false;
        }
        dati += fatti;
        n -= fatti;
    }
    return true;
}

bool AccodaFile(const QString &percorso, const QByteArray &contenuto, QString *errore)
{
    if (const QString e = test::Guasto(test::Operazione::Accoda, percorso); !e.isEmpty()) {
        Errore(errore, percorso + QStringLiteral(": ") + e);
        return false;
    }
    QFile f(percorso);
    const bool nuovo = !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Errore(errore, percorso + QStringLiteral(": ") + f.errorString());
        return false;
    }
    if (nuovo)
        f.setPermissions(f.permissions() & ~QFile::WriteOther);
    if (f.write(contenuto) != contenuto.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        Errore(errore, percorso + QStringLiteral(": ")
                   + (f.error() != QFileDevice::NoError ? f.errorString() : ErroreSistema()));
        return false;
    }
    return true;
}

bool RinominaFile(const QString &da, const QString &a, QString *errore)
{
    if (QFileInfo::exists(a)) {
        Errore(errore, a + QStringLiteral(": file exists"));
        return false;
    }
    // An archive's logs go first: a crash half-way leaves them beside the
    // new name, never beside a fresh file made under the old one.
    for (const char *coda : {"-wal", "-journal"}) {
        const QString log = da + QLatin1String(coda);
        if (QFileInfo::exists(log) && !QFileInfo::exists(a + QLatin1String(coda))
            && ::rename(QFile::encodeName(log).constData(),
                        QFile::encodeName(a + QLatin1String(coda)).constData()) != 0) {
            Errore(errore, log + QStringLiteral(": ") + ErroreSistema());
            return false;
        }
    }
    QFile::remove(da + QStringLiteral("-shm"));   // rebuilt from the log
    if (::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0) {
        Errore(errore, da + QStringLiteral(": ") + ErroreSistema());
        return false;
    }
    SincronizzaCartella(QFileInfo(a).absolutePath());
    return true;
}

void LimitaPermessiNuoviFile()
{
    const mode_t attuale = ::umask(0);
    ::umask(attuale | S_IWOTH);
}

void test::ImpostaPrimaDelRinomina(std::function<bool(const QString &)> f)
{
    primaDelRinomina() = std::move(f);
}

void test::ImpostaGuasto(std::function<QString(Operazione, const QString &)> f)
{
    GuastoImpostato &g = guasto();
    std::lock_guard blocco(g.mutex);
    g.presente.store(bool(f));
    g.f = std::move(f);
}

QString test::Guasto(Operazione op, const QString &percorso)
{
    GuastoImpostato &g = guasto();
    if (!g.presente.load())
        return {};
    std::function<QString(Operazione, const QString &)> f;
    {
        std::lock_guard blocco(g.mutex);
        f = g.f;
    }
    return f ? f(op, percorso) : QString();
}

// ------------------------------------------------------ replacement file

FileSostitutivo::FileSostitutivo(const QString &destinazione)
{
    // A link is followed: the file it names is replaced, the link stays.
    const QFileInfo info(destinazione);
    destinazione_ = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

FileSostitutivo::~FileSostitutivo()
{
    if (!temporaneo_.isEmpty() && !diretto_)
        QFile::remove(temporaneo_);
}

bool FileSostitutivo::Crea(QString *errore)
{
    const QFileInfo info(destinazione_);
    // A device or a pipe is written in place: it cannot be replaced.
    if (info.exists() && !info.isFile()) {
        temporaneo_ = destinazione_;
        diretto_ = true;
        return true;
    }
    const QString base = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        const QString nome = base + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temporaneo_ = nome;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    Errore(errore, destinazione_ + QStringLiteral(": ") + ErroreSistema());
    return false;
}

bool FileSostitutivo::Conferma(QString *errore)
{
    const QByteArray temporaneo = QFile::encodeName(temporaneo_);
    const QByteArray destinazione = QFile::encodeName(destinazione_);
    const auto fallito = [&](const QString &testo) {
        Errore(errore, destinazione_ + QStringLiteral(": ") + testo);
        QFile::remove(temporaneo_);
        temporaneo_.clear();
        return false;
    };
    if (temporaneo_.isEmpty())
        return fallito(QStringLiteral("no content"));
    if (diretto_)
        return true;
    // Data a library buffered or the system delayed is on disk before the
    // rename: a full disk shows here, not as a truncated file later.
    const int fd = ::open(temporaneo.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fallito(ErroreSistema());
    struct stat vecchio {}, nuovo {};
    const mode_t modo = ::stat(destinazione.constData(), &vecchio) == 0 ? vecchio.st_mode
                        : ::fstat(fd, &nuovo) == 0                     ? nuovo.st_mode
                                                                       : mode_t(0600);
    // Never writable by others, whatever the umask or the old file allowed.
    const bool ok = ::fchmod(fd, modo & 07777 & ~mode_t(S_IWOTH)) == 0 && ::fsync(fd) == 0;
    const QString e = ok ? QString() : ErroreSistema();
    ::close(fd);
    if (!ok)
        return fallito(e);
    if (primaDelRinomina() && !primaDelRinomina()(temporaneo_))
        return fallito(QStringLiteral("interrupted"));
    if (::rename(temporaneo.constData(), destinazione.constData()) != 0)
        return fallito(ErroreSistema());
    temporaneo_.clear();
    SincronizzaCartella(QFileInfo(destinazione_).absolutePath());
    return true;
}

} // namespace ztr
