/*
 * Writes the registry and then one archive for each day that has events, leaving out 01-02 and
 * 02-02.
 */
#include "support/presenze_prova.h"

#include "support/archivi_prova.h"

namespace ztr::test {

void CreaTabellaPresenze(const QString &cartella, const QString &password)
{
    CreaAnagrafica(cartella + "/Archivi/Anagraficoorg.orv", cartella + "/Archivi/Anagrafico.orv", password,
                   {{"5", "TX", "Rossi", "Mario"}, {"5", "DKS", "Bianchi", "Anna"}, {"8", "TX", "Verdi", ""}});
    // The last field is the row's own date, so this midnight row lies in the file of the 30th but
    // is dated the 31st.
    CreaGiorno(cartella, password, "30-01-2025",
               {{"5", "18:00:00"}, {"5", "00:00:00", "TX", "A", "", "", "31-01-2025"}});
    // Rows are deliberately out of time order: 12:00:00 comes before 09:00:00, so a reader cannot
    // rely on stored order.
    CreaGiorno(cartella, password, "31-01-2025",
               {{"5", "12:00:00", "TX", "B"},
                {"5", "09:00:00", "DKS", "C", "X"},
                {"5", "17:30:15"},
                {"77", "23:59:59", "TX", "D", "", "X"},
                {"5", "00:00:05", "DKS", "A", "", "", "01-02-2025"},
                {"5", "00:00:10", "TX", "A", "", "", "01-02-2025"}});
    CreaGiorno(cartella, password, "03-02-2025",
               {{"8", "23:59:59"},
                {"5", "16:45:30"},
                {"8", "00:00:00"},
                {"5", "08:15:00"},
                {"5", "00:00:02", "TX", "A", "", "", "04-02-2025"}});
    CreaGiorno(cartella, password, "04-02-2025", {{"5", "10:00:00"}});
}

} // namespace ztr::test
