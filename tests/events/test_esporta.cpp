/*
 * Exports search results to .xls, .xlsx and .csv and checks the files, the choice of format by
 * file name and the failures. The fixture's tests add names, let Risultato build two day archives
 * and search them into a result archive, then call Esporta, which reads that archive by its path.
 * Names must be added before Risultato, because the search takes them and the export no longer
 * sees them. Workbooks are read back by Python in a process of its own, CSV files compared as
 * text. The loaded message language is shared by the tests, so the fixture puts Italian back after
 * each one.
 */
#include <gtest/gtest.h>

#include "archive/archivio.h"
#include "archive/contesto.h"
#include "events/esporta.h"
#include "events/ricerca.h"
#include "support/archivi_prova.h"
#include "lang/messaggi.h"
#include "support/cartella_temp.h"
#include "support/limite_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>

using namespace ztr;

namespace {

// The workbook as an independent reader sees it.
QJsonObject LeggiFoglio(const QString &percorso)
{
    // The script's path is joined to the source folder at compile time, so the test can run from
    // another working directory.
    QProcess p;
    p.start("/usr/bin/python3", {ZTR_SOURCE_DIR "/tests/events/leggi_foglio.py", percorso});
    // waitForFinished is also false when Python could not be started, so that case fails here too.
    // ADD_FAILURE is used because the ASSERT macros cannot stand in a function that returns a
    // value.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reader failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// What the loader says of a library that is not the compound-file one.
QString ErroreDelCaricatore(const QByteArray &nome)
{
    // RTLD_NOW resolves the symbols at once, so a library with unresolved functions fails here. A
    // name without a slash is looked up on the loader's search path, while a full path is opened
    // as that file.
    void *h = dlopen(nome.constData(), RTLD_NOW | RTLD_LOCAL);
    if (h && dlsym(h, "gsf_init"))
        return {};
    // Holds the text of whichever call failed, dlopen or dlsym. It is copied before dlclose, which
    // may replace the loader's pending message.
    const QString e = QString::fromLocal8Bit(dlerror());
    if (h)
        dlclose(h);
    return e;
}

// Row 0 is the header and events start at row 1. A JSON value that is not a string becomes an
// empty text, so a cell read back as a number would not match its expected text.
QStringList Riga(const QJsonObject &foglio, int r)
{
    QStringList t;
    for (const auto v : foglio["righe"].toArray()[r].toArray())
        t << v.toString();
    return t;
}

// Each test gets a fresh instance and so its own folder. The members are built in the order
// written: ctx needs the folder's path, and ricerca needs ctx.
class EsportaTest : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    Contesto ctx{dir.percorso(), dir.password()};
    RicercaEventi ricerca{ctx};
    Nominativi nomi;

    void TearDown() override { CaricaMessaggi(LinguaItaliano); }

    // A result of the given events of 05-03-2004 and 06-03-2004.
    void Risultato(const QVector<test::EventoProva> &primo, const QVector<test::EventoProva> &secondo = {})
    {
        // Both day archives are created even when a list is empty, so the range searched below has
        // a file for each of its days. Days are written with dashes in the archives and with
        // slashes in the filters.
        test::CreaGiorno(dir.percorso(), dir.password(), "06-03-2004", secondo);
        test::CreaGiorno(dir.percorso(), dir.password(), "05-03-2004", primo);
        FiltriRicerca f;
        f.dataOrig = "05/03/2004";
        f.dataFine = "06/03/2004";
        ASSERT_TRUE(ricerca.Azzera());
        ASSERT_TRUE(ricerca.Cerca(f, nomi));
    }
    EsitoEsportazione Esporta(FormatoFoglio formato, const QString &percorso, QString *errore = nullptr)
    {
        // A new writer for each export, so nothing from a failed one reaches the next. The archive
        // is read again from its file each time, which lets a test change or remove it between the
        // search and the export.
        auto w = CreaScrittore(formato);
        QString e;
        const auto esito = EsportaRisultati(ricerca.FileRisultati(), dir.password(), *w, percorso,
                                            NomeFoglioEsportazione(), IntestazioniEsportazione(), {}, &e);
        // The error text goes to a local first, so a caller that does not want it can pass
        // nothing.
        if (errore)
            *errore = e;
        return esito;
    }
};

} // namespace

