#include <gtest/gtest.h>

#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "events/ricerca.h"
#include "support/archivi_prova.h"
#include "support/cartella_temp.h"
#include "util/aiuti.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

// Qt defines __has_feature as 0 for gcc: both ways are asked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CON_OMBRA 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CON_OMBRA 1
#endif
#endif

using namespace ztr;
using test::EventoProva;

namespace {

class RicercaTest : public ::testing::Test {
protected:
    test::CartellaTemp dir;
    Contesto ctx{dir.percorso(), dir.password()};
    Nominativi nomi;
    RicercaEventi ricerca{ctx};

    void SetUp() override
    {
        nomi.Aggiungi("123", "TX", "Rossi", "Anna");
        nomi.Aggiungi("123", "DKS", "Verdi", "Carlo");
        nomi.Aggiungi("7", "TX", "Bianchi", "");
    }
    void Giorno(const QString &giorno, const QVector<EventoProva> &eventi)
    {
        test::CreaGiorno(dir.percorso(), dir.password(), giorno, eventi);
    }
    // Codes and times of the result, in its order.
    QStringList Cerca(const FiltriRicerca &f, const Richiamo &r = {})
    {
        EXPECT_TRUE(ricerca.Azzera());
        EXPECT_TRUE(ricerca.Cerca(f, nomi, r)) << ricerca.UltimoErrore().toStdString();
        QStringList trovati;
        for (const QStringList &riga : test::LeggiRisultati(ricerca.FileRisultati(), dir.password()))
            trovati << riga[9] + " " + riga[5].left(2) + " " + riga[6];
        return trovati;
    }
    static FiltriRicerca Giorni(const QString &da, const QString &a)
    {
        FiltriRicerca f;
        f.dataOrig = da;
        f.dataFine = a;
        return f;
    }
};

} // namespace

TEST_F(RicercaTest, OgniFiltroScegliGliEventiGiusti)
{
    Giorno("05-03-2004", {
        {"123", "08:00:00", "TX", "A"},
        {"123", "09:00:00", "DKS", "B"},
        {"7", "10:00:00", "TX", "C", "X", ""},
        {"7", "11:00:00", "DKS", "D", "", "X"},
        {"1230", "12:00:00", "TX", "C"},
        {"O'Hara", "13:00:00", "TX", "A"},
    });
    struct Caso {
        const char *nome;
        std::function<void(FiltriRicerca &)> imposta;
        QStringList attesi;
    } casi[] = {
        {"defaults", [](FiltriRicerca &) {},
         {"123 05 08:00:00", "123 05 09:00:00", "7 05 10:00:00", "7 05 11:00:00", "1230 05 12:00:00",
          "O'Hara 05 13:00:00"}},
        {"only DKS", [](FiltriRicerca &f) { f.tx = false; }, {"123 05 09:00:00", "7 05 11:00:00"}},
        {"only channel C", [](FiltriRicerca &f) { f.canali[0] = f.canali[1] = f.canali[3] = false; },
         {"7 05 10:00:00", "1230 05 12:00:00"}},
        {"only enabled", [](FiltriRicerca &f) { f.tipoEvento = 1; },
         {"123 05 08:00:00", "123 05 09:00:00", "1230 05 12:00:00", "O'Hara 05 13:00:00"}},
        {"only disabled", [](FiltriRicerca &f) { f.tipoEvento = 2; }, {"7 05 10:00:00", "7 05 11:00:00"}},
        {"chosen user", [](FiltriRicerca &f) { f.perCodice = true; f.codice = "7"; },
         {"7 05 10:00:00", "7 05 11:00:00"}},
        {"typed code with leading zeros", [](FiltriRicerca &f) { f.perCodice = true; f.codice = "00123"; },
         {"123 05 08:00:00", "123 05 09:00:00"}},
        {"a quote is a plain character", [](FiltriRicerca &f) { f.perCodice = true; f.codice = "O'Hara"; },
         {"O'Hara 05 13:00:00"}},
        {"time window, both ends included", [](FiltriRicerca &f) { f.oraIn = "09:00:00"; f.oraFine = "11:00:00"; },
         {"123 05 09:00:00", "7 05 10:00:00", "7 05 11:00:00"}},
        {"disabled DKS on C or D", [](FiltriRicerca &f) { f.tipoEvento = 2; f.tx = false; f.canali[0] = f.canali[1] = false; },
         {"7 05 11:00:00"}},
    };
    for (const Caso &c : casi) {
        FiltriRicerca f = Giorni("05/03/2004", "05/03/2004");
        c.imposta(f);
        EXPECT_EQ(Cerca(f), c.attesi) << c.nome;
    }
}

