// One program per program folder, with the program itself: a second start
// on the folder of a running one ends at once without touching its port,
// settings or archives; a start on another folder runs; after a crash the
// folder's lock is taken over.
#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;

#if defined(ZTR_SIM_PATH) && defined(ZTR_PATH)
namespace {

// Every file of the folder with its size and time of change.
QStringList Fotografia(const QString &cartella)
{
    QStringList r;
    QDir d(cartella);
    for (const QFileInfo &f : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        r << f.fileName() + QLatin1Char(' ') + QString::number(f.size()) + QLatin1Char(' ')
                 + QString::number(f.lastModified().toMSecsSinceEpoch());
    for (const QFileInfo &f : QDir(cartella + QStringLiteral("/Archivi")).entryInfoList(QDir::Files | QDir::Hidden))
        r << QStringLiteral("Archivi/") + f.fileName() + QLatin1Char(' ') + QString::number(f.size())
                 + QLatin1Char(' ') + QString::number(f.lastModified().toMSecsSinceEpoch());
    return r;
}

void Avvia(QProcess &p, const QString &cartella)
{
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(ZTR_PATH), {QStringLiteral("--home"), cartella});
    ASSERT_TRUE(p.waitForStarted(10000));
}

void Termina(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

TEST(IstanzaProcessi, UnaSecondaSullaStessaCartellaFiniscePrimaDiToccareQualcosa)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    test::CartellaTemp dir;
    dir.impostazioni({"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1", "COM1=" + sim.dispositivo()});
    QProcess prima;
    Avvia(prima, dir.percorso());
    ASSERT_TRUE(sim.attendi(QStringLiteral("IC"), 30000)) << "the first start did not identify the interface";
    QTest::qWait(500);
    const QStringList prima_ = Fotografia(dir.percorso());

    QProcess seconda;
    Avvia(seconda, dir.percorso());
    ASSERT_TRUE(seconda.waitForFinished(10000)) << "the second start did not end";
    EXPECT_EQ(seconda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(seconda.exitCode(), 0);
    EXPECT_FALSE(sim.attendi(QStringLiteral("IC"), 1500)) << "the second start spoke to the interface";
    EXPECT_EQ(Fotografia(dir.percorso()), prima_);
    EXPECT_EQ(prima.state(), QProcess::Running);

    // Another folder is another program.
    test::CartellaTemp altra;
    QProcess terza;
    Avvia(terza, altra.percorso());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(altra.percorso("Impost.stp")); }, 20000));
    EXPECT_EQ(terza.state(), QProcess::Running);
    Termina(terza);

    // A crash leaves the lock behind; the next start takes it over.
    prima.kill();
    ASSERT_TRUE(prima.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(dir.percorso(".ztr.lock")));
    QProcess dopo;
    Avvia(dopo, dir.percorso());
    EXPECT_TRUE(sim.attendi(QStringLiteral("IC"), 30000)) << "the start after a crash did not run";
    EXPECT_EQ(dopo.state(), QProcess::Running);
    // An orderly end (SIGTERM) gives the folder back.
    Termina(dopo);
    EXPECT_FALSE(QFileInfo::exists(dir.percorso(".ztr.lock")));
}

#endif