// The name is changed in place: a missing extension becomes .xls, a known one is kept in the case
// typed, and an unknown one is refused with the name unchanged. A dot in a folder, as in
// "/t/v1.2/eventi", is no extension, and a trailing dot is not doubled.
TEST(FormatoDaNome, EstensioneSceglieIlFormato)
{
    struct { const char *nome, *atteso; bool ok; FormatoFoglio formato; } casi[] = {
        {"/t/eventi", "/t/eventi.xls", true, FormatoFoglio::Xls},
        {"/t/eventi.", "/t/eventi.xls", true, FormatoFoglio::Xls},
        {"/t/v1.2/eventi", "/t/v1.2/eventi.xls", true, FormatoFoglio::Xls},
        {"/t/Eventi.XLS", "/t/Eventi.XLS", true, FormatoFoglio::Xls},
        {"/t/eventi.xlsx", "/t/eventi.xlsx", true, FormatoFoglio::Xlsx},
        {"/t/eventi.Csv", "/t/eventi.Csv", true, FormatoFoglio::Csv},
        {"/t/eventi.txt", "/t/eventi.txt", false, FormatoFoglio::Xls},
    };
    for (const auto &c : casi) {
        QString nome = c.nome;
        // Starts as Csv, so the rows that expect Xls or Xlsx pass only if the call really sets the
        // format.
        FormatoFoglio f = FormatoFoglio::Csv;
        EXPECT_EQ(FormatoDaNome(nome, &f), c.ok) << c.nome;
        EXPECT_EQ(nome, c.atteso);
        // For a refused name the format is left unchecked; the table's value there is only a
        // filler.
        if (c.ok) {
            EXPECT_EQ(f, c.formato) << c.nome;
        }
    }
}

// Unlike FormatoDaNome, an unknown extension is not refused here but treated as part of the name.
// The date in "/t/eventi_06.03.2004" ends in ".2004", which names no format, so the chosen ".xlsx"
// is added after it. A trailing dot still yields one dot, not two.
TEST(FormatoDaNome, SenzaEstensioneNotaQuellaSceltaConIlPunto)
{
    struct { const char *nome; FormatoFoglio scelto; const char *atteso; FormatoFoglio formato; } casi[] = {
        {"/t/report.txt", FormatoFoglio::Xls, "/t/report.txt.xls", FormatoFoglio::Xls},
        {"/t/eventi_06.03.2004", FormatoFoglio::Xlsx, "/t/eventi_06.03.2004.xlsx", FormatoFoglio::Xlsx},
        {"/t/eventi", FormatoFoglio::Csv, "/t/eventi.csv", FormatoFoglio::Csv},
        {"/t/eventi.", FormatoFoglio::Xlsx, "/t/eventi.xlsx", FormatoFoglio::Xlsx},
        {"/t/v1.2/eventi", FormatoFoglio::Xls, "/t/v1.2/eventi.xls", FormatoFoglio::Xls},
        // A known extension wins over the chosen filter.
        {"/t/eventi.CSV", FormatoFoglio::Xlsx, "/t/eventi.CSV", FormatoFoglio::Csv},
    };
    for (const auto &c : casi) {
        QString nome = c.nome;
        EXPECT_EQ(FormatoOScelto(nome, c.scelto), c.formato) << c.nome;
        EXPECT_EQ(nome, c.atteso);
    }
}

