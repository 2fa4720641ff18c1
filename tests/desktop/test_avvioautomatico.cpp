// Start at login: the desktop file written and removed in a given autostart
// folder, its Exec line quoted as desktop entries require, the folder from
// XDG_CONFIG_HOME, and a folder that cannot be written.
#include "app/avvioautomatico.h"
#include "support/cartella_temp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ztr;

// The state is asked before writing, after writing and after removal, each time from the folder
// alone, so the file on disk is what decides whether the start at login is on.
TEST(AvvioAutomatico, ScriveEToglieLaVoce)
{
    QTemporaryDir d;
    const QString cartella = d.filePath(QStringLiteral("config/autostart"));   // made when missing
    EXPECT_FALSE(AvvioAutomaticoAttivo(cartella));
    QString errore;
    ASSERT_TRUE(ImpostaAvvioAutomatico(true, cartella, QStringLiteral("/opt/ztr/ztr"),
                                       {QStringLiteral("--home"), QStringLiteral("/home/anna/.local/share/ztr"),
                                        QStringLiteral("--vassoio")}, &errore))
        << errore.toStdString();
    EXPECT_TRUE(AvvioAutomaticoAttivo(cartella));
    const QByteArray voce = test::Contenuto(cartella + QStringLiteral("/ztr.desktop"));
    EXPECT_TRUE(voce.startsWith("[Desktop Entry]\n"));
    // The newline on both sides makes the match a whole line, so a longer key or value that merely
    // contains this text does not pass.
    EXPECT_TRUE(voce.contains("\nType=Application\n"));
    EXPECT_TRUE(voce.contains("\nExec=/opt/ztr/ztr --home /home/anna/.local/share/ztr --vassoio\n")) << voce.toStdString();
    ASSERT_TRUE(ImpostaAvvioAutomatico(false, cartella, {}, {}, &errore));
    EXPECT_FALSE(AvvioAutomaticoAttivo(cartella));
    EXPECT_TRUE(ImpostaAvvioAutomatico(false, cartella, {}, {}, &errore));   // already gone
    EXPECT_TRUE(QDir(cartella).isEmpty());
}

// Each argument is passed alone after the program "p", so the expected line is "p " followed by
// the quoted form.
TEST(AvvioAutomatico, RigaExecTraVirgoletteQuandoServe)
{
    // Two rules apply in turn. Inside quotes a backslash goes before $, " and \, then the desktop
    // file's string escaping doubles every backslash: $HOME becomes \$HOME, then \\$HOME, and a
    // single backslash ends as four. A percent sign is doubled because one alone starts a field
    // code, and needs no quotes. An empty argument must be written as "" or it would vanish from
    // the line.
    const struct {
        QString argomento, riga;
    } casi[] = {
        {QStringLiteral("/home/x/ztr"), QStringLiteral("/home/x/ztr")},
        {QStringLiteral("/home/x y/ztr"), QStringLiteral("\"/home/x y/ztr\"")},
        {QStringLiteral("/d/100%"), QStringLiteral("/d/100%%")},
        {QStringLiteral("/d/$HOME"), QStringLiteral("\"/d/\\\\$HOME\"")},
        {QStringLiteral("/d/a\"b"), QStringLiteral("\"/d/a\\\\\"b\"")},
        {QStringLiteral("/d/a\\b"), QStringLiteral("\"/d/a\\\\\\\\b\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto &c : casi)
        EXPECT_EQ(RigaExec(QStringLiteral("p"), {c.argomento}), QStringLiteral("p ") + c.riga)
            << c.argomento.toStdString();
}

TEST(AvvioAutomatico, CartellaDaXdgConfigHome)
{
    // The environment belongs to the whole process, so the value found here is put back at the end
    // for the tests that follow.
    const QByteArray prima = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/altrove");
    EXPECT_EQ(CartellaAvvioAutomatico(), QStringLiteral("/tmp/altrove/autostart"));
    qputenv("XDG_CONFIG_HOME", "relativa");   // not absolute: ignored
    EXPECT_EQ(CartellaAvvioAutomatico(), QDir::homePath() + QStringLiteral("/.config/autostart"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CartellaAvvioAutomatico(), QDir::homePath() + QStringLiteral("/.config/autostart"));
    // The variable is already unset at this point, so a null value, meaning it was not set before,
    // needs no further step.
    if (!prima.isNull())
        qputenv("XDG_CONFIG_HOME", prima);
}

TEST(AvvioAutomatico, UnaCartellaImpossibileLoDice)
{
    // A folder cannot be made beneath a regular file, whatever the user's permissions, so the
    // failure also occurs when the tests run as root.
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("file")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString errore;
    EXPECT_FALSE(ImpostaAvvioAutomatico(true, f.fileName() + QStringLiteral("/autostart"), QStringLiteral("ztr"), {},
                                        &errore));
    EXPECT_TRUE(errore.contains(f.fileName())) << errore.toStdString();
}
