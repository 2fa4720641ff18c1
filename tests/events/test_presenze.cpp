// The attendance engine on the table of days of presenze_prova.h.
#include <gtest/gtest.h>

#include "archive/contesto.h"
#include "archive/giorno.h"
#include "events/fogliopresenze.h"
#include "events/pdfpresenze.h"
#include "events/presenze.h"
#include "lang/messaggi.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "support/presenze_prova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using namespace ztr;

namespace {

// Every row as one text: "E|D|M <values of the .csv>".
class Raccolta : public DestinazionePresenze {
public:
    QStringList righe;
    int fallisciDopo = -1;   // rows accepted before failing; -1 never
    bool Evento(const EventoPresenza &e) override { return Aggiungi("E " + ValoriEventoPresenza(e).join('|')); }
    // The comma is the decimal sign of the hours column: 17:30:15 is 17.504 hours and comes out as
    // "17,50". Empty values keep their place between two bars, so a shifted column changes the
    // text.
    bool Giorno(const PresenzaGiorno &g) override { return Aggiungi("D " + ValoriPresenzaGiorno(g, ',').join('|')); }
    bool Mese(const PresenzaMese &m) override { return Aggiungi("M " + ValoriPresenzaMese(m, ',').join('|')); }

private:
    bool Aggiungi(const QString &r)
    {
        // The check comes before the row is stored: with fallisciDopo = 3 the fourth call finds
        // three rows, refuses its own, and righe stays at three. 0 would refuse the very first
        // row.
        if (fallisciDopo >= 0 && righe.size() >= fallisciDopo) {
            errore_ = "disk full";
            return false;
        }
        righe << r;
        return true;
    }
};

class PresenzeTest : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    Nominativi nomi;

    void SetUp() override
    {
        // The last test loads languages 1 to 4. Loading Italian here keeps what it leaves behind
        // from reaching a test run after it.
        CaricaMessaggi(LinguaItaliano);
        test::CreaTabellaPresenze(dir.percorso(), dir.password());
        // A fatal failure in SetUp makes googletest skip the test body, so no test calculates with
        // names that were not loaded.
        ASSERT_TRUE(nomi.Carica(dir.percorso("Archivi/Anagrafico.orv"), dir.password(), nullptr));
    }
    // The default range crosses a month end, so one run has to close January and February
    // separately. Days are written with slashes here, while PercorsoGiorno takes them with dashes.
    static FiltriRicerca Periodo(const QString &da = "31/01/2025", const QString &a = "03/02/2025")
    {
        FiltriRicerca f;
        f.dataOrig = da;
        f.dataFine = a;
        return f;
    }
    // The prefix picks one kind of row by its letter, "E", "D" or "M"; without one every row is
    // kept. Sink and engine are local, so nothing is carried from one call to the next.
    QStringList Calcola(const FiltriRicerca &f, const QString &prefisso = {})
    {
        Raccolta r;
        CalcoloPresenze c(dir.contesto());
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a list cannot do.
        EXPECT_TRUE(c.Calcola(f, nomi, r)) << c.UltimoErrore().toStdString();
        QStringList scelte;
        for (const QString &riga : r.righe)
            if (riga.startsWith(prefisso))
                scelte << riga;
        return scelte;
    }
};

} // namespace

