/*
 * Answers questions about the installed printers from the system, or from a replacement list set
 * through the test namespace. Nothing is cached, so an index is meaningful only while the list
 * stays the same.
 */
#include "print/stampanti.h"

#include <QPrinterInfo>

#include <optional>

namespace ztr {

namespace {
// An empty list here differs from no list: it acts as a system without printers.
std::optional<QStringList> elencoFinto;
QString predefinitaFinta;
} // namespace

QStringList ElencoStampanti()
{
    return elencoFinto ? *elencoFinto : QPrinterInfo::availablePrinterNames();
}

QString StampantePredefinita()
{
    return elencoFinto ? predefinitaFinta : QPrinterInfo::defaultPrinterName();
}

int IndiceStampanteIn(const QStringList &elenco, const QString &corrente)
{
    if (elenco.isEmpty())
        return -1;
    const qsizetype i = elenco.indexOf(corrente);
    // With three printers an unknown name gives 3, which StampanteEsiste then rejects.
    return int(i < 0 ? elenco.size() : i);
}

int IndiceStampanteCorrente(const QString &corrente)
{
    return IndiceStampanteIn(ElencoStampanti(), corrente);
}

bool StampanteEsiste(int indice)
{
    return indice < ElencoStampanti().size();
}

namespace test {
void ImpostaElencoStampanti(const QStringList *elenco, const QString &predefinita)
{
    elencoFinto = elenco ? std::optional<QStringList>(*elenco) : std::nullopt;
    predefinitaFinta = predefinita;
}
} // namespace test

} // namespace ztr
