// The file dialogs of the windows: the folder they open in.
#include "ui/dialoghi.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ztr;

// The user's documents folder first (not the folder the program started
// from), then the folder of the file chosen last; a folder gone since
// falls back to the documents.
TEST(Dialoghi, NeiDocumentiLaPrimaVoltaPoiNellUltimaCartella)
{
    QTemporaryDir casa;
    const QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral("config")).toLocal8Bit());
    ASSERT_TRUE(QDir(casa.path()).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(QDir(casa.path()).mkpath(QStringLiteral("altra")));
    const QString documenti = casa.filePath(QStringLiteral("Documents"));
    const QString altra = casa.filePath(QStringLiteral("altra"));

    EXPECT_EQ(CartellaDialoghi(), documenti);
    EXPECT_EQ(NellaCartellaDialoghi(QStringLiteral("LISTA.pdf")), documenti + QStringLiteral("/LISTA.pdf"));
    RicordaCartella(QString());   // a cancelled dialog changes nothing
    EXPECT_EQ(CartellaDialoghi(), documenti);
    RicordaCartella(altra + QStringLiteral("/utenti.csv"));
    EXPECT_EQ(CartellaDialoghi(), altra);
    ASSERT_TRUE(QDir(altra).removeRecursively());
    EXPECT_EQ(CartellaDialoghi(), documenti);

    qputenv("HOME", home);
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
}