// The same result is exported four times with only language and format changing, so the rows must
// stay equal while sheet name and headings follow the language. Code 999 has no name on purpose,
// to show that its event is still exported with both name cells empty.
TEST_F(EsportaTest, FoglioLettoDaUnLettoreIndipendente)
{
    nomi.Aggiungi("5", "TX", "Lefèvre", "Zoë");
    nomi.Aggiungi("6", "DKS", "Müller; \"der Ältere\"", "");
    Risultato({{"5", "08:00:00", "TX", "A"}, {"6", "09:30:00", "DKS", "C", "X", "X"}, {"999", "10:00:00"}},
              {{"5", "07:00:00", "TX", "B"}});
    // A null heading means that only the comparison with IntestazioniEsportazione is made; the two
    // literal headings make sure that list really follows the language.
    struct { int lingua; const char *estensione; FormatoFoglio formato; const char *foglio, *primaIntestazione; } casi[] = {
        {LinguaInglese, "xls", FormatoFoglio::Xls, "Events", "User Surname"},
        {LinguaFrancese, "xls", FormatoFoglio::Xls, "Evènements", nullptr},
        {LinguaItaliano, "xlsx", FormatoFoglio::Xlsx, "Eventi", "Cognome Utente"},
        {LinguaTedesco, "xlsx", FormatoFoglio::Xlsx, "Ereignisse", nullptr},
    };
    for (const auto &c : casi) {
        CaricaMessaggi(c.lingua);
        const QString percorso = dir.percorso(QString("uscita_%1.%2").arg(c.lingua).arg(c.estensione));
        ASSERT_EQ(Esporta(c.formato, percorso), EsitoEsportazione::Fatto);
        const QJsonObject f = LeggiFoglio(percorso);
        SCOPED_TRACE(percorso.toStdString());
        EXPECT_EQ(f["fogli"].toArray().size(), 1);
        EXPECT_EQ(f["fogli"].toArray()[0].toString(), QString(c.foglio));
        // The header, three events of the first day and one of the second.
        ASSERT_EQ(f["righe"].toArray().size(), 5);
        EXPECT_EQ(Riga(f, 0), IntestazioniEsportazione());
        if (c.primaIntestazione) {
            EXPECT_EQ(Riga(f, 0)[0], QString(c.primaIntestazione));
        }
        // In the result's order, all text, only the header bold.
        EXPECT_EQ(Riga(f, 1), (QStringList{"Lefèvre", "Zoë", "TX", "A", "", "05-03-2004", "08:00:00", ""}));
        // The two "X" marks of the event land in separate columns, the fifth (CH DIS) and the
        // eighth (ZTR DIS).
        EXPECT_EQ(Riga(f, 2), (QStringList{"Müller; \"der Ältere\"", "", "DKS", "C", "X", "05-03-2004", "09:30:00", "X"}));
        EXPECT_EQ(Riga(f, 3), (QStringList{"", "", "TX", "A", "", "05-03-2004", "10:00:00", ""}));
        EXPECT_EQ(Riga(f, 4)[5], "06-03-2004");
        EXPECT_TRUE(f["testo"].toBool());
        for (const auto p : f["pesi"].toArray()[0].toArray())
            EXPECT_EQ(p.toInt(), 700);
        for (const auto p : f["pesi"].toArray()[1].toArray())
            EXPECT_EQ(p.toInt(), 400);
        // Every header fits its column, a name of 15 characters fits its
        // own, and a one-letter column stays narrow.
        const QJsonArray larghezze = f["larghezze"].toArray();
        ASSERT_EQ(larghezze.size(), 8);
        // One character more than the heading: "Cognome Utente" has 14, so its column must be at
        // least 15 wide.
        for (int k = 0; k < 8; ++k)
            EXPECT_GE(larghezze[k].toDouble(), IntestazioniEsportazione()[k].size() + 1) << k;
        EXPECT_GE(larghezze[0].toDouble(), 17);
        EXPECT_GE(larghezze[1].toDouble(), 17);
        EXPECT_LE(larghezze[3].toDouble(), 6);
    }
}

