/*
 * Checks and builds time bands and holiday periods, and reads whole record sets of them into
 * vectors. The checks stop at the first failure and return it as an Esito; the builders check
 * nothing and expect values that have passed. Reading runs the record set to its end, so a caller
 * that needs a certain row must set the position again.
 */
#include "schedule/orari.h"

#include "archive/archivio.h"
#include "util/aiuti.h"

namespace ztr {

Esito ControllaFascia(const QString &da, const QString &a)
{
    if (!OraBreveValida(da))
        return Esito::InizioNonValido;
    if (!OraBreveValida(a))
        return Esito::FineNonValida;
    if (!OraNonPrecedente(da, a))
        return Esito::FinePrimaInizio;
    return Esito::Fatto;
}

Esito ControllaPeriodo(const QString &dal, QString &al)
{
    if (!DataValida(dal))
        return Esito::InizioNonValido;
    if (al.isEmpty())
        al = dal;
    if (!DataValida(al))
        return Esito::FineNonValida;
    // Equal days pass: an empty al has just become dal, so a one-day period ends in Fatto.
    if (DataOrdinabile(al) < DataOrdinabile(dal))
        return Esito::FinePrimaInizio;
    return Esito::Fatto;
}

Fascia NuovaFascia(const QString &da, const QString &a)
{
    Fascia f;
    for (int i = 0; i < 7; ++i)
        f.giorni[i] = i < 5 ? QStringLiteral("X") : QStringLiteral(" ");
    f.Da = da;
    f.A = a;
    return f;
}

Periodo NuovoPeriodo(const QString &dal, const QString &al)
{
    // Filled by position: the two sortable forms come first, then the days as entered.
    return Periodo{DataOrdinabile(dal), DataOrdinabile(al), dal, al};
}

QVector<Fascia> LeggiFasce(Recordset &rs)
{
    QVector<Fascia> fasce;
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo()) {
        Fascia f;
        // Monday to Saturday by position, as the schedule test reads them.
        for (int i = 0; i < 6; ++i)
            f.giorni[i] = rs.Campo(i);
        f.giorni[6] = rs.Campo(QStringLiteral("Domenica"));
        f.Da = rs.Campo(QStringLiteral("Da"));
        f.A = rs.Campo(QStringLiteral("A"));
        fasce << f;
    }
    return fasce;
}

QVector<Periodo> LeggiFerie(Recordset &rs)
{
    QVector<Periodo> ferie;
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        ferie << Periodo{rs.Campo(QStringLiteral("DalGiornoOrd")), rs.Campo(QStringLiteral("AlGiornoOrd")),
                         rs.Campo(QStringLiteral("DalGiorno")), rs.Campo(QStringLiteral("AlGiorno"))};
    return ferie;
}

} // namespace ztr
