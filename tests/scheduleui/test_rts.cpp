// Closing an editor applies the schedule at once: picture of panel 3 and RTS.
#include "supporto.h"

#include "link/portaseriale.h"
#include "support/simulatore.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace ztr::test {
namespace {

const QDateTime Lunedi10(QDate(2004, 12, 27), QTime(10, 0));
const QString En = QStringLiteral("Immagini/Time_En.bmp");
const QString Dis = QStringLiteral("Immagini/Time_Dis.bmp");

// Picture and RTS line (true = raised, outside the schedule).
std::pair<QString, bool> Orario(Programma &p)
{
    return {p.w->Immagine(3), p.w->Link().RTS()};
}

void Aggiungi(Programma &p, QWidget *f, const char *primo, const char *secondo, const char *da, const char *a)
{
    p.Scrivi(f, primo, QString::fromLatin1(da));
    p.Scrivi(f, secondo, QString::fromLatin1(a));
    p.Premi(f, "cmdAggiungi");
}

TEST(OrarioAllaChiusura, ConDueEditoriSiApplicaAllaChiusuraDelSecondo)
{
    Programma p(Lunedi10);
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));

    QPointer<frmSettimana> s = p.Settimana();
    Aggiungi(p, s, "txtOraIn", "txtOraFine", "09:00", "11:00");
    QPointer<frmFerie> f = p.Ferie();
    ASSERT_TRUE(s && f);
    // The periodic update is skipped while an editor is open.
    p.w->tmrRefresh_Timer();
    p.Premi(s, "cmdOk");
    ASSERT_TRUE(AttendiFinche([&] { return s.isNull(); }));
    EXPECT_TRUE(p.w->Orario().FasceAperte());
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));
    p.w->tmrRefresh_Timer();
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));
    p.Premi(f, "cmdAnnulla");
    ASSERT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    EXPECT_EQ(Orario(p), std::make_pair(En, false));

    // The other way round: today made a holiday, applied when the band editor closes.
    f = p.Ferie();
    Aggiungi(p, f, "txtDalGiorno", "txtAlGiorno", "27/12/2004", "");
    s = p.Settimana();
    p.Premi(f, "cmdOk");
    ASSERT_TRUE(AttendiFinche([&] { return f.isNull(); }));
    EXPECT_EQ(Orario(p), std::make_pair(En, false));
    p.Premi(s, "cmdAnnulla");
    ASSERT_TRUE(AttendiFinche([&] { return s.isNull(); }));
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));
    EXPECT_TRUE(p.Messaggi().isEmpty());
}

#ifdef ZTR_SIM_PATH
TEST(OrarioAllaChiusura, LaLineaRtsDellInterfacciaSegueLeFasce)
{
    Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    Programma p(Lunedi10, sim.dispositivo());
    ASSERT_TRUE(AttendiFinche([&] { return p.w->Link().PortaAperta(); }));
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));

    // A band covering the current minute.
    QPointer<frmSettimana> s = p.Settimana();
    Aggiungi(p, s, "txtOraIn", "txtOraFine", "09:00", "10:00");
    p.Premi(s, "cmdOk");
    ASSERT_TRUE(AttendiFinche([&] { return s.isNull(); }));
    EXPECT_EQ(Orario(p), std::make_pair(En, false));

    // The same band moved away from it.
    s = p.Settimana();
    p.Controllo<QTableWidget>(s, "dbgrdSettimana")->setCurrentCell(0, 7);
    p.Scrivi(s, "txtOraIn", "10:01");
    p.Scrivi(s, "txtOraFine", "12:00");
    p.Premi(s, "cmdModifica");
    p.Premi(s, "cmdOk");
    ASSERT_TRUE(AttendiFinche([&] { return s.isNull(); }));
    EXPECT_EQ(Orario(p), std::make_pair(Dis, true));
    EXPECT_TRUE(p.w->Link().PortaAperta());
    EXPECT_TRUE(p.Messaggi().isEmpty()) << p.Messaggi().join('|').toStdString();
}
#endif

} // namespace
} // namespace ztr::test
