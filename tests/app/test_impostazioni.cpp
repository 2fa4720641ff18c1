/*
 * Checks how the settings file Impost.stp is searched, changed and rebuilt. The tests write its
 * lines into a program folder of their own, call the read and write functions, and compare the
 * whole file, so line order and the CR LF endings count too. The program folder is shared global
 * state, which is why a test creates its CartellaProgramma before calling anything.
 */
#include <gtest/gtest.h>
#include "app/impostazioni.h"
#include "app/globali.h"
#include "support/programma/principale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ztr;

TEST(Impostazioni, RegolaDiLettura)
{
    test::CartellaProgramma dir(false);
    // A key matches anywhere in a line: COM is found in XCOM=5, so the answer is 5 and the later
    // COM=3 is not reached.
    dir.impostazioni({"XCOM=5", "COM=3", "PRN= 2 ", "LINGUA=2", "COM1=/dev/ttyUSB0",
                      "CHECK=15", "CHECK=30", "NOTA=PRN=9"});
    struct { const char *chiave, *valore; } casi[] = {
        {"COM", "5"},           // the key anywhere in the first line containing it
        {"PRN", "2"},           // blanks trimmed
        {"CHECK", "15"},        // first line wins
        {"PRTC", ""},           // missing key
        {"LINGUA", "2"},
        {"COM1", "/dev/ttyUSB0"},
        {"COM2", ""},
    };
    for (auto &c : casi)
        EXPECT_EQ(LeggiImpostazione(c.chiave), c.valore) << c.chiave;
    EXPECT_EQ(DispositivoCom(1), "/dev/ttyUSB0");
    // COM3 has no line here, so the port number gives the device: 3 becomes ttyS2, one less.
    EXPECT_EQ(DispositivoCom(3), "/dev/ttyS2");
}

TEST(Impostazioni, RigheDiDispositivoNonSonoChiavi)
{
    test::CartellaProgramma dir(false);
    dir.impostazioni({"COM1=/dev/serial/PRN=X", "PRN=1", "COM=2"});
    EXPECT_EQ(LeggiImpostazione("PRN"), "1");
    // The device path holds PRN=X, which must be neither read as the key nor overwritten.
    ASSERT_TRUE(ScriviImpostazione("PRN", "PRN=4"));
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM1=/dev/serial/PRN=X\r\nPRN=4\r\nCOM=2\r\n");
}

TEST(Impostazioni, ScritturaSostituisceOAccoda)
{
    test::CartellaProgramma dir(false);
    // Writing CHECK replaces both of its lines in place, so no stale CHECK=5 is left behind.
    dir.impostazioni({"COM=1", "CHECK=60", "LINGUA=1", "CHECK=5"});
    ASSERT_TRUE(ScriviImpostazione("CHECK", "CHECK=15"));
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM=1\r\nCHECK=15\r\nLINGUA=1\r\nCHECK=15\r\n");
    ASSERT_TRUE(ScriviImpostazione("PRTC", "PRTC=3"));
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM=1\r\nCHECK=15\r\nLINGUA=1\r\nCHECK=15\r\nPRTC=3\r\n");
    EXPECT_EQ(LeggiImpostazione("PRTC"), "3");
}

TEST(Impostazioni, PredefiniteCinqueRighe)
{
    test::CartellaProgramma dir(false);
    // The printer index comes from this hook; with the hook removed, PRN is written as -1.
    ImpostaIndiceStampanteCorrente([] { return 1; });
    ASSERT_TRUE(ScriviImpostazioniPredefinite(4));
    ImpostaIndiceStampanteCorrente(nullptr);
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM=0\r\nLINGUA=4\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=1\r\n");
    ASSERT_TRUE(ScriviImpostazioniPredefinite(2));
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM=0\r\nLINGUA=2\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\n");
}

// A settings file that is there but cannot be read is never replaced by the
// one new line; a write that fails says why.
TEST(Impostazioni, FileIlleggibileNonSiRiscrive)
{
    test::CartellaProgramma dir(false);
    const QString file = dir.percorso("Impost.stp");
    ASSERT_TRUE(QDir().mkpath(dir.percorso("altrove")));
    // A link to a directory exists under the file's name, but opening it for reading fails.
    ASSERT_TRUE(QFile::link(dir.percorso("altrove"), file));   // exists, cannot be read
    QString errore;
    EXPECT_FALSE(ScriviImpostazione("COM", "COM=2", &errore));
    EXPECT_TRUE(errore.contains(file)) << errore.toStdString();
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), dir.percorso("altrove"));
    EXPECT_TRUE(QDir(dir.percorso("altrove")).isEmpty());

    // The folder cannot take the new file: false, with the path.
    test::CartellaProgramma altra(false);
    altra.impostazioni({"COM=1"});
    ImpostaCartellaProgramma(altra.percorso("non-esiste"));
    errore.clear();
    EXPECT_FALSE(ScriviImpostazione("COM", "COM=2", &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(ScriviImpostazioniPredefinite(2, &errore));
    EXPECT_TRUE(errore.contains("non-esiste")) << errore.toStdString();
}
