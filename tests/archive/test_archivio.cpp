/*
 * Exercises the encrypted archives: opening them, reading and changing records, inserting events,
 * and copying, renaming or replacing the files. The fixture gives a test a temporary folder with
 * the templates in Archivi, and a template is copied before records are written. Dynaset and
 * Snapshot record sets differ in when they see new records. Event archives keep fresh records in a
 * -wal file next to the main one, which the file operations have to take into account. Further
 * tests compare the page encryption with the sqlcipher shell and the memory locks with what Linux
 * reports.
 */
#include <gtest/gtest.h>
#include "archive/archivio.h"
#include "archive/cifratura.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sqlcipher/sqlite3.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

using namespace ztr;
using ztr::test::Contenuto;

namespace {

// Adds one record through a dynaset: Aggiungi opens it, Imposta fills fields, Aggiorna writes it.
// A failed assertion returns from this helper alone, and the calling test goes on.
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
    // Copies a template to a working name and returns the full path. It uses EXPECT because an
    // ASSERT cannot leave a function that returns a value.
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
    // SQLite can create a missing file when it opens it; here a failed open must leave none
    // behind.
    EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Manca.orv")));
    // Told in the program's language; in English where none is loaded.
    const QString manca = dir.percorso("Archivi/Manca.orv");
    // Messages are global, so an earlier test may have loaded a language; the English fallback is
    // checked when none is.
    if (msgFileNotFound.isEmpty())
        EXPECT_EQ(db.UltimoErrore(), "file not found: " + manca);
    CaricaMessaggi(LinguaItaliano);
    EXPECT_FALSE(db.Apri(manca, dir.password()));
    EXPECT_EQ(db.UltimoErrore(), "file non trovato: " + manca);
    CaricaMessaggi(LinguaInglese);
    QFile rotto(dir.percorso("Archivi/Rotto.orv"));
    rotto.open(QIODevice::WriteOnly);
    rotto.write("not a database at all, just text");
    rotto.close();
    EXPECT_FALSE(db.Apri(rotto.fileName(), dir.password()));
    // The same object opens a good archive after the failures, so a failed Apri must leave it
    // reusable.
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
    // The snapshot keeps the rows of its last query: still none, until Riesegui runs it again.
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
    // Deletion takes 12345 out of the set but leaves the position ahead of the next record, so one
    // VaiAlSuccessivo lands on 777 and does not skip it.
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
    // Reader and writer have separate connections, so the view can show a record only after it is
    // committed and the query is run again.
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

    // Quotes in a value are plain characters: the two OR texts match no code. Pairs are combined,
    // so code 5 with DKS finds the third user, not the second. An unknown field name counts as not
    // found.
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
        // The scope closes the archive before its file is copied, so nothing is pending in a
        // journal or an open connection.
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
    // Returning false from the hook stops CopiaFile between writing and renaming; the target must
    // keep its old bytes and the temporary file must go.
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
    // Martedi was not set, and reads back as one blank, not as an empty text.
    EXPECT_EQ(rs.Campo(1), " ");
}