TEST_F(PresenzeTest, GiorniDiCalendarioPrimoUltimoEMesi)
{
    // Totals are kept by code and type together, so 5/DKS and 5/TX are two people. A day's time is
    // its last event minus its first, whatever lies between: 00:00:00, 12:00:00 and 17:30:15 give
    // 17:30:15 with 3 events. A single event gives 0:00:00 but still counts as a day. For 5/TX in
    // February, 0:00:00 plus 8:30:30 makes 2 days and 3 events.
    EXPECT_EQ(Calcola(Periodo()), QStringList({
        // 31/01: the 00:00:00 of the archive before, a single event, an unregistered code.
        "E 5|TX|Rossi|Mario|31/01/2025|00:00:00|A||",
        "E 5|DKS|Bianchi|Anna|31/01/2025|09:00:00|C|X|",
        "E 5|TX|Rossi|Mario|31/01/2025|12:00:00|B||",
        "E 5|TX|Rossi|Mario|31/01/2025|17:30:15|A||",
        "E 77|TX|||31/01/2025|23:59:59|D||X",
        "D 5|DKS|Bianchi|Anna|31/01/2025|09:00:00|09:00:00|0:00:00|0,00|1",
        "D 5|TX|Rossi|Mario|31/01/2025|00:00:00|17:30:15|17:30:15|17,50|3",
        "D 77|TX|||31/01/2025|23:59:59|23:59:59|0:00:00|0,00|1",
        // 01/02 has no archive: its first seconds were stored the day before.
        "E 5|DKS|Bianchi|Anna|01/02/2025|00:00:05|A||",
        "E 5|TX|Rossi|Mario|01/02/2025|00:00:10|A||",
        "D 5|DKS|Bianchi|Anna|01/02/2025|00:00:05|00:00:05|0:00:00|0,00|1",
        "D 5|TX|Rossi|Mario|01/02/2025|00:00:10|00:00:10|0:00:00|0,00|1",
        // January is over once the next archive (03/02) is read.
        "M 5|DKS|Bianchi|Anna|01/2025|1|0:00:00|0,00|1",
        "M 5|TX|Rossi|Mario|01/2025|1|17:30:15|17,50|3",
        "M 77|TX|||01/2025|1|0:00:00|0,00|1",
        // 02/02: nothing. 03/02: 00:00:00 to 23:59:59; the event dated 04/02 is left out.
        "E 8|TX|Verdi||03/02/2025|00:00:00|A||",
        "E 5|TX|Rossi|Mario|03/02/2025|08:15:00|A||",
        "E 5|TX|Rossi|Mario|03/02/2025|16:45:30|A||",
        "E 8|TX|Verdi||03/02/2025|23:59:59|A||",
        "D 5|TX|Rossi|Mario|03/02/2025|08:15:00|16:45:30|8:30:30|8,51|2",
        "D 8|TX|Verdi||03/02/2025|00:00:00|23:59:59|23:59:59|24,00|2",
        "M 5|DKS|Bianchi|Anna|02/2025|1|0:00:00|0,00|1",
        "M 5|TX|Rossi|Mario|02/2025|2|8:30:30|8,51|3",
        "M 8|TX|Verdi||02/2025|1|23:59:59|24,00|2",
    }));
}

TEST_F(PresenzeTest, FiltriDellaRicerca)
{
    FiltriRicerca f = Periodo();
    f.tx = false;
    EXPECT_EQ(Calcola(f, "D"), QStringList({"D 5|DKS|Bianchi|Anna|31/01/2025|09:00:00|09:00:00|0:00:00|0,00|1",
                                            "D 5|DKS|Bianchi|Anna|01/02/2025|00:00:05|00:00:05|0:00:00|0,00|1"}));
    f = Periodo();
    f.perCodice = true;
    // Leading zeros do not count: "0008" finds code 8, whose events all fall on 03/02, so there is
    // no January row.
    f.codice = "0008";
    EXPECT_EQ(Calcola(f, "M"), QStringList({"M 8|TX|Verdi||02/2025|1|23:59:59|24,00|2"}));
    f = Periodo();
    f.oraIn = "08:00:00";
    f.oraFine = "17:00:00";
    f.tipoEvento = 1;   // only enabled: drops Bianchi's 09:00:00 (channel disabled)
    // Filters act on the events before the totals are made: of Rossi's three events on 31/01 only
    // 12:00:00 is inside the window, so the day shrinks to one event and no time.
    EXPECT_EQ(Calcola(f, "D"), QStringList({"D 5|TX|Rossi|Mario|31/01/2025|12:00:00|12:00:00|0:00:00|0,00|1",
                                            "D 5|TX|Rossi|Mario|03/02/2025|08:15:00|16:45:30|8:30:30|8,51|2"}));
    f = Periodo();
    f.canali[0] = f.canali[1] = f.canali[2] = false;   // only D
    EXPECT_EQ(Calcola(f, "D"), QStringList({"D 77|TX|||31/01/2025|23:59:59|23:59:59|0:00:00|0,00|1"}));
    // A one-day range still takes its first seconds from the day before.
    EXPECT_EQ(Calcola(Periodo("01/02/2025", "01/02/2025"), "D").size(), 2);
}

