// User files to import: any bytes. What the rules accept is a valid user,
// and writing the accepted users and reading them again gives them back.
#include "registry/importazione.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dati, size_t n)
{
    const QByteArray file(reinterpret_cast<const char *>(dati), qsizetype(n));
    const ztr::EsitoImportazione e = ztr::EsaminaCsv(file, {});
    for (const ztr::RigaUtente &u : e.daAggiungere) {
        const qint64 limite = u.Tipo == QLatin1String("TX") ? ztr::MassimoCodiceTX : ztr::MassimoCodiceDKS;
        if (u.Codice.isEmpty() || u.Codice.startsWith(QLatin1Char('0')) || u.Codice.toLongLong() > limite
            || u.Cognome.size() > 15 || u.Nome.size() > 15 || u.Note.size() > 15
            || (u.Cognome + u.Nome + u.Note).contains(QChar(0)))
            std::abort();
    }
    const ztr::EsitoImportazione di_nuovo = ztr::EsaminaCsv(ztr::ScriviCsv(e.daAggiungere), {});
    if (!di_nuovo.scartate.isEmpty() || di_nuovo.daAggiungere.size() != e.daAggiungere.size())
        std::abort();
    for (qsizetype i = 0; i < e.daAggiungere.size(); ++i) {
        const ztr::RigaUtente &a = e.daAggiungere[i], &b = di_nuovo.daAggiungere[i];
        if (a.Codice != b.Codice || a.Tipo != b.Tipo || a.Cognome != b.Cognome || a.Nome != b.Nome
            || a.Note != b.Note)
            std::abort();
    }
    return 0;
}
