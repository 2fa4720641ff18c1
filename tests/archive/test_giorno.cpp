// Day archives: opening or creating today's, a damaged one set aside intact;
// files made by the archive layer never writable by others.
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "support/cartella_temp.h"

#include <QDir>
#include <QFile>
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