TEST_F(ArchivioTest, LaShellSqlcipherApreConLaPassword)
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    // Runs the stock shell on a file and returns what it prints. The key has to come before the
    // query, since SQLCipher needs it to read the first page; with a wrong key the output is
    // something other than the count.
    auto esegui = [&](const QString &pw, const QString &file = {}, const char *tabella = "Password") {
        QProcess p;
        p.start(shell, {file.isEmpty() ? dir.percorso("Archivi/Anagraficoorg.orv") : file});
        p.write(QString("PRAGMA key='%1';\nSELECT count(*) FROM %2;\n").arg(pw, tabella).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(esegui(dir.password()), "1");
    EXPECT_NE(esegui("altrapassword"), "1");

    // Every template, and a day archive with events still in its log.
    struct { const char *file, *tabella, *righe; } casi[] = {
        {"Fascieorg.orv", "Fascie", "0"}, {"Ferieorg.orv", "Giorni", "0"},
        {"Eventiorg.orv", "Eventi", "0"}, {"Eventitmp.orv", "Eventi", "0"},
        {"Eventi_05-03-2004.orv", "Eventi", "2"},
    };
    // This archive stays open to the end of the test, because closing it would fold the log in;
    // the shell must find the two events in the -wal file.
    const QString giorno = copia("Eventiorg.orv", "Eventi_05-03-2004.orv");
    Archivio db;
    ASSERT_TRUE(db.Apri(giorno, dir.password()));
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
    for (const char *ora : {"08:05:09", "08:05:10"})
        ASSERT_TRUE(ins.Esegui({"12345", "05-03-2004", ora, "TX", "A", "", "", "20040305"}));
    for (const auto &c : casi)
        EXPECT_EQ(esegui(dir.password(), dir.percorso(QString("Archivi/") + c.file), c.tabella), c.righe) << c.file;
}

// The page encryption installed in place of the library's own writes what
// the stock shell reads and reads what it writes, over many pages, in a
// transaction and one commit at a time.
TEST_F(ArchivioTest, CifraturaPropriaEQuellaDellaShellSiLeggonoAVicenda)
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    ASSERT_TRUE(InstallaCifratura());
    ASSERT_TRUE(CifraturaInstallata());
    auto esegui = [&](const QString &file, const QString &sql) {
        QProcess p;
        p.start(shell, {file});
        p.write(QString("PRAGMA key='%1';\n%2\n").arg(dir.password(), sql).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // A short fingerprint of the table: the number of records, a sum that ties code lengths to
    // their numbers, and the latest time. A lost or renumbered record changes it.
    const char somma[] = "SELECT count(*), sum(length(Codice) * ProgEv), max(Ora) FROM Eventi;";
    auto sommaQui = [&](Archivio &db) {
        Lettura q;
        EXPECT_TRUE(q.Prepara(db, somma));
        EXPECT_TRUE(q.Avanza()) << q.UltimoErrore().toStdString();
        // The bars imitate the shell's column separator, so both results can be compared as text.
        return QString("%1|%2|%3").arg(QString(q.Campo(0)), QString(q.Campo(1)), QString(q.Campo(2)));
    };

    // Written by the shell, read here.
    const QString daShell = copia("Eventiorg.orv", "Eventi_01-02-2004.orv");
    // The code is a multiple of 7919 and the time counts seconds: record 3000 has 3000 / 60 % 60 =
    // 50 minutes and is stored as 00:50:00. The expected 0|0|0 is the checkpoint's answer, not
    // busy and no frames left in the truncated log; delete is the new journal mode.
    EXPECT_EQ(esegui(daShell, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) "
                              "SELECT i * 7919, '01-02-2004', printf('%02d:%02d:%02d', i / 3600, i / 60 % 60, i % 60), "
                              "'TX', 'A', '', '', '20040201' FROM n; PRAGMA wal_checkpoint(TRUNCATE);"
                              "PRAGMA journal_mode=DELETE;"),
              "0|0|0\ndelete");
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(daShell, dir.password(), Archivio::Scrittura::Lettura)) << db.UltimoErrore().toStdString();
        EXPECT_EQ(sommaQui(db), esegui(daShell, somma));
        EXPECT_TRUE(sommaQui(db).startsWith("3000|"));
    }

    // Written here, in one transaction and then one commit per record, read by the shell.
    const QString qui = copia("Eventiorg.orv", "Eventi_02-02-2004.orv");
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(qui, dir.password()));
        Inserimento ins;
        // The transaction puts 3000 records into one commit; after Conferma the same prepared
        // insert commits ten more one by one, so the encryption is tried on large and small
        // writes.
        ASSERT_TRUE(db.Esegui(sql::Inizia));
        ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
        for (int i = 1; i <= 3000; ++i)
            ASSERT_TRUE(ins.Esegui({QString::number(i * 7919), "02-02-2004", QString::number(100000 + i), "TX", "B", "",
                                    "", "20040202"}));
        ASSERT_TRUE(db.Esegui(sql::Conferma));
        for (int i = 3001; i <= 3010; ++i)
            ASSERT_TRUE(ins.Esegui({QString::number(i), "02-02-2004", QString::number(100000 + i), "TX", "B", "", "",
                                    "20040202"}));
        // The archive is still open here, so the shell also has to decrypt pages from the log.
        EXPECT_EQ(sommaQui(db), esegui(qui, somma));
        EXPECT_TRUE(sommaQui(db).startsWith("3010|"));
    }
    EXPECT_EQ(esegui(qui, "PRAGMA integrity_check;"), "ok");
}

