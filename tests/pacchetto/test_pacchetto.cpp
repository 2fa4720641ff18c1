// The Debian package as a user meets it: unpacked into a scratch root, the
// launcher lays out a program folder per user and starts the program on it.
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "support/cartella_temp.h"
#include "support/simulatore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

struct Esito {
    int codice = -1;
    QString uscita;
};

Esito Esegui(const QString &programma, const QStringList &argomenti,
             const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment(),
             int ms = 120000)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll())};
}

// The package the build made, unpacked into a scratch root.
class Pacchetto : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cartella_ = new QTemporaryDir;
        const QFileInfoList pacchetti = QDir(QStringLiteral(ZTR_PACCHETTO_DIR))
            .entryInfoList({QStringLiteral("ztr_*.deb")}, QDir::Files, QDir::Time);
        if (pacchetti.isEmpty()) {
            errore_ = QStringLiteral("no package in " ZTR_PACCHETTO_DIR);
            return;
        }
        deb_ = pacchetti.first().absoluteFilePath();
        const Esito x = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, radice()});
        if (x.codice != 0)
            errore_ = x.uscita;
        // The installed tree is not the users' to write.
        Esegui(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), radice() + "/opt"});
    }
    static void TearDownTestSuite()
    {
        Esegui(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), radice()});
        delete cartella_;
    }
    void SetUp() override { ASSERT_TRUE(errore_.isEmpty()) << errore_.toStdString(); }

    static QString radice() { return cartella_->filePath(QStringLiteral("radice")); }
    static QString lanciatore() { return radice() + "/usr/bin/ztr"; }

    // The environment of a user whose home is casa.
    static QProcessEnvironment Utente(const QString &casa)
    {
        QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
        a.insert(QStringLiteral("HOME"), casa);
        a.remove(QStringLiteral("XDG_DATA_HOME"));
        a.remove(QStringLiteral("ZTR_CARTELLA"));
        a.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return a;
    }

    static inline QTemporaryDir *cartella_ = nullptr;
    static inline QString deb_, errore_;
};

TEST_F(Pacchetto, PortaProgrammaSimulatoreLanciatoreEVoceDiMenu)
{
    const Esito e = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    for (const char *f : {"./opt/ztr/ztr", "./opt/ztr/ztr-sim", "./opt/ztr/ztr-modelli",
                          "./opt/ztr/Istruzioni/guida1.pdf", "./opt/ztr/Immagini/Ztr.bmp",
                          "./usr/bin/ztr", "./usr/share/applications/ztr.desktop",
                          "./usr/share/icons/hicolor/scalable/apps/ztr.svg"})
        EXPECT_TRUE(e.uscita.contains(QLatin1String(f) + QLatin1Char('\n'))) << f;
    // Every installation draws its own archive password.
    EXPECT_FALSE(e.uscita.contains(QLatin1String("Chiave.stp")));
    EXPECT_FALSE(e.uscita.contains(QLatin1String(".orv")));

    const QString voce = test::Contenuto(radice() + "/usr/share/applications/ztr.desktop");
    EXPECT_TRUE(voce.contains(QLatin1String("\nExec=ztr\n")));
    EXPECT_TRUE(voce.contains(QLatin1String("\nIcon=ztr\n")));
    const Esito info = Esegui(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Depends")});
    for (const char *p : {"libsqlcipher", "qt6-translations-l10n"})
        EXPECT_TRUE(info.uscita.contains(QLatin1String(p))) << p << ": " << info.uscita.toStdString();
}

TEST_F(Pacchetto, OgniUtenteHaLaSuaCartellaCheNonVieneToccataDopo)
{
    QTemporaryDir anna, bruno;
    const QString cartella = anna.filePath(QStringLiteral(".local/share/ztr"));
    const Esito e = Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(anna.path()));
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    ASSERT_TRUE(QFile::exists(cartella + "/Impost.stp"));
    for (const QString &m : NomiModelli())
        EXPECT_TRUE(QFile::exists(cartella + "/Archivi/" + m)) << m.toStdString();
    EXPECT_TRUE(QFile::exists(cartella + "/Istruzioni/guida2.pdf"));
    EXPECT_TRUE(QFile::exists(cartella + "/Immagini/Led_V.bmp"));
    const QFileDevice::Permissions altri = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(cartella + "/Archivi/Chiave.stp").permissions() & altri);
    EXPECT_FALSE(QFileInfo(cartella).permissions() & altri);
    const QString password = LeggiPasswordArchivi(cartella + "/Archivi");
    ASSERT_FALSE(password.isEmpty());
    EXPECT_EQ(QDir(anna.filePath(QStringLiteral(".local/share"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("ztr")});   // nothing left of the layout

    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(bruno.path())).codice, 0);
    EXPECT_NE(LeggiPasswordArchivi(bruno.filePath(QStringLiteral(".local/share/ztr/Archivi"))), password);

    // A later start (an upgrade, say) keeps what the folder holds.
    QFile impost(cartella + "/Impost.stp");
    ASSERT_TRUE(impost.open(QIODevice::WriteOnly | QIODevice::Append));
    impost.write("COM7=/dev/ttyUSB3\r\n");
    impost.close();
    QFile::remove(cartella + "/Archivi/Eventitmp.orv");
    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(anna.path())).codice, 0);
    EXPECT_EQ(LeggiPasswordArchivi(cartella + "/Archivi"), password);
    EXPECT_TRUE(test::Contenuto(cartella + "/Impost.stp").contains("COM7=/dev/ttyUSB3"));
    EXPECT_FALSE(QFile::exists(cartella + "/Archivi/Eventitmp.orv"));
}

