#include <gtest/gtest.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace ztr;
using ztr::test::Contenuto;

namespace {

void AggiungiUtente(Recordset &rs, const QString &codice, const QString &tipo, const QString &cognome = {})
{
    ASSERT_TRUE(rs.Aggiungi());
    rs.Imposta("Codice", codice);
    rs.Imposta("Tipo", tipo);
    rs.Imposta("Cognome", cognome);
    ASSERT_TRUE(rs.Aggiorna()) << rs.UltimoErrore().toStdString();
}
} // namespace

class ArchivioTest : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    QString copia(const QString &modello, const QString &nome)
    {
        const QString p = dir.percorso("Archivi/" + nome);
        EXPECT_TRUE(CopiaFile(dir.percorso("Archivi/" + modello), p));
        return p;
    }
};

TEST_F(ArchivioTest, ModelliHannoTabelleECampi)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(dir.percorso("Archivi/Fascieorg.orv"), dir.password()));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::FasciePerInizio, Recordset::Snapshot));
    const QStringList attesi = {"Lunedi", "Martedi", "Mercoledi", "Giovedi", "Venerdi",
                                "Sabato", "Domenica", "Da", "A"};
    ASSERT_EQ(rs.NumeroCampi(), attesi.size());
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(rs.NomeCampo(i), attesi[i]);

    Archivio ana;
    ASSERT_TRUE(ana.Apri(dir.percorso("Archivi/Anagraficoorg.orv"), dir.password()));
    Recordset pw;
    ASSERT_TRUE(pw.Apri(ana, sql::TabellaPassword, Recordset::Dynaset));
    ASSERT_EQ(pw.NumeroRecord(), 1);
    EXPECT_EQ(pw.Campo("PassProg"), "");
    EXPECT_EQ(pw.Campo("PassUte"), "");
    EXPECT_EQ(pw.Campo("PassUtility"), "");
}

TEST_F(ArchivioTest, PasswordErrataOFileMancanteRifiutati)
{
    Archivio db;
    EXPECT_FALSE(db.Apri(dir.percorso("Archivi/Eventiorg.orv"), "sbagliata123"));
    EXPECT_FALSE(db.Aperto());
    EXPECT_FALSE(db.Apri(dir.percorso("Archivi/Manca.orv"), dir.password()));
    EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Manca.orv")));
    QFile rotto(dir.percorso("Archivi/Rotto.orv"));
    rotto.open(QIODevice::WriteOnly);
    rotto.write("not a database at all, just text");
    rotto.close();
    EXPECT_FALSE(db.Apri(rotto.fileName(), dir.password()));
    EXPECT_TRUE(db.Apri(dir.percorso("Archivi/Eventiorg.orv"), dir.password()));
}

TEST_F(ArchivioTest, DynasetVedeSubitoIlNuovoSnapshotSoloDopoRequery)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(copia("Anagraficoorg.orv", "Anatmp.$$$"), dir.password()));
    Recordset dyn, snap;
    ASSERT_TRUE(dyn.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    ASSERT_TRUE(snap.Apri(db, sql::UtentiPerCodice, Recordset::Snapshot));
    EXPECT_TRUE(dyn.FineSet());
    AggiungiUtente(dyn, "12345", "TX", "Rossi");
    AggiungiUtente(dyn, "777", "DKS");
    EXPECT_EQ(dyn.NumeroRecord(), 2);
    EXPECT_EQ(snap.NumeroRecord(), 0);
    EXPECT_FALSE(snap.Aggiungi());
    ASSERT_TRUE(snap.Riesegui());
    ASSERT_EQ(snap.NumeroRecord(), 2);
    EXPECT_EQ(snap.Campo("Codice"), "12345");   // ORDER BY Codice, as texts
    EXPECT_EQ(snap.Campo(2), "Rossi");
    EXPECT_EQ(snap.Campo("Note"), "");

    // Edit and delete through the dynaset.
    dyn.VaiAlPrimo();
    ASSERT_TRUE(dyn.Modifica());
    dyn.Imposta("Nome", "Mario");
    ASSERT_TRUE(dyn.Aggiorna());
    EXPECT_EQ(dyn.Campo("Nome"), "Mario");
    ASSERT_TRUE(dyn.Elimina());
    dyn.VaiAlSuccessivo();
    EXPECT_EQ(dyn.Campo("Codice"), "777");
    dyn.VaiAlSuccessivo();
    EXPECT_TRUE(dyn.FineSet());
    dyn.VaiAllUltimo();
    EXPECT_EQ(dyn.Posizione(), 0);
    EXPECT_TRUE(snap.Riesegui());
    EXPECT_EQ(snap.NumeroRecord(), 1);
}

