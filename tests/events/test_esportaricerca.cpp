// The search streamed straight to a sheet writer: the same file as the
// search into the result archive and its export, the .xls bound checked
// before anything is written, a writer's failure reported.
#include <gtest/gtest.h>

#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "events/esportaricerca.h"
#include "lang/messaggi.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"

#include <QDate>
#include <QFile>
#include <QTime>

using namespace ztr;
using test::EventoProva;

namespace {

// Compares two routes to the same file: Cerca followed by EsportaRisultati, and Diretta, which
// streams the search to the writer. Both use the same ricerca, f and nomi, so a test that changes
// f or adds names changes both routes alike.
class EsportaRicercaTest : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    Contesto ctx{dir.percorso(), dir.password()};
    Nominativi nomi;
    RicercaEventi ricerca{ctx};
    FiltriRicerca f;

    void SetUp() override
    {
        // The surname holds both the separator and quotes, so it tests quoting in CSV. Code 999
        // below gets no name and must still appear in the output.
        nomi.Aggiungi("123", "TX", "Rossi;\"A\"", "Anna");
        nomi.Aggiungi("7", "DKS", "Bianchi", "");
        // Out of time order within a day, and across two days.
        test::CreaGiorno(dir.percorso(), dir.password(), "05-03-2004",
                         {{"123", "09:00:00"}, {"7", "08:00:00", "DKS", "B", "X"}, {"999", "08:30:00", "TX", "C", "", "X"}});
        test::CreaGiorno(dir.percorso(), dir.password(), "06-03-2004", {{"123", "07:00:00", "TX", "D"}});
        f.dataOrig = "05/03/2004";
        f.dataFine = "06/03/2004";
    }
    EsitoEsportazione Diretta(FormatoFoglio formato, const QString &file, QString *errore = nullptr)
    {
        // Takes f as it stands at the call, so tests set its dates first. The error pointer is
        // passed on as it is and may be null.
        auto w = CreaScrittore(formato);
        return EsportaRicerca(ricerca, f, nomi, *w, file, NomeFoglioEsportazione(), IntestazioniEsportazione(), {},
                              errore);
    }
};

} // namespace

TEST_F(EsportaRicercaTest, StessoFileDellaRicercaNelRisultatoEsportata)
{
    for (FormatoFoglio formato : {FormatoFoglio::Csv, FormatoFoglio::Xls}) {
        ASSERT_TRUE(ricerca.Azzera());
        ASSERT_TRUE(ricerca.Cerca(f, nomi));
        auto w = CreaScrittore(formato);
        // The same neutral extension serves both formats: the writer decides the format here, not
        // the file name.
        const QString viaArchivio = dir.percorso("archivio.out"), diretto = dir.percorso("diretto.out");
        ASSERT_EQ(EsportaRisultati(ricerca.FileRisultati(), dir.password(), *w, viaArchivio, NomeFoglioEsportazione(),
                                   IntestazioniEsportazione(), {}, nullptr),
                  EsitoEsportazione::Fatto);
        ASSERT_EQ(Diretta(formato, diretto), EsitoEsportazione::Fatto);
        // Three events on the first day and one on the second.
        EXPECT_EQ(ricerca.Trovati(), 4);
        // Compared byte by byte, so a writer may put nothing in the file that differs from run to
        // run, such as the time or its own path.
        EXPECT_EQ(test::Contenuto(diretto), test::Contenuto(viaArchivio)) << int(formato);
    }
    // Day, then time; a field with ";" or a quote quoted.
    ASSERT_EQ(Diretta(FormatoFoglio::Csv, dir.percorso("ordine.csv")), EsitoEsportazione::Fatto);
    const QList<QByteArray> csv = test::Contenuto(dir.percorso("ordine.csv")).split('\n');
    // The header, four events and the empty piece after the last line end make six. No field here
    // holds a line break, so each piece is one row, still ending in its "\r".
    ASSERT_EQ(csv.size(), 6);
    EXPECT_TRUE(csv[1].startsWith("Bianchi;;DKS;B;X;05-03-2004;08:00:00;")) << csv[1].constData();
    EXPECT_TRUE(csv[2].startsWith(";;TX;C;;05-03-2004;08:30:00;X")) << csv[2].constData();
    EXPECT_TRUE(csv[3].startsWith("\"Rossi;\"\"A\"\"\";Anna;TX;A;;05-03-2004;09:00:00;")) << csv[3].constData();
    EXPECT_TRUE(csv[4].contains("06-03-2004;07:00:00")) << csv[4].constData();
}