TEST_F(RicercaTest, NomiEDataOrdNelRisultato)
{
    Giorno("06-03-2004", {{"123", "07:00:00", "TX", "A"}});
    Giorno("05-03-2004", {{"123", "09:00:00", "DKS", "B", "X", "X"}, {"999", "10:00:00"}, {"7", "11:00:00"}});
    ASSERT_TRUE(ricerca.Azzera());
    ASSERT_TRUE(ricerca.Cerca(Giorni("05/03/2004", "06/03/2004"), nomi));
    EXPECT_EQ(ricerca.Trovati(), 4);
    const auto r = test::LeggiRisultati(ricerca.FileRisultati(), dir.password());
    ASSERT_EQ(r.size(), 4);
    // Names by code and type; an unregistered code has none.
    EXPECT_EQ(r[0], (QStringList{"Verdi", "Carlo", "DKS", "B", "X", "05-03-2004", "09:00:00", "X", "20040305", "123"}));
    EXPECT_EQ(r[1].mid(0, 2), (QStringList{"", ""}));
    EXPECT_EQ(r[2].mid(0, 2), (QStringList{"Bianchi", ""}));
    EXPECT_EQ(r[3].mid(0, 2), (QStringList{"Rossi", "Anna"}));
    EXPECT_EQ(r[3][8], "20040306");
}

TEST_F(RicercaTest, GiorniDelPeriodoMancantiEIlleggibili)
{
    for (const char *g : {"30-12-2004", "31-12-2004", "01-01-2005", "02-01-2005", "03-01-2005"})
        Giorno(g, {{"7", "08:00:00"}, {"7", "13:00:00"}});
    // The time window applies to every day; the range picks the archives.
    FiltriRicerca f = Giorni("31/12/2004", "02/01/2005");
    f.oraFine = "12:00:00";
    EXPECT_EQ(Cerca(f), (QStringList{"7 31 08:00:00", "7 01 08:00:00", "7 02 08:00:00"}));
    EXPECT_TRUE(ricerca.GiorniIlleggibili().isEmpty());

    // One day missing, one overwritten, one cut short: the others are still read.
    QFile::remove(PercorsoGiorno(ctx, "31-12-2004"));
    const auto sostituisci = [&](const char *giorno, const QByteArray &contenuto) {
        QFile f(PercorsoGiorno(ctx, giorno));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenuto);
    };
    sostituisci("01-01-2005", QByteArray(4096, '\x5a'));
    sostituisci("03-01-2005", test::Contenuto(PercorsoGiorno(ctx, "03-01-2005")).left(1500));
    f = Giorni("30/12/2004", "03/01/2005");
    EXPECT_EQ(Cerca(f), (QStringList{"7 30 08:00:00", "7 30 13:00:00", "7 02 08:00:00", "7 02 13:00:00"}));
    EXPECT_EQ(ricerca.GiorniIlleggibili(), (QStringList{"01/01/2005", "03/01/2005"}));
}

TEST_F(RicercaTest, GiorniInOgniModoDiRegistroLettiSenzaScriverli)
{
    const auto aggiungi = [](Archivio &db, const QString &giorno, const QString &ora) {
        Inserimento ins;
        ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
        ASSERT_TRUE(ins.Esegui({"7", giorno, ora, "TX", "A", "", "", DataOrdinabile(giorno)}));
    };
    // A past day as reception leaves it: a rollback journal, nothing beside it.
    const QString passato = PercorsoGiorno(ctx, "01-03-2004");
    Giorno("01-03-2004", {{"7", "08:00:00"}});
    {
        Archivio db;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, "01-03-2004", db));
        LasciaGiorno(db);
    }
    const QByteArray primaDellaRicerca = test::Contenuto(passato);
    // A day left by a crash: an event only in its log, no shared-memory file.
    const QString lasciato = PercorsoGiorno(ctx, "02-03-2004");
    Giorno("02-03-2004", {{"7", "08:00:00"}});
    {
        Archivio db;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, "02-03-2004", db));
        aggiungi(db, "02-03-2004", "09:00:00");
        ASSERT_TRUE(QFile::copy(lasciato, lasciato + ".file"));
        ASSERT_TRUE(QFile::copy(lasciato + "-wal", lasciato + ".log"));
    }
    QFile::remove(lasciato);
    ASSERT_TRUE(QFile::rename(lasciato + ".file", lasciato));
    ASSERT_TRUE(QFile::rename(lasciato + ".log", lasciato + "-wal"));
    // Today's, open for adding while the search reads it.
    Giorno("03-03-2004", {{"7", "08:00:00"}});
    Archivio oggi;
    ASSERT_TRUE(ApriOCreaGiorno(ctx, "03-03-2004", oggi));
    aggiungi(oggi, "03-03-2004", "09:00:00");

    EXPECT_EQ(Cerca(Giorni("01/03/2004", "03/03/2004")),
              (QStringList{"7 01 08:00:00", "7 02 08:00:00", "7 02 09:00:00", "7 03 08:00:00", "7 03 09:00:00"}));
    EXPECT_TRUE(ricerca.GiorniIlleggibili().isEmpty());
    EXPECT_EQ(test::Contenuto(passato), primaDellaRicerca);
    for (const char *accanto : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(EsisteFile(passato + accanto)) << accanto;
    // Reception goes on adding after the search.
    aggiungi(oggi, "03-03-2004", "10:00:00");
    EXPECT_EQ(Cerca(Giorni("03/03/2004", "03/03/2004")).size(), 3);
}