namespace {
// Whether the system holds the page of an address locked (VmFlags "lo").
bool BloccataDalSistema(const void *indirizzo)
{
    // The kernel splits a mapping where the lock state changes, so the flags of the range that
    // holds the address speak for its page. If smaps cannot be read the answer is false, like an
    // unlocked page.
    QFile f("/proc/self/smaps");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto a = reinterpret_cast<quintptr>(indirizzo);
    bool dentro = false;
    for (const QByteArray &riga : f.readAll().split('\n')) {
        const QList<QByteArray> campi = riga.split(' ');
        // A range line starts with hexadecimal limits such as 7f00-8f00; the other lines of the
        // block start with a name. The flags line follows its range, so dentro remembers whether
        // the address was in the last one.
        if (!campi.isEmpty() && campi[0].contains('-') && !riga.startsWith("VmFlags")) {
            const QList<QByteArray> estremi = campi[0].split('-');
            bool ok1 = false, ok2 = false;
            const quintptr da = estremi.value(0).toULongLong(&ok1, 16), a2 = estremi.value(1).toULongLong(&ok2, 16);
            if (ok1 && ok2)
                dentro = a >= da && a < a2;
        } else if (dentro && riga.startsWith("VmFlags:"))
            return riga.contains(" lo");
    }
    return false;
}
} // namespace

// The locks SQLCipher takes on its key buffers: a page stays locked while any
// buffer on it is (the system's unlock would release the page under the
// other); idle pages are kept locked only up to a bound; ranges locked or
// unlocked elsewhere reach the system as they are.
TEST(PagineBloccate, UnaPaginaRestaBloccataFinchéUnBufferLaUsa)
{
    const size_t pagina = size_t(sysconf(_SC_PAGESIZE));
    // Forty-eight pages more than may stay idle, so that the loop below must push some out.
    constexpr int Pagine = PagineInattiveMassime + 48;
    auto *area = static_cast<char *>(std::aligned_alloc(pagina, pagina * Pagine));
    ASSERT_NE(area, nullptr);
    std::memset(area, 0, pagina * Pagine);

    // Two buffers on one page.
    ASSERT_EQ(mlock(area + 16, 64), 0);
    ASSERT_EQ(mlock(area + 200, 96), 0);
    EXPECT_TRUE(BloccataDalSistema(area));
    ASSERT_EQ(munlock(area + 16, 64), 0);
    EXPECT_TRUE(BloccataDalSistema(area)) << "unlocked under a buffer still in use";
    // A buffer across two pages locks both.
    ASSERT_EQ(mlock(area + 2 * pagina - 8, 16), 0);
    EXPECT_TRUE(BloccataDalSistema(area + pagina));
    EXPECT_TRUE(BloccataDalSistema(area + 2 * pagina));
    ASSERT_EQ(munlock(area + 2 * pagina - 8, 16), 0);
    ASSERT_EQ(munlock(area + 200, 96), 0);

    // Many pages left idle: no more than a bound of them stays locked.
    const size_t prima = PagineBloccateOra();
    for (int i = 3; i < Pagine; ++i) {
        ASSERT_EQ(mlock(area + i * pagina, 32), 0);
        ASSERT_EQ(munlock(area + i * pagina, 32), 0);
    }
    // The bound is relative to the pages already counted, since other locks of the process may be
    // in the total; the system's own view is checked afterwards on this area.
    EXPECT_LE(PagineBloccateOra(), prima + PagineInattiveMassime + 1);
    int ancora = 0;
    for (int i = 0; i < Pagine; ++i)
        ancora += BloccataDalSistema(area + i * pagina);
    EXPECT_LE(ancora, PagineInattiveMassime + 1);

    // Locked by the system directly, unlocked here; and a large range.
    ASSERT_EQ(syscall(SYS_mlock, area + 40 * pagina, pagina), 0);
    ASSERT_EQ(munlock(area + 40 * pagina, 8), 0);
    EXPECT_FALSE(BloccataDalSistema(area + 40 * pagina));
    ASSERT_EQ(mlock(area, pagina * Pagine), 0);
    EXPECT_TRUE(BloccataDalSistema(area + 50 * pagina));
    ASSERT_EQ(munlock(area, pagina * Pagine), 0);
    EXPECT_FALSE(BloccataDalSistema(area + 50 * pagina));
    std::free(area);
}