// The expected text is written out in full, so it also fixes the byte order mark at the start, the
// semicolons, the CRLF line ends and the closing semicolon before an empty last field. English is
// loaded first because the headings are literal.
TEST_F(EsportaTest, CsvPerIFogliDiCalcoloEuropei)
{
    CaricaMessaggi(LinguaInglese);
    nomi.Aggiungi("5", "TX", "Lefèvre", "a\r\nb");
    nomi.Aggiungi("6", "TX", "Müller; \"der Ältere\"", "");
    nomi.Aggiungi("7", "TX", "=HYPERLINK(\"x\")", "@SUM(A1)");
    nomi.Aggiungi("8", "TX", "+39", "-1");
    Risultato({{"5", "08:00:00"}, {"6", "09:00:00", "TX", "B", "X"}, {"7", "10:00:00"}, {"8", "11:00:00"}});
    const QString percorso = dir.percorso("eventi.csv");
    ASSERT_EQ(Esporta(FormatoFoglio::Csv, percorso), EsitoEsportazione::Fatto);
    // The apostrophe goes in before the quoting. =HYPERLINK("x") becomes '=HYPERLINK("x"), and
    // since that holds quotes the field is then enclosed and its quotes doubled. '+39 needs no
    // quotes and stays bare.
    EXPECT_EQ(QString::fromUtf8(test::Contenuto(percorso)),
              QString("\uFEFFUser Surname;User First name;Type;CH;CH DIS;Date;Time;ZTR DIS\r\n"
                      "Lefèvre;\"a\r\nb\";TX;A;;05-03-2004;08:00:00;\r\n"
                      "\"Müller; \"\"der Ältere\"\"\";;TX;B;X;05-03-2004;09:00:00;\r\n"
                      // Cells a spreadsheet would run as formulas, after an apostrophe.
                      "\"'=HYPERLINK(\"\"x\"\")\";'@SUM(A1);TX;A;;05-03-2004;10:00:00;\r\n"
                      "'+39;'-1;TX;A;;05-03-2004;11:00:00;\r\n"));
}

