// Day archives: opening or creating today's, a damaged one set aside intact;
// files made by the archive layer never writable by others.
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "support/cartella_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ztr {
namespace {

int Eventi(Archivio &db)
{
    Recordset rs;
    return rs.Apri(db, sql::EventiPerDataOra, Recordset::Snapshot) ? rs.NumeroRecord() : -1;
}

TEST(Giorno, UnArchivioDanneggiatoSiMetteDaParteIntattoESeNeFaUnoNuovo)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const QByteArray modello = test::Contenuto(dir.percorso("Archivi/Eventiorg.orv"));
    QByteArray casuale(4096, '\0');
    for (char &c : casuale)
        c = char(QRandomGenerator::global()->bounded(256));
    const struct {
        const char *nome;
        QByteArray contenuto;
    } casi[] = {
        {"zero bytes", {}},
        {"truncated", modello.left(modello.size() / 3)},
        {"random", casuale},
        {"an archive of another kind", test::Contenuto(dir.percorso("Archivi/Fascieorg.orv"))},
    };
    int giorno = 1;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString data = QStringLiteral("%1-01-2024").arg(giorno++, 2, 10, QLatin1Char('0'));
        const QString file = PercorsoGiorno(ctx, data);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenuto);
        }
        Archivio db;
        QString accantonato, errore;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db, &accantonato, &errore)) << errore.toStdString();
        EXPECT_EQ(Eventi(db), 0);
        ASSERT_FALSE(accantonato.isEmpty());
        EXPECT_TRUE(accantonato.startsWith(file)) << accantonato.toStdString();
        EXPECT_EQ(test::Contenuto(accantonato), c.contenuto);
        EXPECT_TRUE(EsisteFile(file));
    }
}

// Any one page of a day archive damaged, also a page that a count of the
// events never reads (the index answers it): set aside at the opening.
TEST(Giorno, OgniPaginaDanneggiataSiTrovaAllApertura)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const QString data = QStringLiteral("05-01-2024");
    const QString file = PercorsoGiorno(ctx, data);
    {
        Archivio db;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db));
        Inserimento ins;
        ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
        db.Esegui(sql::Inizia);
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(ins.Esegui({QString::number(100000 + i), data, QStringLiteral("10:%1:00").arg(i % 60),
                                    "TX", "A", "", "", "20240105"}));
        db.Esegui(sql::Conferma);
        ins.Chiudi();
        LasciaGiorno(db);
    }
    const QByteArray sano = test::Contenuto(file);
    constexpr int Pagina = 1024;
    ASSERT_EQ(sano.size() % Pagina, 0);
    const int pagine = int(sano.size() / Pagina);
    ASSERT_GT(pagine, 10);
    QStringList passate;
    for (int p = 0; p < pagine; ++p) {
        QByteArray guasto = sano;
        for (int k = 0; k < 8; ++k)
            guasto[p * Pagina + 500 + k] = char(0xff);
        ASSERT_TRUE(ScriviFileAtomico(file, guasto));
        Archivio db;
        QString accantonato, errore;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db, &accantonato, &errore)) << errore.toStdString();
        if (accantonato.isEmpty())
            passate << QString::number(p + 1);
        else
            EXPECT_EQ(test::Contenuto(accantonato), guasto);
        db.Chiudi();
        if (!accantonato.isEmpty())
            QFile::remove(accantonato);
    }
    EXPECT_EQ(passate.join(" ").toStdString(), "") << "of " << pagine << " pages";
}

TEST(Giorno, UnArchivioSanoOMancanteNonSiTocca)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const QString file = PercorsoGiorno(ctx, "02-02-2024");
    Archivio db;
    QString accantonato, errore;
    EXPECT_FALSE(ApriGiorno(ctx, "02-02-2024", db, &errore));   // missing: never created
    EXPECT_FALSE(EsisteFile(file));
    ASSERT_TRUE(ApriOCreaGiorno(ctx, "02-02-2024", db, &accantonato));
    EXPECT_TRUE(accantonato.isEmpty());
    db.Chiudi();

    // Cannot be opened, but not damaged: reported, left where it is.
    test::ImpostaGuasto([](test::Operazione o, const QString &) {
        return o == test::Operazione::Apri ? QStringLiteral("unable to open database file") : QString();
    });
    EXPECT_FALSE(ApriOCreaGiorno(ctx, "02-02-2024", db, &accantonato, &errore));
    test::ImpostaGuasto({});
    EXPECT_TRUE(accantonato.isEmpty());
    EXPECT_TRUE(errore.contains(file)) << errore.toStdString();
    EXPECT_TRUE(errore.contains("unable to open"));
    EXPECT_EQ(QDir(dir.percorso("Archivi")).entryList({"Eventi_02-02-2024*"}, QDir::Files).size(), 1);
    EXPECT_TRUE(ApriGiorno(ctx, "02-02-2024", db));
}

