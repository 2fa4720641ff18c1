// Text cells for the spreadsheet writers: any bytes as UTF-8, rows split at
// line feeds and cells at tabs, written as .xls, .xlsx and .csv. Each writer
// takes every text and finishes its file.
#include "events/esporta.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    static QTemporaryDir cartella;
    const QString testo = QString::fromUtf8(reinterpret_cast<const char *>(dati), qsizetype(n));
    QList<QStringList> righe;
    for (const QString &r : testo.split(QLatin1Char('\n')))
        righe << r.split(QLatin1Char('\t'));
    const QStringList intestazioni = righe.takeFirst();
    const struct { ztr::FormatoFoglio formato; const char *nome; } formati[] = {
        {ztr::FormatoFoglio::Xls, "f.xls"}, {ztr::FormatoFoglio::Xlsx, "f.xlsx"}, {ztr::FormatoFoglio::Csv, "f.csv"}};
    for (const auto &f : formati) {
        const QString percorso = cartella.filePath(QLatin1String(f.nome));
        std::unique_ptr<ztr::ScrittoreFoglio> s = ztr::CreaScrittore(f.formato);
        if (!s->Inizia(percorso, QStringLiteral("Eventi"), intestazioni))
            std::abort();
        for (const QStringList &r : righe)
            if (!s->AggiungiRiga(r))
                std::abort();
        if (!s->Termina() || QFileInfo(percorso).size() == 0)
            std::abort();
    }
    return 0;
}