namespace {
// A record of a day archive in the order of sql::AggiungiEvento.
QStringList Evento(const QString &codice, const QString &ora = "08:05:09")
{
    // Eight values, as the insert binds them by position: Codice, Data, Ora, Tipo, Canale, AbCh,
    // ZtrDis, DataOrd. ProgEv is left to the archive.
    return {codice, "05-03-2004", ora, "TX", "A", "", "", "20040305"};
}

qint64 Conta(Archivio &db, const char *tabella = "Eventi")
{
    Recordset rs;
    rs.Apri(db, QString("SELECT * FROM %1").arg(tabella), Recordset::Snapshot);
    return rs.NumeroRecord();
}

QString Pragma(Archivio &db, const char *pragma)
{
    sqlite3_stmt *st = nullptr;
    QString v;
    if (sqlite3_prepare_v2(db.Connessione(), (QByteArray("PRAGMA ") + pragma).constData(), -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}
} // namespace

TEST_F(ArchivioTest, ModelliConUnSoloSaleEIlModoDiScritturaGiusto)
{
    // One salt for every template: the key is derived once per installation.
    const QByteArray sale = Contenuto(dir.percorso("Archivi/Anagraficoorg.orv")).left(16);
    struct { const char *modello; Archivio::Scrittura scrittura; const char *registro, *sincronia; } casi[] = {
        {"Anagraficoorg.orv", Archivio::Scrittura::Durevole, "delete", "2"},
        {"Fascieorg.orv", Archivio::Scrittura::Durevole, "delete", "2"},
        {"Ferieorg.orv", Archivio::Scrittura::Durevole, "delete", "2"},
        {"Eventiorg.orv", Archivio::Scrittura::Durevole, "wal", "2"},
        {"Eventitmp.orv", Archivio::Scrittura::Provvisoria, "wal", "0"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.modello);
        EXPECT_EQ(Contenuto(dir.percorso(QString("Archivi/") + c.modello)).left(16), sale);
        Archivio db;
        ASSERT_TRUE(db.Apri(copia(c.modello, QString("Copia_") + c.modello), dir.password(), c.scrittura));
        EXPECT_EQ(Pragma(db, "journal_mode"), c.registro);
        EXPECT_EQ(Pragma(db, "synchronous"), c.sincronia);
    }
    // A folder that already has some templates gives the missing ones their salt.
    QFile::remove(dir.percorso("Archivi/Ferieorg.orv"));
    // The other templates are still there, so the new one must take their salt instead of a random
    // one.
    ASSERT_TRUE(CreaModelli(dir.percorso("Archivi"), dir.password()));
    EXPECT_EQ(Contenuto(dir.percorso("Archivi/Ferieorg.orv")).left(16), sale);
    Archivio ferie;
    EXPECT_TRUE(ferie.Apri(dir.percorso("Archivi/Ferieorg.orv"), dir.password()));
}

TEST_F(ArchivioTest, InserimentoPreparatoNumeraERestaPronto)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(copia("Eventiorg.orv", "Eventi_05-03-2004.orv"), dir.password()));
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ins.Esegui(Evento(QString::number(i))));
        EXPECT_EQ(ins.UltimaRiga(), i);
    }
    // A wrong number of values stores nothing and the next record still goes in.
    EXPECT_FALSE(ins.Esegui({"4"}));
    EXPECT_FALSE(ins.UltimoErrore().isEmpty());
    // This one gets number 4: the refused record used none up.
    ASSERT_TRUE(ins.Esegui(Evento("4'5", "23:59:59")));
    // Each record is committed: another connection sees it at once.
    Archivio lettore;
    ASSERT_TRUE(lettore.Apri(db.Percorso(), dir.password()));
    Recordset vista;
    ASSERT_TRUE(vista.Apri(lettore, sql::EventiPerDataOraProg, Recordset::Snapshot));
    ASSERT_EQ(vista.NumeroRecord(), 4);
    vista.VaiAllUltimo();
    EXPECT_EQ(vista.Campo("ProgEv"), "4");
    EXPECT_EQ(vista.Campo("Codice"), "4'5");
    EXPECT_EQ(vista.Campo("AbCh"), "");

    // Closing the archive closes its prepared insert; nothing dangles.
    db.Chiudi();
    // SQLite does not finish closing a connection that has open statements, so the insert has to
    // be finalized with the archive, and later calls must fail instead of using the dead
    // statement.
    EXPECT_FALSE(ins.Pronto());
    EXPECT_FALSE(ins.Esegui(Evento("9")));
    // A statement the archive does not know is refused at once.
    ASSERT_TRUE(db.Apri(copia("Fascieorg.orv", "Fascie.orv"), dir.password()));
    EXPECT_FALSE(ins.Prepara(db, sql::AggiungiEvento));
    EXPECT_FALSE(ins.UltimoErrore().isEmpty());
}