TEST_F(ArchivioTest, RequerySuUnaSecondaConnessione)
{
    const QString giorno = copia("Eventiorg.orv", "Eventi_05-03-2004.orv");
    Archivio scrittore, lettore;
    ASSERT_TRUE(scrittore.Apri(giorno, dir.password()));
    ASSERT_TRUE(lettore.Apri(giorno, dir.password()));
    Recordset eventi, vista;
    ASSERT_TRUE(eventi.Apri(scrittore, sql::EventiPerDataOra, Recordset::Dynaset));
    ASSERT_TRUE(vista.Apri(lettore, sql::EventiPerDataOraProg, Recordset::Snapshot));
    for (const char *ora : {"08:05:09", "08:05:10"}) {
        ASSERT_TRUE(eventi.Aggiungi());
        eventi.Imposta("Codice", "12345");
        eventi.Imposta("Data", "05-03-2004");
        eventi.Imposta("Ora", ora);
        eventi.Imposta("DataOrd", "20040305");
        ASSERT_TRUE(eventi.Aggiorna());
    }
    EXPECT_EQ(vista.NumeroRecord(), 0);
    ASSERT_TRUE(vista.Riesegui());
    ASSERT_EQ(vista.NumeroRecord(), 2);
    EXPECT_EQ(vista.Campo("ProgEv"), "1");
    vista.VaiAllUltimo();
    EXPECT_EQ(vista.Campo("ProgEv"), "2");
    EXPECT_EQ(vista.Campo("Ora"), "08:05:10");
    EXPECT_EQ(vista.Campo("AbCh"), "");
}

TEST_F(ArchivioTest, CriterioConApiciConfrontatoComeTesto)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(copia("Anagraficoorg.orv", "Anatmp.$$$"), dir.password()));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    AggiungiUtente(rs, "12'34", "TX", "D'Amico");
    AggiungiUtente(rs, "5", "TX");
    AggiungiUtente(rs, "5", "DKS");

    struct { Criterio c; bool trovato; QString cognome; } casi[] = {
        {{{"Codice", "12'34"}}, true, "D'Amico"},
        {{{"Codice", "12' OR '1'='1"}}, false, ""},
        {{{"Codice", "' OR ''='"}}, false, ""},
        {{{"Cognome", "D'Amico"}, {"Tipo", "TX"}}, true, "D'Amico"},
        {{{"Codice", "5"}, {"Tipo", "DKS"}}, true, ""},
        {{{"Codice", ""}}, false, ""},
        {{{"Campo", "x"}}, false, ""},
    };
    for (auto &k : casi) {
        rs.VaiAlPrimo();
        EXPECT_EQ(rs.TrovaPrimo(k.c), k.trovato);
        EXPECT_EQ(rs.NessunaCorrispondenza(), !k.trovato);
        if (k.trovato) {
            EXPECT_EQ(rs.Campo("Cognome"), k.cognome);
        }
    }
    rs.TrovaPrimo({{"Codice", "5"}, {"Tipo", "DKS"}});
    EXPECT_EQ(rs.Campo("Tipo"), "DKS");
    // A parameter of a condition is bound, never pasted.
    Recordset cerca;
    ASSERT_TRUE(cerca.Apri(db, QString("SELECT * FROM Utenti WHERE Cognome=?"), Recordset::Snapshot,
                           {"D'Amico"}));
    EXPECT_EQ(cerca.NumeroRecord(), 1);
    ASSERT_TRUE(cerca.Apri(db, QString("SELECT * FROM Utenti WHERE Cognome=?"), Recordset::Snapshot,
                           {"x' OR '1'='1"}));
    EXPECT_EQ(cerca.NumeroRecord(), 0);
}

TEST_F(ArchivioTest, SostituzioneAtomicaSopravviveAUnCrollo)
{
    const QString bersaglio = copia("Fascieorg.orv", "Fascie.orv");
    const QByteArray prima = Contenuto(bersaglio);
    const QString nuovo = dir.percorso("Archivi/Fascie.$$$");
    {
        ASSERT_TRUE(CopiaFile(bersaglio, nuovo));
        Archivio db;
        ASSERT_TRUE(db.Apri(nuovo, dir.password()));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::FasciePerInizio, Recordset::Dynaset));
        ASSERT_TRUE(rs.Aggiungi());
        rs.Imposta("Lunedi", "X");
        rs.Imposta("Da", "08:00");
        rs.Imposta("A", "18:00");
        ASSERT_TRUE(rs.Aggiorna());
    }
    // The crash comes after the new content is on disk and before the rename.
    QString temporaneo;
    test::ImpostaPrimaDelRinomina([&](const QString &t) {
        temporaneo = t;
        EXPECT_TRUE(QFile::exists(t));
        return false;
    });
    EXPECT_FALSE(CopiaFile(nuovo, bersaglio));
    test::ImpostaPrimaDelRinomina({});
    EXPECT_EQ(Contenuto(bersaglio), prima);
    EXPECT_FALSE(QFile::exists(temporaneo));

    ASSERT_TRUE(CopiaFile(nuovo, bersaglio));
    EXPECT_EQ(Contenuto(bersaglio), Contenuto(nuovo));
    Archivio db;
    ASSERT_TRUE(db.Apri(bersaglio, dir.password()));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::FasciePerInizio, Recordset::Snapshot));
    EXPECT_EQ(rs.NumeroRecord(), 1);
    EXPECT_EQ(rs.Campo(0), "X");
    EXPECT_EQ(rs.Campo(1), " ");
}

TEST_F(ArchivioTest, LaShellSqlcipherApreConLaPassword)
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    auto esegui = [&](const QString &pw) {
        QProcess p;
        p.start(shell, {dir.percorso("Archivi/Anagraficoorg.orv")});
        p.write(QString("PRAGMA key='%1';\nSELECT count(*) FROM Password;\n").arg(pw).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(esegui(dir.password()), "1");
    EXPECT_NE(esegui("altrapassword"), "1");
}