TEST_F(Pacchetto, IlProgrammaAvviatoDalLanciatoreRegistraUnEvento)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    QTemporaryDir casa;
    const QString cartella = casa.filePath(QStringLiteral(".local/share/ztr"));
    ASSERT_EQ(Esegui(lanciatore(), {QStringLiteral("--impostazioni")}, Utente(casa.path())).codice, 0);
    QFile impost(cartella + "/Impost.stp");
    ASSERT_TRUE(impost.open(QIODevice::WriteOnly | QIODevice::Truncate));
    impost.write("COM=1\r\nLINGUA=2\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\nCOM1=" + sim.dispositivo().toLocal8Bit() + "\r\n");
    impost.close();

    const QString password = LeggiPasswordArchivi(cartella + "/Archivi");
    {
        ASSERT_TRUE(QFile::copy(cartella + "/Archivi/Anagraficoorg.orv", cartella + "/Archivi/Anagrafico.orv"));
        Archivio db;
        ASSERT_TRUE(db.Apri(cartella + "/Archivi/Anagrafico.orv", password));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
        rs.Aggiungi();
        rs.Imposta("Codice", QStringLiteral("4711"));
        rs.Imposta("Tipo", QStringLiteral("TX"));
        rs.Imposta("Cognome", QStringLiteral("Rossi"));
        ASSERT_TRUE(rs.Aggiorna());
    }

    QProcess ztr;
    ztr.setProcessEnvironment(Utente(casa.path()));
    ztr.setProcessChannelMode(QProcess::ForwardedChannels);
    ztr.start(lanciatore(), {});
    ASSERT_TRUE(ztr.waitForStarted());
    ASSERT_TRUE(sim.attendi(QStringLiteral("IC"), 30000)) << "the program did not identify the interface";

    auto eventi = [&] {
        QStringList codici;
        for (const QDate &d : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
            const QString file = cartella + "/Archivi/Eventi_" + d.toString(QStringLiteral("dd-MM-yyyy")) + ".orv";
            Archivio db;
            Recordset rs;
            if (!QFile::exists(file) || !db.Apri(file, password)
                || !rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot))
                continue;
            for (; !rs.FineSet(); rs.VaiAlSuccessivo())
                codici << rs.Campo("Codice");
        }
        return codici;
    };
    // Lines sent until one is stored: the first may come while the program
    // still finishes its start.
    bool registrato = false;
    for (int i = 0; i < 20 && !registrato && ztr.state() == QProcess::Running; ++i) {
        sim.comando(QStringLiteral("R A 4711 X ."));
        registrato = QTest::qWaitFor([&] { return eventi().contains(QStringLiteral("4711")); }, 1500);
    }
    ztr.terminate();
    if (!ztr.waitForFinished(10000))
        ztr.kill();
    EXPECT_TRUE(registrato);
}

} // namespace