// Past days still in WAL mode (the switch back failed, or a crash left the
// log): the search reads them and leaves no log or shared-memory file beside
// them, and what the log held is in the file.
TEST_F(RicercaTest, GiorniPassatiInWalLasciatiSenzaRegistroAccanto)
{
    const struct {
        const char *giorno;
        bool conRegistro;
    } casi[] = {{"01-03-2004", false}, {"02-03-2004", true}};
    for (const auto &c : casi) {
        Giorno(c.giorno, {{"7", "08:00:00"}});
        const QString file = PercorsoGiorno(ctx, c.giorno);
        Archivio db;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, c.giorno, db));
        Inserimento ins;
        ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
        ASSERT_TRUE(ins.Esegui({"7", c.giorno, "09:00:00", "TX", "A", "", "", DataOrdinabile(c.giorno)}));
        ASSERT_TRUE(db.PuntoDiControllo());
        if (c.conRegistro)
            ASSERT_TRUE(ins.Esegui({"7", c.giorno, "10:00:00", "TX", "A", "", "", DataOrdinabile(c.giorno)}));
        // As a crash leaves it: the file and its log, no shared-memory file.
        ASSERT_TRUE(QFile::copy(file, file + ".file"));
        if (c.conRegistro)
            ASSERT_TRUE(QFile::copy(file + "-wal", file + ".log"));
        ins.Chiudi();
        db.Chiudi();
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(file + ".file", file));
        if (c.conRegistro)
            ASSERT_TRUE(QFile::rename(file + ".log", file + "-wal"));
        for (const char *accanto : {"-shm", "-journal"})
            QFile::remove(file + accanto);
        if (!c.conRegistro)
            QFile::remove(file + "-wal");
    }
    EXPECT_EQ(Cerca(Giorni("01/03/2004", "02/03/2004")),
              (QStringList{"7 01 08:00:00", "7 01 09:00:00", "7 02 08:00:00", "7 02 09:00:00", "7 02 10:00:00"}));
    for (const auto &c : casi)
        for (const char *accanto : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(EsisteFile(PercorsoGiorno(ctx, c.giorno) + accanto)) << c.giorno << accanto;
    EXPECT_EQ(Cerca(Giorni("02/03/2004", "02/03/2004")).size(), 3);
}

TEST_F(RicercaTest, AnnullareNelSecondoGiornoTieneQuantoTrovato)
{
    QVector<EventoProva> molti;
    for (int i = 0; i < 10; ++i)
        molti.push_back({"7", QString("08:00:%1").arg(i, 2, 10, QChar('0'))});
    Giorno("01-03-2004", molti);
    Giorno("02-03-2004", molti);
    Giorno("03-03-2004", molti);
    int chiamate = 0;
    const QStringList trovati = Cerca(Giorni("01/03/2004", "03/03/2004"), [&](const Avanzamento &a) {
        ++chiamate;
        // While a day is still being read its size is not known yet (0).
        if (a.giorno == "01/03/2004" && a.valore > 0) {
            EXPECT_EQ(a.massimo, 10);
        }
        return !(a.giorno == "02/03/2004" && a.valore == 3);
    });
    EXPECT_TRUE(ricerca.Annullata());
    EXPECT_EQ(ricerca.Trovati(), 13);
    ASSERT_EQ(trovati.size(), 13);
    EXPECT_EQ(trovati.first(), "7 01 08:00:00");
    EXPECT_EQ(trovati.last(), "7 02 08:00:02");
    EXPECT_GE(chiamate, 13);

    // A new search starts from an empty result.
    EXPECT_EQ(Cerca(Giorni("03/03/2004", "03/03/2004")).size(), 10);
    EXPECT_FALSE(ricerca.Annullata());
}