// The writer takes the search's UTF-8 texts as they are: every cell that the
// export of the result archive quotes or marks as text is written the same.
TEST_F(EsportaRicercaTest, CelleDaCitareOFormuleComeNellEsportazioneDelRisultato)
{
    const QStringList cognomi{"=SUM(A1)", "+39", "-1", "@x", "a\r\nb", "\"", "Lefèvre; Zoë", "x=1", "'", ""};
    QVector<EventoProva> eventi;
    for (int i = 0; i < cognomi.size(); ++i) {
        const QString codice = QString::number(500 + i);
        // Odd rows take their first name from the other end of the list, so special texts occur in
        // the second column too: row 5 gets "a\r\nb" and row 9 "=SUM(A1)". Even rows get a plain
        // "Ü", which the checks at the end look for.
        nomi.Aggiungi(codice, "TX", cognomi[i], i % 2 ? cognomi[cognomi.size() - 1 - i] : QString("Ü"));
        eventi.push_back({codice, QString("10:00:%1").arg(i, 2, 10, QChar('0'))});
    }
    test::CreaGiorno(dir.percorso(), dir.password(), "07-03-2004", eventi);
    f.dataOrig = f.dataFine = "07/03/2004";
    ASSERT_TRUE(ricerca.Azzera());
    ASSERT_TRUE(ricerca.Cerca(f, nomi));
    auto w = CreaScrittore(FormatoFoglio::Csv);
    ASSERT_EQ(EsportaRisultati(ricerca.FileRisultati(), dir.password(), *w, dir.percorso("archivio.csv"),
                               NomeFoglioEsportazione(), IntestazioniEsportazione(), {}, nullptr),
              EsitoEsportazione::Fatto);
    ASSERT_EQ(Diretta(FormatoFoglio::Csv, dir.percorso("diretto.csv")), EsitoEsportazione::Fatto);
    const QByteArray diretto = test::Contenuto(dir.percorso("diretto.csv"));
    EXPECT_EQ(diretto, test::Contenuto(dir.percorso("archivio.csv")));
    // The leading line end ties the match to the start of a row, so the apostrophe must be the
    // first character of the surname's field.
    EXPECT_TRUE(diretto.contains("\r\n'=SUM(A1);Ü;TX;")) << diretto.constData();
    EXPECT_TRUE(diretto.contains("\r\n\"a\r\nb\";Ü;TX;")) << diretto.constData();
}

TEST_F(EsportaRicercaTest, XlsTroppoGrandeRifiutatoSenzaScrivereEContatoTutto)
{
    // A sheet holds 65,535 rows: 94 days of 700 events do not fit.
    QVector<EventoProva> giorno;
    // One event a minute, from 00:00:00 to 11:39:00, all within one day.
    for (int i = 0; i < 700; ++i)
        giorno.push_back({"7", QTime(0, 0).addSecs(i * 60).toString("hh:mm:ss"), "DKS"});
    test::CreaGiorno(dir.percorso(), dir.password(), "01-01-2001", giorno);
    // Copying the first day 93 times is much quicker than storing 65,800 events. 93 days would
    // still fit, with 65,100 rows; the 94th passes the bound.
    for (int g = 1; g < 94; ++g)
        ASSERT_TRUE(CopiaFile(PercorsoGiorno(ctx, "01-01-2001"),
                              PercorsoGiorno(ctx, QDate(2001, 1, 1).addDays(g).toString("dd-MM-yyyy"))));
    f.dataOrig = "01/01/2001";
    // The range runs on to December although the last archive is that of 4 April: days without a
    // file are passed over.
    f.dataFine = "31/12/2001";
    const QString file = dir.percorso("anno.xls");
    {
        QFile vecchio(file);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("vecchio");
    }
    EXPECT_EQ(Diretta(FormatoFoglio::Xls, file), EsitoEsportazione::TroppeRighe);
    // The whole result is counted, for the operator's message.
    EXPECT_EQ(ricerca.Trovati(), 94 * 700);
    EXPECT_EQ(test::Contenuto(file), "vecchio");
    // Within the bound the sheet is written.
    f.dataFine = "03/01/2001";
    // Three days give 2,100 rows, and the export now replaces the old file that the refusal had
    // left alone.
    EXPECT_EQ(Diretta(FormatoFoglio::Xls, file), EsitoEsportazione::Fatto);
    EXPECT_TRUE(test::Contenuto(file).startsWith("\xD0\xCF\x11\xE0"));
}

TEST_F(EsportaRicercaTest, FileNonScrivibileDettoConIlTestoDelSistema)
{
    QString errore;
    // The folder "manca" is never created, so the output file cannot be opened.
    EXPECT_EQ(Diretta(FormatoFoglio::Csv, dir.percorso("manca/eventi.csv"), &errore), EsitoEsportazione::Errore);
    EXPECT_FALSE(errore.isEmpty());
}
