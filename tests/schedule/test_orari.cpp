/*
 * Checks the rules for a time band and a holiday period without touching an archive. Tables of
 * cases pair an input with the expected Esito; where a period is accepted, the record built from
 * it is checked as well. ControllaPeriodo may change its second argument, so its result has to be
 * used for NuovoPeriodo.
 */
#include "schedule/orari.h"

#include <gtest/gtest.h>

namespace {

using ztr::Esito;

TEST(ControllaFascia, OrariEOrdine)
{
    struct Caso { const char *da, *a; Esito atteso; };
    // Both times need two digits, a colon and no spaces, and 24:00 is refused at either end, so a
    // day ends at 23:59. Equal times pass; an end one minute earlier does not.
    const Caso casi[] = {
        {"08:00", "08:00", Esito::Fatto},            // equal times: a band of one minute
        {"00:00", "23:59", Esito::Fatto},
        {"18:00", "07:00", Esito::FinePrimaInizio},  // over midnight needs two bands
        {"08:00", "07:59", Esito::FinePrimaInizio},
        {"8:00", "09:00", Esito::InizioNonValido},
        {"24:00", "24:00", Esito::InizioNonValido},
        {"12:60", "13:00", Esito::InizioNonValido},
        {"08.00", "09:00", Esito::InizioNonValido},
        {"08:00", "24:00", Esito::FineNonValida},
        {"08:00", "12:60", Esito::FineNonValida},
        {"08:00", " 9:00", Esito::FineNonValida},
        {"08:00", "09:00 ", Esito::FineNonValida},
        {"9:00", "07:00", Esito::InizioNonValido},   // the start is checked first
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ztr::ControllaFascia(QString::fromLatin1(c.da), QString::fromLatin1(c.a)), c.atteso)
            << c.da << " - " << c.a;
}

TEST(ControllaPeriodo, GiorniEOrdine)
{
    struct Caso { const char *dal, *al; Esito atteso; const char *alDopo, *dalOrd, *alOrd; };
    // alDopo is the last day after the call: an empty one becomes the first day on success and
    // stays empty when the first day is refused. The sortable forms are nullptr where no period
    // results.
    const Caso casi[] = {
        {"24/12/2004", "", Esito::Fatto, "24/12/2004", "20041224", "20041224"},
        {"28/12/2004", "06/01/2005", Esito::Fatto, "06/01/2005", "20041228", "20050106"},
        {"10/08/2004", "10/08/2004", Esito::Fatto, "10/08/2004", "20040810", "20040810"},
        {"10/08/2004", "09/08/2004", Esito::FinePrimaInizio, "09/08/2004", nullptr, nullptr},
        {"01/01/2005", "31/12/2004", Esito::FinePrimaInizio, "31/12/2004", nullptr, nullptr},
        {"1/8/2004", "", Esito::InizioNonValido, "", nullptr, nullptr},
        {"2004/08/01", "", Esito::InizioNonValido, "", nullptr, nullptr},
        {"32/01/2004", "", Esito::InizioNonValido, "", nullptr, nullptr},
        {"01/08/2004", "2004/08/15", Esito::FineNonValida, "2004/08/15", nullptr, nullptr},
        {"01/08/2004", "15/13/2004", Esito::FineNonValida, "15/13/2004", nullptr, nullptr},
    };
    for (const Caso &c : casi) {
        const QString dal = QString::fromLatin1(c.dal);
        QString al = QString::fromLatin1(c.al);
        EXPECT_EQ(ztr::ControllaPeriodo(dal, al), c.atteso) << c.dal << " - " << c.al;
        EXPECT_EQ(al, QString::fromLatin1(c.alDopo)) << c.dal;
        // From 28/12/2004 and 06/01/2005 come 20041228 and 20050106, which compare correctly as
        // text across the year's end.
        if (c.dalOrd) {
            const ztr::Periodo p = ztr::NuovoPeriodo(dal, al);
            EXPECT_EQ(p.DalGiornoOrd, c.dalOrd);
            EXPECT_EQ(p.AlGiornoOrd, c.alOrd);
            EXPECT_EQ(p.DalGiorno, dal);
            EXPECT_EQ(p.AlGiorno, al);
        }
    }
}

TEST(NuovaFascia, DalLunediAlVenerdi)
{
    // A new band starts with Monday to Friday on; the two closing spaces are Saturday and Sunday.
    const ztr::Fascia f = ztr::NuovaFascia(QStringLiteral("08:00"), QStringLiteral("12:00"));
    QString giorni;
    for (const QString &g : f.giorni)
        giorni += g;
    EXPECT_EQ(giorni, "XXXXX  ");
    EXPECT_EQ(f.Da, "08:00");
    EXPECT_EQ(f.A, "12:00");
}

} // namespace