TEST_F(RicercaTest, PiuGiorniDeiLettoriLettiUnaVoltaInOrdine)
{
    // More days than the readers may run ahead: each is read once, and
    // the days are copied in calendar order whatever reader finished first.
    QStringList attesi;
    for (int g = 1; g <= 14; ++g) {
        const QString giorno = QString("%1-02-2004").arg(g, 2, 10, QChar('0'));
        Giorno(giorno, {{"7", "08:00:00"}, {"7", "09:00:00"}});
        attesi << "7 " + giorno.left(2) + " 08:00:00" << "7 " + giorno.left(2) + " 09:00:00";
    }
    for (int lettori : {1, 2, 3}) {
        SCOPED_TRACE(lettori);
        ricerca.ImpostaLettoriParalleli(lettori);
        QStringList giorni;
        const QStringList trovati = Cerca(Giorni("01/02/2004", "14/02/2004"), [&](const Avanzamento &a) {
            if (giorni.isEmpty() || giorni.last() != a.giorno)
                giorni << a.giorno;
            return true;
        });
        EXPECT_EQ(trovati, attesi);
        ASSERT_EQ(giorni.size(), 14);
        for (int g = 0; g < 14; ++g)
            EXPECT_EQ(giorni[g], QString("%1/02/2004").arg(g + 1, 2, 10, QChar('0')));
    }
}

TEST_F(RicercaTest, PeriodiFinoAl9999LegonoSoloGliArchiviPresenti)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char *g : {"01-01-0001", "02-01-1000", "30-02-2004", "05-03-2004", "30-12-9999", "31-12-9999"})
        Giorno(g, {{"7", "08:00:00"}});
    // Names that are not archives of a day (30/02 only as the first day typed).
    for (const char *nome : {"Eventi_05-03-2004.orv.danneggiato-20040306-080000",
                             "Eventi_1-1-2004.orv", "eventi_06-03-2004.orv"})
        ASSERT_TRUE(QFile::copy(PercorsoGiorno(ctx, "05-03-2004"), ctx.Percorso(QString("Archivi/") + nome)));
    // The ranges must end (and in a child, so that a walk that never
    // ends fails the test instead of hanging it).
    const auto cerca = [&](const char *da, const char *a) {
        ricerca.Azzera();
        return ricerca.Cerca(Giorni(da, a), nomi);
    };
    const auto terminano = [&] {
        alarm(10);
#ifndef CON_OMBRA
        // The shadow memory of the address and thread checkers needs the whole address space.
        const rlimit memoria{rlim_t(2) << 30, rlim_t(2) << 30};
        setrlimit(RLIMIT_AS, &memoria);
#endif
        const bool ok = cerca("30/12/9999", "31/12/9999") && cerca("01/01/0001", "30/12/9999")
            && cerca("01/01/0001", "31/12/9999");
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(terminano(), ::testing::ExitedWithCode(0), "");
    if (HasFailure())
        return;

    // The day after 31/12/9999 is no day of the range.
    EXPECT_EQ(Cerca(Giorni("30/12/9999", "31/12/9999")), (QStringList{"7 30 08:00:00", "7 31 08:00:00"}));
    // Every archive of the calendar once, in order; the progress names only those days.
    QStringList giorni;
    EXPECT_EQ(Cerca(Giorni("01/01/0001", "31/12/9999"),
                    [&](const Avanzamento &av) {
                        if (giorni.isEmpty() || giorni.last() != av.giorno)
                            giorni << av.giorno;
                        return true;
                    }),
              (QStringList{"7 01 08:00:00", "7 02 08:00:00", "7 05 08:00:00", "7 30 08:00:00", "7 31 08:00:00"}));
    EXPECT_EQ(giorni, (QStringList{"01/01/0001", "02/01/1000", "05/03/2004", "30/12/9999", "31/12/9999"}));
    // A first day typed past the calendar is read as written, as the days after it.
    EXPECT_EQ(Cerca(Giorni("30/02/2004", "05/03/2004")), (QStringList{"7 30 08:00:00", "7 05 08:00:00"}));
    // A cancel at the first call stops a range of centuries at once.
    EXPECT_TRUE(Cerca(Giorni("01/01/0001", "31/12/9999"), [](const Avanzamento &) { return false; }).isEmpty());
    EXPECT_TRUE(ricerca.Annullata());
}

TEST_F(RicercaTest, RisultatoNonScrivibile)
{
    Giorno("05-03-2004", {{"7", "08:00:00"}});
    ASSERT_TRUE(ricerca.Azzera());
    // A damaged result archive gives false and its error text.
    {
        QFile f(ricerca.FileRisultati());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(2048, 'z'));
    }
    EXPECT_FALSE(ricerca.Cerca(Giorni("05/03/2004", "05/03/2004"), nomi));
    EXPECT_FALSE(ricerca.UltimoErrore().isEmpty());
    // Without the template the reset fails and says why.
    QFile::remove(ctx.Percorso("Archivi/Eventitmp.orv"));
    EXPECT_FALSE(ricerca.Azzera());
    EXPECT_TRUE(ricerca.UltimoErrore().contains("Eventitmp.orv"));
}
