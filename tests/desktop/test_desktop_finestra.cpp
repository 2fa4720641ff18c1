// The main window on the desktop: the link's outages become notices once
// each, the File menu turns them off (kept in the settings) and writes or
// removes the start at login; without a tray nothing breaks.
#include "app/ui/vassoio.h"
#include "lang/messaggi.h"
#include "support/programma/principale.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ztr;
using namespace ztr::test;

// The outages are emitted by hand on the link object, and the tray's Notificato signal shows which
// of them became notices.
TEST(DesktopFinestra, GuastiNotificatiUnaVoltaFincheLeNotificheSonoAttive)
{
    Principale p;
    ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
    Vassoio &v = p.w->Tray();
    EXPECT_FALSE(v.Presente());   // the offscreen desktop has no tray
    EXPECT_TRUE(Azione(*p.w, "mnuNotifiche")->isChecked());
    QSignalSpy notifiche(&v, &Vassoio::Notificato);
    emit p.w->Link().RegistrazioneGuasta(QStringLiteral("disk full"));
    emit p.w->Link().RegistrazioneGuasta(QStringLiteral("disk full"));
    // This must stop the test on failure, since the next line reads the first recorded signal.
    ASSERT_EQ(notifiche.count(), 1);
    EXPECT_EQ(notifiche.at(0).at(0).toString(), msgEventsNotStored);
    emit p.w->Link().EventiSospesi(2);
    EXPECT_TRUE(v.Suggerimento().contains(msgEventsPending + QStringLiteral("2")));

    Azione(*p.w, "mnuNotifiche")->trigger();
    EXPECT_FALSE(Azione(*p.w, "mnuNotifiche")->isChecked());
    EXPECT_EQ(p.impostazione(QStringLiteral("NOTIFICHE")), QStringLiteral("0"));
    // Ending the outage makes the next failure news again. Without this step the count would stay
    // at 1 even with notices on, and the check below would prove nothing about the menu entry.
    emit p.w->Link().EventiSospesi(0);
    emit p.w->Link().RegistrazioneGuasta(QStringLiteral("disk full"));
    EXPECT_EQ(notifiche.count(), 1);
    p.operatore.prendi();
}

// The setting is stored before the program starts, and both the menu's tick and the tray must take
// it up.
TEST(DesktopFinestra, NotificheSpenteRestanoSpenteAlRiavvio)
{
    Principale p({QStringLiteral("NOTIFICHE=0")});
    EXPECT_FALSE(Azione(*p.w, "mnuNotifiche")->isChecked());
    EXPECT_FALSE(p.w->Tray().Notifiche());
}

TEST(DesktopFinestra, AvvioAllAccessoDalMenuFile)
{
    QTemporaryDir config;
    const QByteArray prima = qgetenv("XDG_CONFIG_HOME");
    // Set before the program is built, so that it never reads or writes the real autostart folder
    // of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Principale p;
    const QString voce = config.filePath(QStringLiteral("autostart/ztr.desktop"));
    EXPECT_FALSE(Azione(*p.w, "mnuAvvioAccesso")->isChecked());
    Azione(*p.w, "mnuAvvioAccesso")->trigger();
    EXPECT_TRUE(Azione(*p.w, "mnuAvvioAccesso")->isChecked());
    const QByteArray testo = Contenuto(voce);
    // The program's own path is left unchecked, as it depends on the build. The folder is expected
    // without quotes, which holds while the temporary path has no spaces or special characters.
    EXPECT_TRUE(testo.contains(" --home " + p.dir->percorso().toLocal8Bit() + " --vassoio\n")) << testo.toStdString();
    Azione(*p.w, "mnuAvvioAccesso")->trigger();
    EXPECT_FALSE(QFile::exists(voce));
    EXPECT_FALSE(Azione(*p.w, "mnuAvvioAccesso")->isChecked());

    // A configuration folder that cannot hold it: the operator is told.
    ASSERT_TRUE(QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively());
    // Removing the entry left its folder in place, so the folder goes first and a regular file
    // then takes its name, which makes writing below it impossible.
    QFile ostacolo(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(ostacolo.open(QIODevice::WriteOnly));
    ostacolo.close();
    p.operatore.prendi();
    Azione(*p.w, "mnuAvvioAccesso")->trigger();
    // Triggering a checkable action ticks it before the outcome is known, so a failed write has to
    // take the tick back.
    EXPECT_FALSE(Azione(*p.w, "mnuAvvioAccesso")->isChecked());
    EXPECT_TRUE(AttendiFinche([&] { return p.operatore.testi.join(' ').contains(msgSettingsNotSaved); }, 5000));
    // A null value means the variable was not set before, so it is removed rather than set to an
    // empty text.
    if (prima.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", prima);
}
