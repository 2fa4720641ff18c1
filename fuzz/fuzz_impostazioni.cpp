// The settings file as found on disk: any bytes. Every key reads without
// fault, and a key written is read back as written.
#include "app/globali.h"
#include "app/impostazioni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    // Static, so one folder serves every input of the process, and each run truncates the same
    // settings file.
    static QTemporaryDir cartella;
    static const bool pronta = [] {
        ztr::ImpostaCartellaProgramma(cartella.path());
        return cartella.isValid();
    }();
    if (!pronta)
        std::abort();

    QFile f(ztr::PercorsoImpostazioni());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(dati), qint64(n));
    // Closing flushes QFile's buffer; without it the reads below could miss some of the input.
    f.close();

    for (const char *chiave : {"COM", "LINGUA", "NUMEVOD", "CHECK", "PRN", "PRTC"})
        ztr::LeggiImpostazione(QString::fromLatin1(chiave));
    // Ports 1 to 8 must each give a device name, whatever the input says about them.
    for (int com = 1; com <= 8; ++com)
        if (ztr::DispositivoCom(com).isEmpty())
            std::abort();

    // The file still holds the input's bytes here, so the read-back below must succeed whatever
    // lines the new ones join.
    if (!ztr::ScriviImpostazione(QStringLiteral("LINGUA"), QStringLiteral("LINGUA=2"))
        || !ztr::ScriviImpostazione(QStringLiteral("COM3"), QStringLiteral("COM3=/dev/ttyUSB0")))
        std::abort();
    if (ztr::LeggiImpostazione(QStringLiteral("LINGUA")) != QLatin1String("2")
        || ztr::DispositivoCom(3) != QLatin1String("/dev/ttyUSB0"))
        std::abort();
    return 0;
}