TEST_F(PresenzeTest, DestinazioneCheFallisceGiornoIlleggibileEAnnullo)
{
    Raccolta r;
    r.fallisciDopo = 3;
    CalcoloPresenze c(dir.contesto());
    // The fourth row is refused, which ends the calculation with false and hands the sink's own
    // error text on to the engine. The same engine is then used again, so each run must start
    // clean.
    EXPECT_FALSE(c.Calcola(Periodo(), nomi, r));
    EXPECT_EQ(c.UltimoErrore(), "disk full");
    EXPECT_EQ(r.righe.size(), 3);

    // A damaged archive is skipped and named; the other days are reported.
    QFile danneggiato(PercorsoGiorno(dir.contesto(), "03-02-2025"));
    ASSERT_TRUE(danneggiato.open(QIODevice::WriteOnly | QIODevice::Truncate));
    danneggiato.write(QByteArray(4096, 'x'));
    // Closing writes out the buffered bytes before the engine opens the archive by its path.
    danneggiato.close();
    Raccolta r2;
    ASSERT_TRUE(c.Calcola(Periodo(), nomi, r2));
    EXPECT_EQ(c.GiorniIlleggibili(), QStringList{"03/02/2025"});
    // Three day rows for 31/01 and two for 01/02; the two of 03/02 are lost with its archive.
    EXPECT_EQ(c.RigheGiorno(), 5);

    // A cancel gives nothing more.
    Raccolta r3;
    int chiamate = 0;
    // The callback agrees once and stops at its second call. A cancel is not an error: Calcola
    // still returns true, and only Annullata tells it from a full run.
    ASSERT_TRUE(c.Calcola(Periodo(), nomi, r3, [&](const Avanzamento &) { return ++chiamate < 2; }));
    EXPECT_TRUE(c.Annullata());
    EXPECT_TRUE(r3.righe.isEmpty());
}