TEST_F(EsportaTest, MoltiNomiDiversiEUnNomeLunghissimo)
{
    // Over 8,224 bytes of distinct strings, and one string longer than a record.
    QVector<test::EventoProva> eventi;
    // The times rise by one second, from 08:00:00 to 08:24:59, so event i is found in row i + 1.
    // Only event 700 has a first name, the very long one.
    for (int i = 0; i < 1500; ++i) {
        const QString codice = QString::number(i + 1);
        nomi.Aggiungi(codice, "TX", QString("Cognomè %1").arg(i), i == 700 ? QString(6000, QChar(0x00e8)) : QString());
        eventi.push_back({codice, QString("08:%1:%2").arg(i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'))});
    }
    Risultato(eventi);
    const QString percorso = dir.percorso("molti.xls");
    ASSERT_EQ(Esporta(FormatoFoglio::Xls, percorso), EsitoEsportazione::Fatto);
    const QJsonObject f = LeggiFoglio(percorso);
    ASSERT_EQ(f["righe"].toArray().size(), 1501);
    EXPECT_EQ(Riga(f, 1)[0], "Cognomè 0");
    EXPECT_EQ(Riga(f, 701)[1], QString(6000, QChar(0x00e8)));
    // The row after the long text and the last row show that the strings stored behind it are
    // still matched to the right cells.
    EXPECT_EQ(Riga(f, 702)[0], "Cognomè 701");
    EXPECT_EQ(Riga(f, 1500)[0], "Cognomè 1499");
}

TEST_F(EsportaTest, LimiteDelleRigheXls)
{
    // An empty search is enough to create the result archive with its Eventi table, which is then
    // filled without 65,535 events having to pass through day archives.
    Risultato({});
    // Fill the result archive directly: 65,535 rows fit, one more is refused.
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(ricerca.FileRisultati(), dir.password()));
        // The number padded to eight digits stands in for the time, so sorting as text gives the
        // numeric order and the last row must hold 00065535.
        ASSERT_TRUE(db.Esegui("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65535) "
                              "INSERT INTO Eventi (Codice, Ora, DataOrd) SELECT i, printf('%08d', i), '20040305' FROM n"));
    }
    const QString giusto = dir.percorso("giusto.xls");
    ASSERT_EQ(Esporta(FormatoFoglio::Xls, giusto), EsitoEsportazione::Fatto);
    QProcess p;
    // Only the row count and one cell are printed, instead of sending the whole sheet through
    // JSON. Indexes start at 0: with the header in row 0, the last event is in row 65535, and
    // column 6 is the time.
    p.start("/usr/bin/python3", {"-c", "import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                                       "print(s.nrows, s.cell_value(65535, 6))", giusto});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "65536 00065535");
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(ricerca.FileRisultati(), dir.password()));
        ASSERT_TRUE(db.Esegui("INSERT INTO Eventi (Codice) VALUES ('x')"));
    }
    const QString troppo = dir.percorso("troppo.xls");
    // With 65,536 events and the header the sheet would need 65,537 rows. The refusal must leave
    // no file, while the CSV below takes the same result because it has no such bound.
    EXPECT_EQ(Esporta(FormatoFoglio::Xls, troppo), EsitoEsportazione::TroppeRighe);
    EXPECT_FALSE(QFile::exists(troppo));
    EXPECT_EQ(Esporta(FormatoFoglio::Csv, dir.percorso("tutte.csv")), EsitoEsportazione::Fatto);
}

TEST_F(EsportaTest, ErroriDiScritturaDettiDalSistema)
{
    CaricaMessaggi(LinguaInglese);   // as when the case runs alone: a full disk in the system's own words
    Risultato({{"5", "08:00:00"}});
    for (FormatoFoglio formato : {FormatoFoglio::Xls, FormatoFoglio::Xlsx, FormatoFoglio::Csv}) {
        // Declared inside the loop, so each format has to supply its own text.
        QString errore;
        EXPECT_EQ(Esporta(formato, dir.percorso("manca/eventi.out"), &errore), EsitoEsportazione::Errore);
        EXPECT_FALSE(errore.isEmpty());
    }
    // A full disk while the rows are written (a device is written in place),
    // told in the system's words.
    QString errore;
    for (FormatoFoglio formato : {FormatoFoglio::Xls, FormatoFoglio::Xlsx, FormatoFoglio::Csv}) {
        // /dev/full can be opened but every write to it fails with ENOSPC, which reaches the error
        // path without filling a disk.
        EXPECT_EQ(Esporta(formato, "/dev/full", &errore), EsitoEsportazione::Errore);
        EXPECT_TRUE(errore.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << errore.toStdString();
    }
    // The device must still be a device: an export that wrote a temporary file and renamed it over
    // the target would have put a regular file in its place.
    EXPECT_TRUE(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile());
    // An unreadable result archive.
    QFile::remove(ricerca.FileRisultati());
    // The result archive has to be opened before the output appears, so a missing one leaves no
    // empty CSV behind.
    EXPECT_EQ(Esporta(FormatoFoglio::Csv, dir.percorso("x.csv"), &errore), EsitoEsportazione::Errore);
    EXPECT_FALSE(QFile::exists(dir.percorso("x.csv")));
}

TEST_F(EsportaTest, UnaScritturaFallitaLasciaIlVecchioFile)
{
    QVector<test::EventoProva> eventi;
    // Enough events to take each format past the 65,536 bytes allowed below. The minutes wrap
    // after an hour, so event 3600 is at 08:00:00 again; repeated times do no harm here.
    for (int i = 0; i < 6000; ++i)
        eventi.push_back({QString::number(i + 1), QString("08:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'))});
    Risultato(eventi);
    for (const char *estensione : {"xls", "xlsx", "csv"}) {
        SCOPED_TRACE(estensione);
        const QString percorso = dir.percorso(QString("vecchio.") + estensione);
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("il vecchio contenuto");
        f.close();
        QString nome = percorso;
        FormatoFoglio formato;
        ASSERT_TRUE(FormatoDaNome(nome, &formato));
        QString errore;
        {
            // The limit lasts as long as this object, so the block holds the failing export and
            // nothing else. The checks and the second export run without it.
            const test::LimiteFile limite(65536);
            EXPECT_EQ(Esporta(formato, percorso, &errore), EsitoEsportazione::Errore);
        }
        // The system's own words, and the old file as it was, alone.
        EXPECT_TRUE(errore.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << errore.toStdString();
        EXPECT_EQ(test::Contenuto(percorso), "il vecchio contenuto");
        // The stars and the Hidden flag also find a temporary file left with a prefix or suffix.
        // "*vecchio.xls*" matches vecchio.xlsx as well, so "xls" has to come before "xlsx" in the
        // list.
        EXPECT_EQ(QDir(dir.percorso()).entryList({QString("*vecchio.") + estensione + "*"}, QDir::Files | QDir::Hidden),
                  QStringList{QString("vecchio.") + estensione});
        // Without the limit the export replaces it.
        ASSERT_EQ(Esporta(formato, percorso), EsitoEsportazione::Fatto);
        // Shows that the limit was really in the way: a file of 65,536 bytes or less would not
        // have met it.
        EXPECT_GT(QFileInfo(percorso).size(), 65536);
    }
}

TEST_F(EsportaTest, XlsSenzaLaLibreriaFallisceELasciaIlVecchioFile)
{
    CaricaMessaggi(LinguaTedesco);
    Risultato({{"5", "08:00:00"}});
    const QString percorso = dir.percorso("vecchio.xls");
    QFile vecchio(percorso);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("il vecchio contenuto");
    vecchio.close();
    // Not an ELF file, though long enough to hold a header.
    const QString finta = dir.percorso("libfinta.so.1");
    QFile f(finta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(256, 'x'));
    f.close();
    // Missing, not a library, a library without the functions.
    for (const QString &libreria : {QStringLiteral("libztr-mancante.so.0"), finta, QStringLiteral("libm.so.6")}) {
        SCOPED_TRACE(libreria.toStdString());
        // The expected words are obtained by making the same mistake in the test itself, so they
        // suit the system's loader and locale. An empty text would mean the library is usable
        // after all, and the case would prove nothing.
        const QString caricatore = ErroreDelCaricatore(QFile::encodeName(libreria));
        ASSERT_FALSE(caricatore.isEmpty());
        test::ImpostaLibreriaXls(libreria);
        QString errore;
        // The failure must be reported before the target is touched; the old content and the
        // folder listing below confirm it.
        EXPECT_EQ(Esporta(FormatoFoglio::Xls, percorso, &errore), EsitoEsportazione::Errore);
        // The operator's text names the library and carries the loader's own words.
        EXPECT_EQ(errore, msgXlsLibraryUnavailable.arg(libreria, caricatore));
        EXPECT_EQ(test::Contenuto(percorso), "il vecchio contenuto");
        EXPECT_EQ(QDir(dir.percorso()).entryList({"*vecchio.xls*"}, QDir::Files | QDir::Hidden),
                  QStringList{"vecchio.xls"});
    }
    // The installed library once more: a failure is not kept, the export replaces the file.
    test::ImpostaLibreriaXls({});
    ASSERT_EQ(Esporta(FormatoFoglio::Xls, percorso), EsitoEsportazione::Fatto);
    // The compound-file signature at the start shows that a real workbook has replaced the old
    // text.
    EXPECT_TRUE(test::Contenuto(percorso).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}
