// The notices reach the desktop's notification service (here a stand-in on
// the test's own session bus) with the program's title and the status bar's
// words, once per outage, none with the setting off or the service gone.
#include "app/ui/vassoio.h"
#include "lang/messaggi.h"
#include "support/attesa.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

class Servizio : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList ricevute;
public slots:
    uint Notify(const QString &, uint, const QString &, const QString &titolo, const QString &testo,
                const QStringList &, const QVariantMap &, int)
    {
        ricevute << titolo + QStringLiteral(": ") + testo;
        return uint(ricevute.size());
    }
};

} // namespace

TEST(Notifiche, AlServizioDelDesktopUnaVoltaPerGuasto)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "no session bus";
    CaricaMessaggi(2);
    QWidget finestra;
    Vassoio v(&finestra, QStringLiteral("/nonexistent"));

    // No service yet: nothing breaks, nothing is waited for.
    v.NonRisponde();
    Servizio s;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &s, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    v.Stato(0);
    v.NonRisponde();
    v.NonRisponde();
    v.PortaPerduta();
    EXPECT_TRUE(test::AttendiFinche([&] { return s.ricevute.size() >= 2; }, 5000));
    test::AttendiFinche([] { return false; }, 300);
    EXPECT_EQ(s.ricevute, (QStringList{QStringLiteral("Multiprotocol Interface: multiprotocol interface not on line"),
                                       QStringLiteral("Multiprotocol Interface: The configured serial port is not available")}));

    v.NotificheAttive(false);
    v.RegistrazioneGuasta();
    test::AttendiFinche([] { return false; }, 300);
    EXPECT_EQ(s.ricevute.size(), 2);
}

#include "test_notifiche.moc"