TEST_F(PresenzeTest, FileNonScrittoLasciaIlVecchio)
{
    // .csv holds exactly one sheet; a folder that cannot be written is told at once.
    auto csv = CreaFilePresenze(FormatoFoglio::Csv, ',');
    EXPECT_FALSE(csv->Inizia(dir.percorso("p.csv"), TuttiIFogli));
    // One sheet is asked for here, so the refusal can only come from the folder and not from the
    // sheet count.
    EXPECT_FALSE(CreaFilePresenze(FormatoFoglio::Csv, ',')->Inizia(dir.percorso("manca/p.csv"), FoglioGiorni));
    EXPECT_FALSE(CreaFilePresenze(FormatoFoglio::Xlsx, ',')->Inizia(dir.percorso("manca/p.xlsx"), FoglioGiorni));
    EXPECT_EQ(CreaFilePresenze(FormatoFoglio::Xls, ','), nullptr);

    // Written beside the target and renamed over it only when complete.
    const QString file = dir.percorso("p.xlsx");
    QFile vecchio(file);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("old");
    vecchio.close();
    // Listing the folder opens a descriptor of its own, but it does so in both counts, so the
    // comparison still holds.
    const auto descrittori = [] { return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    const qsizetype aperti = descrittori();
    // The abandoned pass must come first: its workbook is destroyed without Termina, and the
    // second pass then still has to find "old" in the target.
    for (bool completo : {false, true}) {
        auto x = CreaFilePresenze(FormatoFoglio::Xlsx, ',');
        ASSERT_TRUE(x->Inizia(file, TuttiIFogli));
        CalcoloPresenze c(dir.contesto());
        ASSERT_TRUE(c.Calcola(Periodo(), nomi, *x));
        EXPECT_EQ(test::Contenuto(file), "old");
        if (completo) {
            ASSERT_TRUE(x->Termina()) << x->UltimoErrore().toStdString();
        }
    }
    // An .xlsx is a ZIP archive, and those begin with "PK".
    EXPECT_TRUE(test::Contenuto(file).startsWith("PK"));
    EXPECT_TRUE(QDir(dir.percorso()).entryList({".p.xlsx.*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(descrittori(), aperti);   // the abandoned workbook's scratch files closed too

    // A disk that fills up (files of this process limited to 300 bytes,
    // less than the workbook needs): told, and the old file stands.
    const QByteArray completo = test::Contenuto(file);
    auto x = CreaFilePresenze(FormatoFoglio::Xlsx, ',');
    ASSERT_TRUE(x->Inizia(file, TuttiIFogli));
    CalcoloPresenze c(dir.contesto());
    rlimit prima{};
    getrlimit(RLIMIT_FSIZE, &prima);
    // Writing past the limit raises SIGXFSZ, which by default kills the process. Once ignored, the
    // write fails with EFBIG instead, whose text is "File too large".
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = prima;
    // Only the soft limit is lowered; an ordinary process could not raise a lowered hard limit
    // again.
    limite.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &limite);
    // The failure may show while rows arrive or only at Termina, so both are joined in one result.
    // It is checked after the limit is lifted, because a test log written to a file would be cut
    // by it too.
    const bool scritto = c.Calcola(Periodo(), nomi, *x) && x->Termina();
    setrlimit(RLIMIT_FSIZE, &prima);
    std::signal(SIGXFSZ, segnale);
    EXPECT_FALSE(scritto);
    EXPECT_TRUE(x->UltimoErrore().contains("File too large")) << x->UltimoErrore().toStdString();
    EXPECT_EQ(test::Contenuto(file), completo);
    // The workbook object is still alive here, so the failed run itself must have removed its
    // scratch file.
    EXPECT_TRUE(QDir(dir.percorso()).entryList({".p.xlsx.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PresenzeTest, ElenchiInRigaConIntestazioniCheStannoInOgniLingua)
{
    for (const DescrizioneListino *d : {&ListinoPresenzeEventi, &ListinoPresenzeGiorno, &ListinoPresenzeMese}) {
        // Positions of the vertical rules: the first at 0, then each one column width plus one
        // further. Widths 4 and 3 would give 0, 5, 9, and the last position is also the list's
        // whole width.
        QVector<int> cornice{0};
        for (const Colonna &c : d->colonne)
            cornice << cornice.last() + c.larghezza + 1;
        EXPECT_EQ(d->cornice, cornice) << d->titolo->toStdString();
        EXPECT_EQ(d->larghezza, cornice.last());
        EXPECT_LE(d->larghezza, 87);   // fits a portrait page with the printer's margins
        for (int lingua : {1, 2, 3, 4}) {
            CaricaMessaggi(lingua);
            for (const Colonna &c : d->colonne) {
                // A divided heading is printed on two lines and each half must fit the column; an
                // undivided one gets an empty second half, which fits any width.
                const auto [uno, due] = c.divisa ? DividiIntestazione(c.Intestazione())
                                                 : std::pair<QString, QString>{c.Intestazione(), QString()};
                EXPECT_LE(uno.size(), c.larghezza) << lingua << " " << uno.toStdString();
                EXPECT_LE(due.size(), c.larghezza) << lingua << " " << due.toStdString();
            }
        }
    }
}