TEST_F(ArchivioTest, IndiceDeiCodiciConfrontaIlTestoEsatto)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(copia("Anagraficoorg.orv", "Anagrafica.evn"), dir.password()));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    AggiungiUtente(rs, "12345", "TX");
    AggiungiUtente(rs, "12345", "DKS");
    AggiungiUtente(rs, "12'34", "TX");
    IndiceCodici indice;
    ASSERT_TRUE(indice.Carica(db));
    // Three users, two codes: 12345 is registered twice, once per type.
    EXPECT_EQ(indice.Numero(), 2);
    // The comparison is exact: 012345 is not 12345, since leading zeros are not dropped here as
    // they are when a line is decoded, and the beginning of a code, 1234, does not match.
    struct { const char *codice; bool c; } casi[] = {
        {"12345", true}, {"12'34", true}, {"012345", false}, {"1234", false},
        {"", false}, {"12' OR '1'='1", false},
    };
    for (const auto &k : casi)
        EXPECT_EQ(indice.Contiene(k.codice), k.c) << k.codice;
    // Built once: a code added later is found after the next load only.
    AggiungiUtente(rs, "", "TX");
    EXPECT_FALSE(indice.Contiene(""));
    ASSERT_TRUE(indice.Carica(db));
    EXPECT_TRUE(indice.Contiene(""));
    // An archive without users is refused, not read as an empty registry.
    Archivio fascie;
    ASSERT_TRUE(fascie.Apri(copia("Fascieorg.orv", "Fascie.orv"), dir.password()));
    EXPECT_FALSE(indice.Carica(fascie));
    EXPECT_FALSE(indice.UltimoErrore().isEmpty());
    // After a refused load the earlier codes are gone too, so 12345 is no longer found.
    EXPECT_FALSE(indice.Contiene("12345"));
}