// A day archive of n events from the template, left as reception leaves it.
void Riempi(const Contesto &ctx, const QString &data, int n)
{
    Archivio db;
    ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db));
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
    db.Esegui(sql::Inizia);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(ins.Esegui({QString::number(100000 + i), data, "10:00:00", "TX", "A", "", "", "20240301"}));
    db.Esegui(sql::Conferma);
    ins.Chiudi();
    EXPECT_TRUE(LasciaGiorno(db));
}

// The ProgEv the archive gives to the next event it stores.
qint64 ProssimoProgEv(Archivio &db)
{
    Inserimento ins;
    if (!ins.Prepara(db, sql::AggiungiEvento) || !ins.Esegui({"1", "01-03-2024", "10:00:00", "TX", "A", "", "", "20240301"}))
        return -1;
    return ins.UltimaRiga();
}

// A fresh archive in place of a damaged one never gives a ProgEv again:
// it goes on above what the damaged one still shows and above the number
// its caller knows; it is put in place only once numbered.
TEST(Giorno, UnArchivioRifattoProsegueLaNumerazione)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const struct {
        const char *nome;
        int eventi;         // stored before the damage
        int guasto;         // 0: the file is gone; 1: one page in the middle damaged; 2: all of it random
        qint64 noto;        // the caller's number
        qint64 atteso;      // the next ProgEv
    } casi[] = {
        {"a page damaged, the counter still read", 400, 1, 0, 401},
        {"a page damaged, the caller knows more", 400, 1, 900, 901},
        {"nothing readable, the caller's number", 40, 2, 25, 26},
        {"nothing readable, nothing known", 40, 2, 0, 1},
        {"the file gone, the caller's number", 40, 0, 40, 41},
    };
    int giorno = 1;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString data = QStringLiteral("%1-03-2024").arg(giorno++, 2, 10, QLatin1Char('0'));
        const QString file = PercorsoGiorno(ctx, data);
        Riempi(ctx, data, c.eventi);
        QByteArray guasto = test::Contenuto(file);
        if (c.guasto == 1)
            for (int k = 0; k < 8; ++k)
                guasto[(guasto.size() / 1024 / 2) * 1024 + 500 + k] = char(0xff);
        else if (c.guasto == 2)
            for (char &b : guasto)
                b = char(QRandomGenerator::global()->bounded(256));
        if (c.guasto == 0)
            ASSERT_TRUE(QFile::remove(file));
        else
            ASSERT_TRUE(ScriviFileAtomico(file, guasto));
        Archivio db;
        QString accantonato, errore;
        ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db, &accantonato, &errore, c.noto)) << errore.toStdString();
        EXPECT_EQ(accantonato.isEmpty(), c.guasto == 0);
        EXPECT_EQ(Eventi(db), 0);
        EXPECT_EQ(ProssimoProgEv(db), c.atteso);
        EXPECT_EQ(QDir(dir.percorso("Archivi")).entryList({"*.nuovo"}).size(), 0);
    }

    // Making or opening the numbered copy fails: no archive numbered from 1
    // is left in place, and the next attempt numbers it.
    for (const auto op : {test::Operazione::Crea, test::Operazione::Apri}) {
        const QString data = QStringLiteral("%1-03-2024").arg(giorno++, 2, 10, QLatin1Char('0'));
        const QString file = PercorsoGiorno(ctx, data);
        test::ImpostaGuasto([op](test::Operazione o, const QString &p) {
            return o == op && p.endsWith(".nuovo") ? QStringLiteral("database or disk is full") : QString();
        });
        Archivio db;
        QString errore;
        EXPECT_FALSE(ApriOCreaGiorno(ctx, data, db, nullptr, &errore, 70));
        test::ImpostaGuasto({});
        EXPECT_TRUE(errore.contains("disk is full")) << errore.toStdString();
        EXPECT_FALSE(EsisteFile(file));
        EXPECT_EQ(QDir(dir.percorso("Archivi")).entryList({"*.nuovo"}).size(), 0);
        ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db, nullptr, &errore, 70));
        EXPECT_EQ(ProssimoProgEv(db), 71);
    }
}

// Leaving a day archive that another connection still holds: the switch to
// a plain journal is refused, told with the file, and the archive stays whole.
TEST(Giorno, LasciareUnGiornoTenutoDaAltriEDetto)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const QString data = QStringLiteral("20-03-2024");
    Riempi(ctx, data, 3);
    Archivio db, lettore;
    ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db));
    ASSERT_TRUE(lettore.Apri(PercorsoGiorno(ctx, data), ctx.passwordArchivi));
    ASSERT_EQ(Eventi(lettore), 3);
    QString errore;
    EXPECT_FALSE(LasciaGiorno(db, &errore));
    EXPECT_FALSE(db.Aperto());
    EXPECT_TRUE(errore.contains(PercorsoGiorno(ctx, data))) << errore.toStdString();
    lettore.Chiudi();
    ASSERT_TRUE(ApriOCreaGiorno(ctx, data, db));
    EXPECT_EQ(Eventi(db), 3);
    EXPECT_TRUE(LasciaGiorno(db, &errore)) << errore.toStdString();
    EXPECT_FALSE(QFileInfo::exists(PercorsoGiorno(ctx, data) + "-wal"));
}

