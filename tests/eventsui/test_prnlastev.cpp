// The last-events printout: count rules, checks in order, rows and names.
#include "supporto.h"

#include "app/globali.h"
#include "events/ui/frmprnlastev.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ztr;
using ztr::test::ScenaEventi;
using ztr::test::Figlio;
using ztr::test::Numeri;

namespace {

const QString Giorno = QStringLiteral("05-03-2004");

class UltimiEventi : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.m->Link().ApriArchivioGiorno();
        Apri();
    }
    void Apri()
    {
        f = new frmPrnLastEv(a.m->Amb());
        f->Apri();
    }
    // Numbers of the rows the printout would hold for the count typed.
    QStringList Stampa(const QString &n)
    {
        Figlio<QLineEdit>(f, "txtNumEv")->setText(n);
        QStringList numeri;
        for (const QStringList &r : f->Righe(true))
            numeri << r.value(0);
        return numeri;
    }
    ScenaEventi a;
    frmPrnLastEv *f = nullptr;
};

TEST_F(UltimiEventi, GliUltimiNInOrdine)
{
    a.Eventi(Giorno, 37);
    const std::pair<const char *, QStringList> casi[] = {
        {"5", Numeri(33, 37)}, {"37", Numeri(1, 37)}, {"1000", Numeri(1, 37)}, {"1", {"37"}}};
    for (const auto &[n, attesi] : casi)
        EXPECT_EQ(Stampa(QString::fromLatin1(n)), attesi) << n;
    EXPECT_TRUE(a.messaggi.testi.isEmpty());
    EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->text(), QStringLiteral("1"));   // the count stays
    // An event received while the window is open is in the next printout.
    a.Eventi(Giorno, 1, 38);
    EXPECT_EQ(Stampa(QStringLiteral("2")), (QStringList{"37", "38"}));
}

TEST_F(UltimiEventi, ControlliNellOrdine)
{
    // A count of 0 or nothing empties the box, with no message.
    for (const char *t : {"0", ""}) {
        EXPECT_TRUE(Stampa(QString::fromLatin1(t)).isEmpty());
        EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->text(), QString());
    }
    EXPECT_TRUE(a.messaggi.testi.isEmpty());
    // No printer comes before the empty day.
    Figlio<QLineEdit>(f, "txtNumEv")->setText(QStringLiteral("5"));
    f->cmdOk_Click();
    EXPECT_EQ(a.messaggi.testi, QStringList{msgNoPrinterInstalled});
    // A day without its archive, and a new day's archive still empty.
    EXPECT_TRUE(Stampa(QStringLiteral("5")).isEmpty());
    a.Eventi(Giorno, 0);
    EXPECT_TRUE(Stampa(QStringLiteral("5")).isEmpty());
    EXPECT_EQ(a.messaggi.testi, (QStringList{msgNoPrinterInstalled, msgNoEventsAvailable, msgNoEventsAvailable}));
}

TEST_F(UltimiEventi, FiltroDelConteggio)
{
    Figlio<QLineEdit>(f, "txtNumEv")->setText(QStringLiteral("12a3"));
    EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->text(), QStringLiteral("123"));
    EXPECT_EQ(Figlio<QLineEdit>(f, "txtNumEv")->maxLength(), 4);
}

TEST_F(UltimiEventi, NomiPerCodiceETipoDallaCopiaPresaAllApertura)
{
    // One code registered twice: a keypad and a transmitter of two people.
    a.Utente(QStringLiteral("1"), QStringLiteral("DKS"), QStringLiteral("Rossi"), QStringLiteral("Mario"));
    a.Utente(QStringLiteral("1"), QStringLiteral("TX"), QStringLiteral("Bianchi"), QStringLiteral("Anna"));
    a.Utente(QStringLiteral("3"), QStringLiteral("DKS"), QStringLiteral("Neri"), QStringLiteral("Ugo"));
    f->ChiudiFinestra();
    Apri();
    EXPECT_TRUE(QFile::exists(a.dir.percorso(QStringLiteral("Archivi/AnaPrn.orv"))));
    a.Utente(QStringLiteral("2"), QStringLiteral("TX"), QStringLiteral("Verdi"), QStringLiteral("Anna"));
    a.Eventi(Giorno, 3);
    a.Eventi(Giorno, 1, 1, QStringLiteral("DKS"));
    Figlio<QLineEdit>(f, "txtNumEv")->setText(QStringLiteral("4"));
    const QVector<QStringList> righe = f->Righe(true);
    ASSERT_EQ(righe.size(), 4);
    const auto nomi = [&](int i) { return righe[i].mid(2, 2); };
    // By code and type, as today's view names them.
    EXPECT_EQ(nomi(0), (QStringList{QStringLiteral("Bianchi"), QStringLiteral("Anna")}));
    EXPECT_EQ(nomi(1), (QStringList{QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    // A user added after the window opened, and a code of the other type only.
    EXPECT_EQ(nomi(2), (QStringList{QString(), QString()}));
    EXPECT_EQ(nomi(3), (QStringList{QString(), QString()}));
    f->cmdAnnulla_Click();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(a.dir.percorso(QStringLiteral("Archivi/AnaPrn.orv"))));
}

} // namespace
