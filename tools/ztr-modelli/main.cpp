// Installation step: makes sure the Archivi folder holds the archive
// password and every template. A new password is drawn only when the file
// "Chiave.stp" is missing; the templates are then created with it.
#include "archive/archivio.h"
#include "archive/file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ztr-modelli ARCHIVI_FOLDER\n");
        return 2;
    }
    // As the program: nothing written is ever writable by others, and the
    // folder of the archive password is the owner's alone.
    ztr::LimitaPermessiNuoviFile();
    const QString cartella = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QFileInfo::exists(cartella)) {
        const QString genitore = QFileInfo(cartella).absolutePath();
        if (!ztr::CreaCartella(genitore) || ::mkdir(QFile::encodeName(cartella).constData(), 0700) != 0) {
            std::fprintf(stderr, "ztr-modelli: cannot create %s\n", qPrintable(cartella));
            return 1;
        }
    }
    QString password = ztr::LeggiPasswordArchivi(cartella);
    if (password.isEmpty()) {
        // Templates made with an older password would no longer open.
        for (const QString &n : ztr::NomiModelli())
            QFile::remove(cartella + QLatin1Char('/') + n);
        password = ztr::CreaPasswordArchivi(cartella);
        if (password.isEmpty()) {
            std::fprintf(stderr, "ztr-modelli: cannot write %s/Chiave.stp\n", qPrintable(cartella));
            return 1;
        }
    }
    QString errore;
    if (!ztr::CreaModelli(cartella, password, &errore)) {
        std::fprintf(stderr, "ztr-modelli: %s\n", qPrintable(errore));
        return 1;
    }
    return 0;
}
