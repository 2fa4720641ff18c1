// ztr-report --attendance end to end on the table of days of
// presenze_prova.h: the .xlsx read back by openpyxl (cell kinds and values),
// the .csv as bytes, LibreOffice's reading of the .xlsx, the PDF's text.
#include <gtest/gtest.h>

#include "events/fogliopresenze.h"
#include "lang/messaggi.h"
#include "support/cartella_temp.h"
#include "support/presenze_prova.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using namespace ztr;

namespace {

// Each test gets a new folder with settings and a table of days, then runs the report program as a
// separate process on it. Messages loaded here affect only the expected texts; the program takes
// its language from the settings or from --lang.
class ReportPresenze : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    // Both end days are included. The period crosses a month boundary, so the monthly sheet has
    // two groups to keep apart.
    const QStringList periodo{"--from", "31/01/2025", "--to", "03/02/2025"};

    void SetUp() override
    {
        dir.impostazioni({"COM=1", "LINGUA=1"});
        test::CreaTabellaPresenze(dir.percorso(), dir.password());
    }
    // The message texts are shared by the process, so the language is put back for the tests that
    // follow.
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }
    // Returns the program's exit status, or -1 if it crashes or runs longer than two minutes. No
    // expected status is negative, so -1 fails the checks.
    int Esegui(const QStringList &argomenti, QString *errori = nullptr)
    {
        QProcess p;
        p.start(ZTR_REPORT_PATH, periodo + argomenti + QStringList{"--home", dir.percorso()});
        if (!p.waitForFinished(120000))
            return -1;
        if (errori)
            *errori = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Returns whatever the program printed, without looking at its exit status. A program that
    // cannot start gives an empty string, which callers notice through the missing content.
    static QString Uscita(const QString &programma, const QStringList &argomenti)
    {
        QProcess p;
        p.start(programma, argomenti);
        p.waitForFinished(240000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Output that is not valid JSON becomes an empty array, which the checks on the number of
    // sheets catch.
    static QJsonArray Leggi(const QString &xlsx)
    {
        return QJsonDocument::fromJson(
                   Uscita("/usr/bin/python3", {ZTR_SOURCE_DIR "/tests/report/leggi_presenze.py", xlsx}).toUtf8())
            .array();
    }
    // The rows below the header of a sheet read by leggi_presenze.py, each
    // cell as its kind's letter and its value: t text, d date, h time,
    // p duration (seconds), n number, e empty.
    static QStringList Righe(const QJsonObject &foglio)
    {
        QStringList righe;
        const QJsonArray tutte = foglio["righe"].toArray();
        // Row 0 holds the headers, which Intestazioni reads.
        for (int r = 1; r < tutte.size(); ++r) {
            QStringList celle;
            for (const QJsonValue &c : tutte[r].toArray()) {
                const QString tipo = c.toArray()[0].toString();
                const QJsonValue v = c.toArray()[1];
                // An unknown kind becomes "?", so it shows up as a difference in the comparison
                // instead of passing as text.
                const char *lettera = tipo == "text" ? "t" : tipo == "date" ? "d" : tipo == "time" ? "h"
                                    : tipo == "duration" ? "p" : tipo == "number" ? "n" : tipo == "empty" ? "e" : "?";
                celle << lettera + (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
            }
            righe << celle.join('|');
        }
        return righe;
    }
    static QStringList Intestazioni(const QJsonObject &foglio)
    {
        QStringList t;
        for (const QJsonValue &c : foglio["righe"].toArray()[0].toArray())
            t << c.toArray()[1].toString();
        return t;
    }
};

// Rows go by day, then code, then type, so code 5 appears as two separate users, DKS and TX.
// Presence is the last event minus the first: 17:30:15 is 63015 seconds, or 17.5 hours to two
// decimals, and 08:15:00 to 16:45:30 is 30630 seconds, or 8.51. A single event gives zero.
const QStringList Giornaliere = {
    "t5|tDKS|tBianchi|tAnna|d31/01/2025|h09:00:00|h09:00:00|p0|n0|n1",
    "t5|tTX|tRossi|tMario|d31/01/2025|h00:00:00|h17:30:15|p63015|n17.5|n3",
    "t77|tTX|e|e|d31/01/2025|h23:59:59|h23:59:59|p0|n0|n1",
    "t5|tDKS|tBianchi|tAnna|d01/02/2025|h00:00:05|h00:00:05|p0|n0|n1",
    "t5|tTX|tRossi|tMario|d01/02/2025|h00:00:10|h00:00:10|p0|n0|n1",
    "t5|tTX|tRossi|tMario|d03/02/2025|h08:15:00|h16:45:30|p30630|n8.51|n2",
    "t8|tTX|tVerdi|e|d03/02/2025|h00:00:00|h23:59:59|p86399|n24|n2",
};
// The month is a date cell on its first day. For Rossi in February the two days add up to 0 +
// 30630 seconds and 1 + 2 events; the empty 2 February does not count.
const QStringList Mensili = {
    "t5|tDKS|tBianchi|tAnna|d01/01/2025|n1|p0|n0|n1",
    "t5|tTX|tRossi|tMario|d01/01/2025|n1|p63015|n17.5|n3",
    "t77|tTX|e|e|d01/01/2025|n1|p0|n0|n1",
    "t5|tDKS|tBianchi|tAnna|d01/02/2025|n1|p0|n0|n1",
    "t5|tTX|tRossi|tMario|d01/02/2025|n2|p30630|n8.51|n3",
    "t8|tTX|tVerdi|e|d01/02/2025|n1|p86399|n24|n2",
};

} // namespace

TEST_F(ReportPresenze, XlsxTreFogliConDateOreEDurateVere)
{
    const QString xlsx = dir.percorso("presenze.xlsx");
    QString e;
    ASSERT_EQ(Esegui({"--attendance", "all", "--output", xlsx}, &e), 0) << e.toStdString();
    // The summary goes to standard error. The event counts in either expected table also add up to
    // 11.
    EXPECT_TRUE(e.contains("11 events, 7 rows per day, 6 rows per month")) << e.toStdString();
    const QJsonArray fogli = Leggi(xlsx);
    ASSERT_EQ(fogli.size(), 3);
    // The settings file's language (Italian) names sheets and headers.
    CaricaMessaggi(LinguaItaliano);
    // These functions use the messages loaded in this process, so the language has to be set
    // before they are called.
    const QStringList intestazioni[] = {IntestazioniEventiPresenze(), IntestazioniPresenzeGiorno(),
                                        IntestazioniPresenzeMese()};
    const char *nomi[] = {"Eventi", "Presenze per giorno", "Presenze per mese"};
    // Each range covers the header and the data: 11 events end at row 12, 7 daily rows at row 8
    // and 6 monthly rows at row 7. Only the daily sheet has ten columns and reaches J.
    const char *filtri[] = {"A1:I12", "A1:J8", "A1:I7"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject f = fogli[i].toObject();
        EXPECT_EQ(f["nome"].toString(), nomi[i]);
        EXPECT_EQ(Intestazioni(f), intestazioni[i]);
        EXPECT_EQ(f["fisso"].toString(), "A2") << i;
        EXPECT_EQ(f["filtro"].toString(), filtri[i]);
        const QJsonArray larghezze = f["larghezze"].toArray();
        for (int c = 0; c < intestazioni[i].size(); ++c) {
            EXPECT_TRUE(f["grassetto"].toArray()[c].toBool());
            EXPECT_GT(larghezze[c].toDouble(), intestazioni[i][c].size()) << i << " " << c;
        }
        EXPECT_GE(larghezze[2].toDouble(), 16);   // 15-character names
        EXPECT_GE(larghezze[3].toDouble(), 16);
    }
    const QStringList eventi = Righe(fogli[0].toObject());
    ASSERT_EQ(eventi.size(), 11);
    EXPECT_EQ(eventi[0], "t5|tTX|tRossi|tMario|d31/01/2025|h00:00:00|tA|e|e");
    // The first day has 1 + 3 + 1 events, so index 4 is its last one, at 23:59:59.
    EXPECT_EQ(eventi[4], "t77|tTX|e|e|d31/01/2025|h23:59:59|tD|e|tX");
    EXPECT_EQ(eventi[10], "t8|tTX|tVerdi|e|d03/02/2025|h23:59:59|tA|e|e");
    EXPECT_EQ(Righe(fogli[1].toObject()), Giornaliere);
    EXPECT_EQ(Righe(fogli[2].toObject()), Mensili);
    const QJsonArray formati = fogli[1].toObject()["formati"].toArray();
    EXPECT_EQ(formati[4].toString(), "dd/mm/yyyy");
    EXPECT_EQ(formati[5].toString(), "hh:mm:ss");
    // The brackets let the hours go past 24, where a plain time format would start again from
    // zero.
    EXPECT_EQ(formati[7].toString(), "[h]:mm");

    // One sheet only.
    ASSERT_EQ(Esegui({"--attendance", "monthly", "--output", xlsx}), 0);
    // The same path is written a second time, so a single sheet also shows that the earlier
    // workbook was replaced.
    const QJsonArray mese = Leggi(xlsx);
    ASSERT_EQ(mese.size(), 1);
    EXPECT_EQ(Righe(mese[0].toObject()), Mensili);
}

TEST_F(ReportPresenze, CsvDiUnFoglioEArgomentiErrati)
{
    const QString csv = dir.percorso("presenze.csv");
    ASSERT_EQ(Esegui({"--attendance", "daily", "--output", csv}), 0);
    // Compares the whole file: UTF-8 mark, semicolons, CRLF endings and decimal commas. Durations
    // keep their seconds, while decimal hours are rounded, so 23:59:59 gives 24,00.
    EXPECT_EQ(test::Contenuto(csv),
              "\xEF\xBB\xBF"
              "Codice;Tipo;Cognome Utente;Nome Utente;Data;Primo evento;Ultimo evento;Tempo di presenza;"
              "Ore decimali;Numero di eventi\r\n"
              "5;DKS;Bianchi;Anna;31/01/2025;09:00:00;09:00:00;0:00:00;0,00;1\r\n"
              "5;TX;Rossi;Mario;31/01/2025;00:00:00;17:30:15;17:30:15;17,50;3\r\n"
              "77;TX;;;31/01/2025;23:59:59;23:59:59;0:00:00;0,00;1\r\n"
              "5;DKS;Bianchi;Anna;01/02/2025;00:00:05;00:00:05;0:00:00;0,00;1\r\n"
              "5;TX;Rossi;Mario;01/02/2025;00:00:10;00:00:10;0:00:00;0,00;1\r\n"
              "5;TX;Rossi;Mario;03/02/2025;08:15:00;16:45:30;8:30:30;8,51;2\r\n"
              "8;TX;Verdi;;03/02/2025;00:00:00;23:59:59;23:59:59;24,00;2\r\n");
    // English: its headers and a decimal point.
    ASSERT_EQ(Esegui({"--attendance", "monthly", "--lang", "2", "--output", csv}), 0);
    const QByteArray mese = test::Contenuto(csv);
    EXPECT_TRUE(mese.startsWith("\xEF\xBB\xBF"
                                "Code;Type;User Surname;User First name;Month;Days present;Time on site;"
                                "Decimal hours;Number of events\r\n"))
        << mese.toStdString();
    // --lang 2 wins over LINGUA=1 in the settings. The line ends on both sides make this match a
    // complete row.
    EXPECT_TRUE(mese.contains("\r\n5;TX;Rossi;Mario;02/2025;2;8:30:30;8.51;3\r\n"));

    // Wrong arguments end with status 2 and a message: a .csv holds a single sheet, so "all" is
    // refused for it.
    struct { QStringList argomenti; const char *messaggio; } casi[] = {
        {{"--attendance", "all", "--output", csv}, "one sheet"},
        {{"--attendance", "weekly", "--output", csv}, "daily, monthly or all"},
        {{"--attendance", "daily", "--output", dir.percorso("p.xls")}, ".xlsx, .csv or .pdf"},
    };
    for (const auto &c : casi) {
        QString e;
        EXPECT_EQ(Esegui(c.argomenti, &e), 2) << c.argomenti.join(' ').toStdString();
        EXPECT_TRUE(e.contains(c.messaggio)) << e.toStdString();
    }
    // A folder that cannot be written: exit status 1, the file named.
    QString e;
    EXPECT_EQ(Esegui({"--attendance", "daily", "--output", dir.percorso("manca/p.csv")}, &e), 1);
    EXPECT_TRUE(e.contains("manca/p.csv")) << e.toStdString();
    // An unreadable day: written without it, named, exit status 3.
    QFile rotto(dir.percorso("Archivi/Eventi_03-02-2025.orv"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces the stored events of 3 February with bytes that cannot be read as such a file.
    rotto.write(QByteArray(3000, 'x'));
    rotto.close();
    EXPECT_EQ(Esegui({"--attendance", "daily", "--output", csv}, &e), 3);
    EXPECT_TRUE(e.contains("03/02/2025")) << e.toStdString();
    // The header and five rows remain: the seven daily rows less the two of 3 February.
    EXPECT_EQ(test::Contenuto(csv).count("\r\n"), 6);
}

TEST_F(ReportPresenze, LibreOfficeLeggeGliStessiValori)
{
    const QString xlsx = dir.percorso("presenze.xlsx");
    ASSERT_EQ(Esegui({"--attendance", "all", "--output", xlsx}), 0);
    // A profile inside the temporary folder keeps the conversion apart from the user's own
    // LibreOffice settings and any running copy.
    const QString profilo = "-env:UserInstallation=file://" + dir.percorso("lo");
    // Every sheet to its own .csv, as shown.
    Uscita("soffice", {profilo, "--headless", "--convert-to",
                       "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,-1", "--outdir",
                       dir.percorso("csv"), xlsx});
    const QByteArray giorno = test::Contenuto(dir.percorso("csv/presenze-Presenze per giorno.csv"));
    ASSERT_FALSE(giorno.isEmpty()) << "soffice (libreoffice-calc-nogui) did not convert the workbook";
    // The export contains the cells as displayed, so [h]:mm drops the seconds: 17:30:15 reads
    // 17:30, and 23:59:59 reads 23:59 without rounding up.
    EXPECT_TRUE(giorno.contains("\n5;TX;Rossi;Mario;31/01/2025;00:00:00;17:30:15;17:30;17.50;3\n")) << giorno.toStdString();
    EXPECT_TRUE(giorno.contains("\n8;TX;Verdi;;03/02/2025;00:00:00;23:59:59;23:59;24.00;2\n"));
    const QByteArray mese = test::Contenuto(dir.percorso("csv/presenze-Presenze per mese.csv"));
    EXPECT_TRUE(mese.contains("\n5;TX;Rossi;Mario;02/2025;2;8:30;8.51;3\n")) << mese.toStdString();
    const QByteArray eventi = test::Contenuto(dir.percorso("csv/presenze-Eventi.csv"));
    EXPECT_TRUE(eventi.contains("\n77;TX;;;31/01/2025;23:59:59;D;;X\n")) << eventi.toStdString();

    // Saved again as .xlsx by LibreOffice: the same kinds of cells and values.
    Uscita("soffice", {profilo, "--headless", "--convert-to", "xlsx", "--outdir", dir.percorso("lo-xlsx"), xlsx});
    const QJsonArray nostri = Leggi(xlsx), loro = Leggi(dir.percorso("lo-xlsx/presenze.xlsx"));
    ASSERT_EQ(loro.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Righe(loro[i].toObject()), Righe(nostri[i].toObject())) << i;
    // Compares with the fixed table as well, because two readings that were wrong in the same way
    // would still equal each other.
    EXPECT_EQ(Righe(loro[1].toObject()), Giornaliere);
}

TEST_F(ReportPresenze, PdfUnElencoPerFoglio)
{
    const QString pdf = dir.percorso("presenze.pdf");
    ASSERT_EQ(Esegui({"--attendance", "all", "--output", pdf}), 0);
    const QString testo = Uscita("pdftotext", {"-layout", pdf, "-"});
    // The listings are found by their titles in capitals. A missing title gives -1 and fails the
    // order checks below.
    const qsizetype eventi = testo.indexOf("EVENTI"), giorno = testo.indexOf("PRESENZE PER GIORNO"),
                    mese = testo.indexOf("PRESENZE PER MESE");
    ASSERT_GE(eventi, 0) << testo.toStdString();
    EXPECT_GT(giorno, eventi);
    EXPECT_GT(mese, giorno);
    // Searches only between two titles, so the row has to belong to the daily listing.
    EXPECT_TRUE(testo.mid(giorno, mese - giorno)
                    .contains(QRegularExpression("5 +TX +Rossi +Mario +31/01/2025 +00:00:00 +17:30:15 +17:30:15 +17,50 +3")))
        << testo.toStdString();
    // Verdi has no first name, so only blanks separate the surname from the month.
    EXPECT_TRUE(testo.mid(mese).contains(QRegularExpression("8 +TX +Verdi +02/2025 +1 +23:59:59 +24,00 +2")));
    // Each listing begins on its own page.
    EXPECT_EQ(testo.count('\f'), 3);
}
