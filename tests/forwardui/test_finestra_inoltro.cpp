// The set-up window of the forwarder from the Tools menu: site names that
// the feed would misread are refused, passwords go to 0600 files and never
// into the settings or back on screen, the test button reports in plain
// words, and the status line and the status bar show the events waiting.
#include <gtest/gtest.h>
#include "app/ui/vassoio.h"
#include "forward/inoltro.h"
#include "forward/ui/frminoltro.h"
#include "forward/ui/impostazioni_inoltro.h"
#include "forward/ui/inoltro_ui.h"
#include "lang/messaggi.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "support/programma/principale.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace ztr;
using namespace ztr::test;

namespace {

frmInoltro *ApriFinestra(Principale &p)
{
    QAction *voce = p.w->findChild<QAction *>("mnuInoltro");
    EXPECT_TRUE(voce && Menu(*p.w, "mnuStrumenti")->actions().contains(voce));
    if (!voce)
        return nullptr;
    voce->trigger();
    return Aperta<frmInoltro>(*p.w);
}

// The window's frame in the work area goes with it.
bool SenzaCornice(Principale &p)
{
    for (QMdiSubWindow *s : p.w->Area()->subWindowList())
        if (!s->widget() || qobject_cast<frmInoltro *>(s->widget()))
            return false;
    return true;
}

template <class T> T *Figlio(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

} // namespace

TEST(FinestraInoltro, NomiDiSedeRifiutatiEPasswordMaiMostrate)
{
    Principale p;
    ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
    frmInoltro *f = ApriFinestra(p);
    ASSERT_NE(f, nullptr);
    // Characters that MQTT topics treat specially, control characters, nothing.
    for (const QString &sito : {QString("a/b"), QString("x+y"), QString("#"), QString("tab\tx"), QString()}) {
        Figlio<QLineEdit>(f, "txtSito")->setText(sito);
        p.operatore.prendi();
        f->cmdOk_Click();
        const QStringList visti = p.operatore.prendi();
        ASSERT_EQ(visti.size(), 1) << sito.toStdString();
        EXPECT_EQ(p.impostazione("INOLTRO_SITO"), "(missing)");
        ASSERT_NE(Aperta<frmInoltro>(*p.w), nullptr);
    }
    Figlio<QLineEdit>(f, "txtSito")->setText("nord");
    Figlio<QCheckBox>(f, "chkPg")->setChecked(true);
    Figlio<QLineEdit>(f, "txtPgConn")->setText("host=127.0.0.1 port=1 dbname=ztr user=ztr_sito");
    Figlio<QLineEdit>(f, "txtPgPassword")->setText("s3gr:eto");
    f->cmdOk_Click();
    EXPECT_TRUE(p.operatore.prendi().isEmpty());
    EXPECT_TRUE(AttendiFinche([&] { return SenzaCornice(p); }));
    EXPECT_EQ(p.impostazione("INOLTRO_SITO"), "nord");
    EXPECT_EQ(p.impostazione("INOLTRO_PG"), "1");
    EXPECT_FALSE(p.dir->leggi("Impost.stp").contains("s3gr"));
    const QString pgpass = p.dir->percorso("Archivi/ztr.pgpass");
    EXPECT_EQ(p.dir->leggi("Archivi/ztr.pgpass"), "*:*:*:*:s3gr\\:eto\n");
    EXPECT_EQ(QFileInfo(pgpass).permissions() & 0x0077, 0) << "readable by others";

    // Opened again: the password is not shown, only that one is kept.
    QTest::qWait(50);
    f = ApriFinestra(p);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Figlio<QLineEdit>(f, "txtPgPassword")->text().isEmpty());
    EXPECT_EQ(Figlio<QLineEdit>(f, "txtPgPassword")->placeholderText(), msgFwdPasswordKept);
    // A password in the connection itself is refused.
    Figlio<QLineEdit>(f, "txtPgConn")->setText("host=x password=y");
    f->cmdOk_Click();
    EXPECT_EQ(p.operatore.prendi(), QStringList{msgFwdPasswordInSettings});
    // CANCEL closes the window and its frame, and keeps what was saved.
    Figlio<QPushButton>(f, "cmdAnnulla")->click();
    EXPECT_TRUE(AttendiFinche([&] { return SenzaCornice(p); }));
    EXPECT_EQ(p.impostazione("INOLTRO_PG"), "1");
}

