#pragma once
// The installed printers, asked of the system only when needed: listing
// them can be slow when the print service browses the network.
#include <QString>
#include <QStringList>

namespace ztr {

// Device names of the installed printers, in the system's order.
QStringList ElencoStampanti();
// The system's default printer; empty when there is none.
QString StampantePredefinita();

// Index of the first printer in elenco named corrente; elenco's size when
// none is; -1 when elenco is empty.
int IndiceStampanteIn(const QStringList &elenco, const QString &corrente);
// The same over the installed printers.
int IndiceStampanteCorrente(const QString &corrente);
// True when indice is below the number of installed printers.
bool StampanteEsiste(int indice);

namespace test {
// Replaces the system's printer list (nullptr restores it).
void ImpostaElencoStampanti(const QStringList *elenco, const QString &predefinita = {});
} // namespace test

} // namespace ztr
