/*
 * Builds temporary program folders by copying from one template folder that is filled on first use
 * and shared by the whole test process. The constructor makes Archivi, takes the shared password
 * and copies the files in. After that, percorso turns relative names into the paths that
 * impostazioni and leggi use.
 */
#include "support/cartella_temp.h"
#include "archive/archivio.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace ztr::test {

namespace {
// Templates are built once per test process and copied, as building them
// derives a key each time.
QString CartellaModelli(QString *password)
{
    // Static, so the folder stays on disk for later copies until the process ends.
    static QTemporaryDir modelli;
    static QString pw;
    // An empty password marks the first call; later calls reuse both the password and the files
    // made with it.
    if (pw.isEmpty()) {
        pw = CreaPasswordArchivi(modelli.path());
        CreaModelli(modelli.path(), pw);
    }
    *password = pw;
    return modelli.path();
}
} // namespace

CartellaTemp::CartellaTemp(bool conModelli)
{
    QDir(dir_.path()).mkpath(QStringLiteral("Archivi"));
    const QString sorgente = CartellaModelli(&password_);
    const QString archivi = dir_.path() + QStringLiteral("/Archivi/");
    // Copied even without templates. QFile::copy creates no folders, so Archivi has to exist by
    // now.
    QFile::copy(sorgente + QStringLiteral("/Chiave.stp"), archivi + QStringLiteral("Chiave.stp"));
    if (conModelli)
        for (const QString &n : NomiModelli())
            QFile::copy(sorgente + QLatin1Char('/') + n, archivi + n);
}

CartellaTemp::~CartellaTemp() = default;

QString CartellaTemp::percorso(const QString &relativo) const
{
    return relativo.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + relativo;
}

void CartellaTemp::impostazioni(const QStringList &righe) const
{
    QFile f(percorso(QStringLiteral("Impost.stp")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString &r : righe)
        f.write(r.toUtf8() + "\r\n");
}

QByteArray Contenuto(const QString &percorso)
{
    QFile f(percorso);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString CartellaTemp::leggi(const QString &relativo) const
{
    return QString::fromUtf8(Contenuto(percorso(relativo)));
}

} // namespace ztr::test