TEST(FinestraInoltro, ProvaInParoleSempliciEStatoConGliEventiInAttesa)
{
    Principale p;
    ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
    // A server that does not answer: events wait, and say so.
    CreaGiorno(p.dir->percorso(), p.dir->password(), QDate::currentDate().toString("dd-MM-yyyy"), {{"1"}, {"2"}});
    frmInoltro *f = ApriFinestra(p);
    ASSERT_NE(f, nullptr);
    Figlio<QLineEdit>(f, "txtSito")->setText("nord");
    Figlio<QCheckBox>(f, "chkPg")->setChecked(true);
    Figlio<QLineEdit>(f, "txtPgConn")->setText("host=127.0.0.1 port=1 dbname=ztr user=ztr_sito connect_timeout=2");
    f->cmdProva_Click("postgresql");
    EXPECT_EQ(Figlio<QLabel>(f, "lblProva")->text(), msgFwdTesting);
    ASSERT_TRUE(AttendiFinche([&] { return Figlio<QLabel>(f, "lblProva")->text() != msgFwdTesting; }));
    EXPECT_TRUE(Figlio<QLabel>(f, "lblProva")->text().startsWith(msgFwdNotAnswering))
        << Figlio<QLabel>(f, "lblProva")->text().toStdString();
    Figlio<QLineEdit>(f, "txtPgConn")->setText("host=nessuno.invalid dbname=ztr");
    f->cmdProva_Click("postgresql");
    ASSERT_TRUE(AttendiFinche([&] { return Figlio<QLabel>(f, "lblProva")->text() != msgFwdTesting; }));
    EXPECT_TRUE(Figlio<QLabel>(f, "lblProva")->text().startsWith(msgFwdUnknownHost));
    Figlio<QLineEdit>(f, "txtPgConn")->setText("host=127.0.0.1 port=1 dbname=ztr user=ztr_sito connect_timeout=2");
    f->cmdOk_Click();

    QLabel *barra = p.w->findChild<QLabel *>("pnlInoltro");
    ASSERT_NE(barra, nullptr);
    ASSERT_TRUE(AttendiFinche([&] { return barra->isVisible() && barra->text() == msgFwdBacklog.arg(2); }))
        << barra->text().toStdString();
    f = ApriFinestra(p);
    ASSERT_NE(f, nullptr);
    const QString stato = Figlio<QLabel>(f, "lblStatoPg")->text();
    EXPECT_TRUE(stato.contains(msgFwdNotConnected)) << stato.toStdString();
    EXPECT_TRUE(stato.contains(msgFwdWaiting.arg(2))) << stato.toStdString();
    ASSERT_TRUE(AttendiFinche([&] { return Figlio<QLabel>(f, "lblStatoPg")->text().contains(msgFwdNotAnswering); }));
    EXPECT_EQ(Figlio<QLabel>(f, "lblStatoMqtt")->text(), msgFwdOff);
    f->close();
    // The tray's tooltip says it too.
    const QString suggerimento = p.w->Tray().Suggerimento();
    EXPECT_TRUE(suggerimento.contains(msgFwdTrayDown.arg(msgFwdCentral))) << suggerimento.toStdString();
    EXPECT_TRUE(suggerimento.endsWith(msgFwdTrayBacklog.arg(2))) << suggerimento.toStdString();
}

TEST(FileRiservato, DettoCioCheNonSiScriveELasciatoSoloAlProprietario)
{
    test::CartellaTemp dir;
    const QString file = dir.percorso("segreto");
    QString errore;
    ASSERT_TRUE(ScriviFileRiservato(file, "s3gr\n", &errore)) << errore.toStdString();
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0);
    // The place taken by a folder that holds a file: the rename fails and says why.
    const QString occupato = dir.percorso("occupato");
    ASSERT_TRUE(QDir().mkpath(occupato + "/dentro"));
    EXPECT_FALSE(ScriviFileRiservato(occupato, "x\n", &errore));
    EXPECT_EQ(errore, occupato + ": " + QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_FALSE(QFileInfo::exists(occupato + ".nuovo"));
}