// A short range looks its days up one by one, a long one lists the folder:
// both find the same archives, and only archives of a day.
TEST(Giorno, GiorniArchiviatiUgualiCercatiUnoAUnoOElencati)
{
    test::CartellaTemp dir;
    const Contesto ctx = dir.contesto();
    const QString modello = dir.percorso("Archivi/Eventiorg.orv");
    for (const char *g : {"28-02-2004", "29-02-2004", "01-03-2004", "05-03-2004", "31-12-2004", "01-01-2005"})
        ASSERT_TRUE(QFile::copy(modello, PercorsoGiorno(ctx, g)));
    for (const char *nome : {"Eventi_02-03-2004.orv.danneggiato-20040303-080000", "Eventi_3-3-2004.orv",
                             "eventi_04-03-2004.orv", "Eventi_04-03-2004.ORV"})
        ASSERT_TRUE(QFile::copy(modello, dir.percorso(QString("Archivi/") + nome)));
    ASSERT_TRUE(QDir().mkpath(PercorsoGiorno(ctx, "03-03-2004")));   // a folder of that name
    const QStringList tutti = GiorniArchiviati(ctx, "01/01/2000", "31/12/2010");
    EXPECT_EQ(tutti, (QStringList{"28-02-2004", "29-02-2004", "01-03-2004", "05-03-2004", "31-12-2004", "01-01-2005"}));
    const struct {
        const char *da, *a;
    } intervalli[] = {{"28/02/2004", "05/03/2004"}, {"29/02/2004", "29/02/2004"}, {"02/03/2004", "04/03/2004"},
                      {"30/12/2004", "02/01/2005"}, {"01/01/2004", "31/12/2004"}, {"06/03/2004", "05/03/2004"}};
    for (const auto &i : intervalli) {
        QStringList attesi;
        for (const QString &g : tutti) {
            const QString o = g.mid(6, 4) + g.mid(3, 2) + g.left(2);
            const QString da(i.da), a(i.a);
            if (o >= da.mid(6, 4) + da.mid(3, 2) + da.left(2) && o <= a.mid(6, 4) + a.mid(3, 2) + a.left(2))
                attesi << g;
        }
        EXPECT_EQ(GiorniArchiviati(ctx, i.da, i.a), attesi) << i.da << " - " << i.a;
    }
}

TEST(File, MaiScrivibiliDaAltriQualunqueSiaLaUmask)
{
    test::CartellaTemp dir;
    const mode_t prima = ::umask(0);
    const QString nuovo = dir.percorso("nuovo"), copia = dir.percorso("copia"),
                  accodato = dir.percorso("accodato"), vecchio = dir.percorso("vecchio");
    {
        QFile f(vecchio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(f.permissions() | QFile::WriteOther);
    }
    EXPECT_TRUE(ScriviFileAtomico(nuovo, "x"));
    EXPECT_TRUE(CopiaFile(nuovo, copia));
    EXPECT_TRUE(AccodaFile(accodato, "x"));
    EXPECT_TRUE(ScriviFileAtomico(vecchio, "y"));   // a replacement takes the old rights, less that
    LimitaPermessiNuoviFile();
    const mode_t limitata = ::umask(prima);
    EXPECT_TRUE(limitata & S_IWOTH);
    for (const QString &p : {nuovo, copia, accodato, vecchio})
        EXPECT_FALSE(QFile::permissions(p) & QFile::WriteOther) << p.toStdString();
}

TEST(File, GliErroriDiconoFileECausa)
{
    test::CartellaTemp dir;
    QString errore;
    EXPECT_FALSE(CopiaFile(dir.percorso("manca"), dir.percorso("copia"), &errore));
    EXPECT_TRUE(errore.contains(dir.percorso("manca")));
    EXPECT_FALSE(ScriviFileAtomico(dir.percorso("cartella/manca/file"), "x", &errore));
    EXPECT_TRUE(errore.contains("cartella/manca/file"));
    const QString esiste = dir.percorso("esiste");
    ASSERT_TRUE(ScriviFileAtomico(esiste, "x"));
    EXPECT_FALSE(RinominaFile(dir.percorso("Archivi/Eventiorg.orv"), esiste, &errore));
    EXPECT_EQ(test::Contenuto(esiste), "x");   // never replaced
}

} // namespace
} // namespace ztr
