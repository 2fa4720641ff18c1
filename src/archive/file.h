#pragma once
// File operations on archives and settings. Every replacement of a file is
// atomic: the new content is written beside the target, flushed to disk and
// renamed over it, so a crash leaves either the old file or the new one.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>

namespace ztr {

bool EsisteFile(const QString &percorso);
bool EsisteCartella(const QString &percorso);
bool CreaCartella(const QString &percorso);
// Deletes the file and, once it is gone, the logs an archive may have beside
// it ("-wal", "-shm", "-journal").
bool EliminaFile(const QString &percorso);
// True when a non-empty "-wal" or "-journal" file lies beside the file: an
// archive whose committed changes are not all in the file itself.
bool HaRegistro(const QString &percorso);
// Copies sorgente over destinazione (replacing it atomically). Refuses when
// either has a log beside it (see HaRegistro): the source file alone would
// lack changes, and the log of the old destination would be applied to the
// new content; CopiaArchivio brings the logs in first. Logs left beside a
// destination that does not exist are deleted. On failure errore holds the
// system's description.
bool CopiaFile(const QString &sorgente, const QString &destinazione, QString *errore = nullptr);
// Replaces destinazione with the given bytes, atomically.
bool ScriviFileAtomico(const QString &destinazione, const QByteArray &contenuto,
                       QString *errore = nullptr);

// The new content of a file, written by any means (a library that takes a
// path included) under a hidden, unique name beside the destination and put
// in its place only by Conferma: until then, after a failure and after a
// crash, the destination stands as it was. A temporary never confirmed is
// removed by the destructor. A destination that exists and is not a regular
// file (a device, a pipe) is written in place.
class FileSostitutivo {
public:
    explicit FileSostitutivo(const QString &destinazione);
    ~FileSostitutivo();
    FileSostitutivo(const FileSostitutivo &) = delete;
    FileSostitutivo &operator=(const FileSostitutivo &) = delete;

    // Creates the empty temporary file (mode 0666 less the umask).
    bool Crea(QString *errore = nullptr);
    QString Temporaneo() const { return temporaneo_; }
    // Flushes the temporary to disk, gives it the destination's permissions
    // (a new file those of the umask), never writable by others, and renames
    // it over the destination. On failure the temporary is removed.
    bool Conferma(QString *errore = nullptr);

private:
    QString destinazione_, temporaneo_;
    bool diretto_ = false;   // not a regular file: written in place
};
// Writes all n bytes at the file's position. A short write is carried on,
// so that a failure is reported with the system's own text (a full disk:
// "No space left on device"), never as an unknown error.
bool ScriviTutto(QFileDevice &f, const char *dati, qint64 n, QString *errore = nullptr);
// Appends the bytes to a file (created when missing), flushed to disk.
bool AccodaFile(const QString &percorso, const QByteArray &contenuto, QString *errore = nullptr);
// Renames a file, with the logs an archive may have beside it ("-wal",
// "-journal"); never replaces an existing file.
bool RinominaFile(const QString &da, const QString &a, QString *errore = nullptr);
// Files made from now on are never writable by others, whatever the umask.
void LimitaPermessiNuoviFile();

namespace test {
// Called after the new content is on disk and before the rename; returning
// false abandons the replacement as a crash at that moment would.
void ImpostaPrimaDelRinomina(std::function<bool(const QString &temporaneo)> f);

// Failures of the archive layer on demand: the function is asked before
// every archive open, archive insert, file creation (copy) and append to a
// file, and returns the error text of the failure to simulate, or an empty
// text to go on.
enum class Operazione { Apri, Inserisci, Crea, Accoda };
void ImpostaGuasto(std::function<QString(Operazione, const QString &percorso)> f);
// The simulated failure for that operation, empty when none.
QString Guasto(Operazione op, const QString &percorso);
} // namespace test

} // namespace ztr
