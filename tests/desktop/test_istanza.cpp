// One program per folder, within one process: a later start on the same
// folder (from another thread, as it would be from another process) asks the
// owner to come forward; another folder is free; a folder that cannot hold
// the lock runs unguarded; a stranger's bytes on the socket are ignored.
#include "app/istanza.h"
#include "support/attesa.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace ztr;

namespace {

// Acquisisci on another thread, the owner's loop running meanwhile.
IstanzaUnica::Esito AltroAvvio(const QString &cartella)
{
    std::atomic<int> esito{-1};
    std::unique_ptr<QThread> t(QThread::create([&] {
        IstanzaUnica seconda;
        esito = seconda.Acquisisci(cartella, 3000);
    }));
    t->start();
    test::AttendiFinche([&] { return t->isFinished(); }, 10000);
    t->wait();
    return IstanzaUnica::Esito(esito.load());
}

} // namespace

TEST(IstanzaUnica, UnaSecondaSullaStessaCartellaChiamaLaPrimaUnAltraCartellaVa)
{
    QTemporaryDir a, b;
    IstanzaUnica prima;
    ASSERT_EQ(prima.Acquisisci(a.path()), IstanzaUnica::Prima) << prima.UltimoErrore().toStdString();
    QSignalSpy richieste(&prima, &IstanzaUnica::MostraRichiesta);
    EXPECT_EQ(AltroAvvio(a.path()), IstanzaUnica::GiaAttiva);
    EXPECT_TRUE(test::AttendiFinche([&] { return richieste.count() == 1; }));
    // The same folder by another spelling is the same folder.
    EXPECT_EQ(AltroAvvio(a.path() + QStringLiteral("/./")), IstanzaUnica::GiaAttiva);
    EXPECT_EQ(AltroAvvio(b.path()), IstanzaUnica::Prima);
    EXPECT_TRUE(QFile::exists(IstanzaUnica::FileBlocco(a.path())));
}

TEST(IstanzaUnica, AllaFineLaCartellaTornaLibera)
{
    QTemporaryDir a;
    {
        IstanzaUnica prima;
        ASSERT_EQ(prima.Acquisisci(a.path()), IstanzaUnica::Prima);
    }
    EXPECT_FALSE(QFile::exists(IstanzaUnica::FileBlocco(a.path())));
    EXPECT_EQ(AltroAvvio(a.path()), IstanzaUnica::Prima);
}

TEST(IstanzaUnica, UnaCartellaSenzaBloccoPossibileVaSenzaGuardia)
{
    QTemporaryDir a;
    QFile f(a.filePath(QStringLiteral("file")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    IstanzaUnica i;
    EXPECT_EQ(i.Acquisisci(f.fileName() + QStringLiteral("/sotto")), IstanzaUnica::SenzaBlocco);
    EXPECT_TRUE(i.UltimoErrore().contains(QLatin1String(".ztr.lock"))) << i.UltimoErrore().toStdString();
}

TEST(IstanzaUnica, UnEstraneoSulSocketNonChiedeNulla)
{
    QTemporaryDir a;
    IstanzaUnica prima;
    ASSERT_EQ(prima.Acquisisci(a.path()), IstanzaUnica::Prima);
    QSignalSpy richieste(&prima, &IstanzaUnica::MostraRichiesta);
    QLocalSocket s;
    s.connectToServer(IstanzaUnica::NomeSocket(a.path()));
    ASSERT_TRUE(s.waitForConnected(2000));
    s.write("rm -rf /\n");
    s.flush();
    EXPECT_TRUE(test::AttendiFinche([&] { return s.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(richieste.count(), 0);
    EXPECT_EQ(AltroAvvio(a.path()), IstanzaUnica::GiaAttiva);   // still serving
}