TEST_F(ArchivioTest, CopiaDiUnArchivioApertoInWalPortaConSeIlRegistro)
{
    const QString giorno = copia("Eventiorg.orv", "Eventi_05-03-2004.orv");
    Archivio scrittore;
    ASSERT_TRUE(scrittore.Apri(giorno, dir.password()));
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(scrittore, sql::AggiungiEvento));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ins.Esegui(Evento(QString::number(i))));
    // The events are in the log: the bare file would lack them.
    ASSERT_TRUE(HaRegistro(giorno));
    const QString copiaNuda = dir.percorso("Archivi/Nuda.orv");
    // CopiaFile refuses a source with a log, because a copy of the main file alone would silently
    // miss the five events; CopiaArchivio below handles this case.
    EXPECT_FALSE(CopiaFile(giorno, copiaNuda));
    EXPECT_FALSE(EsisteFile(copiaNuda));

    // A crash leftover: an older state of the archive with its own log.
    const QString resti = dir.percorso("Archivi/Resti.orv");
    // Plain copies of both files with five events; the sixth is added to the original afterwards,
    // so a correct copy must show 6, not 5.
    QFile::copy(giorno, resti);
    QFile::copy(giorno + "-wal", resti + "-wal");
    ASSERT_TRUE(ins.Esegui(Evento("5")));

    const QString copia = dir.percorso("Archivi/Copia.orv");
    QString errore;
    // The second destination has its own log. If that stayed beside the new file, SQLite could
    // read old pages from it, so both targets must end without a log and pass the integrity check.
    for (const QString &destinazione : {copia, resti}) {
        SCOPED_TRACE(destinazione.toStdString());
        ASSERT_TRUE(CopiaArchivio(giorno, destinazione, dir.password(), &errore)) << errore.toStdString();
        EXPECT_FALSE(HaRegistro(destinazione));
        Archivio db;
        ASSERT_TRUE(db.Apri(destinazione, dir.password()));
        EXPECT_EQ(Conta(db), 6);
        EXPECT_EQ(Pragma(db, "integrity_check"), "ok");
    }
    // The writer goes on after the copy.
    ASSERT_TRUE(ins.Esegui(Evento("6")));
    EXPECT_EQ(Conta(scrittore), 7);

    // A copy from an archive that cannot be opened is refused.
    QFile rotto(dir.percorso("Archivi/Rotto.orv"));
    rotto.open(QIODevice::WriteOnly);
    rotto.write(QByteArray(4096, 'x'));
    rotto.close();
    QFile wal(rotto.fileName() + "-wal");
    wal.open(QIODevice::WriteOnly);
    wal.write(QByteArray(100, 'y'));
    wal.close();
    EXPECT_FALSE(CopiaArchivio(rotto.fileName(), copia, dir.password(), &errore));
    EXPECT_TRUE(errore.contains("Rotto.orv"));
    // Deleting an archive has to take its log along, or the log would wait for the next file of
    // that name.
    ASSERT_TRUE(EliminaFile(rotto.fileName()));
    EXPECT_FALSE(QFile::exists(rotto.fileName() + "-wal"));

    // A log whose archive is gone never reaches a new file of that name;
    // the log of an existing destination must be brought in first.
    const QString orfano = dir.percorso("Archivi/Orfano.orv");
    {
        Archivio r;
        ASSERT_TRUE(r.Apri(resti, dir.password()));
        ASSERT_TRUE(ins.Prepara(r, sql::AggiungiEvento));
        ASSERT_TRUE(ins.Esegui(Evento("7")));
        ASSERT_TRUE(HaRegistro(resti));
        EXPECT_FALSE(CopiaFile(dir.percorso("Archivi/Eventiorg.orv"), resti));
        // Copied while r is open, since closing it would fold the log in and delete it.
        ASSERT_TRUE(QFile::copy(resti + "-wal", orfano + "-wal"));
    }
    ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Eventiorg.orv"), orfano));
    EXPECT_FALSE(QFile::exists(orfano + "-wal"));
    Archivio nuovo;
    ASSERT_TRUE(nuovo.Apri(orfano, dir.password()));
    // Zero events show that the orphan log was not applied to the new file.
    EXPECT_EQ(Conta(nuovo), 0);
}

TEST_F(ArchivioTest, UnArchivioMessoDaParteSiPortaDietroIlRegistro)
{
    // A day archive left by a crash with its events still in the log.
    const QString giorno = copia("Eventiorg.orv", "Eventi_05-03-2004.orv");
    const QString resti = dir.percorso("Archivi/Resti.orv");
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(giorno, dir.password()));
        Inserimento ins;
        ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ins.Esegui(Evento(QString::number(i))));
        // Both files are copied before the scope closes db, which would empty the log; together
        // they look like what a crash leaves.
        ASSERT_TRUE(QFile::copy(giorno, resti));
        ASSERT_TRUE(QFile::copy(giorno + "-wal", resti + "-wal"));
    }
    const QString altrove = resti + ".danneggiato";
    // The rename moves the log with its archive. Left behind, it would lie beside the new file
    // created under the old name, and the three events would be missing from the renamed one.
    ASSERT_TRUE(RinominaFile(resti, altrove));
    EXPECT_FALSE(QFile::exists(resti + "-wal"));
    ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Eventiorg.orv"), resti));
    Archivio nuovo, vecchio;
    ASSERT_TRUE(nuovo.Apri(resti, dir.password()));
    EXPECT_EQ(Conta(nuovo), 0);
    ASSERT_TRUE(vecchio.Apri(altrove, dir.password()));
    EXPECT_EQ(Conta(vecchio), 3);
}
