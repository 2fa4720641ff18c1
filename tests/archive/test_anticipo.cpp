// Read-only connections read an archive a window at a time: what another
// connection commits between two reads is seen by the second, in
// rollback-journal and in WAL mode, for a file within one window and one of
// many windows, its last one partial.
#include <gtest/gtest.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "support/cartella_temp.h"

using namespace ztr;

namespace {

// Rows, total text length and the integrity check, as one line.
QByteArray Stato(Archivio &db)
{
    QByteArray r;
    for (const char *sql : {"SELECT count(*) || ' ' || total(length(testo)) FROM t", "PRAGMA integrity_check"}) {
        Lettura q;
        EXPECT_TRUE(q.Prepara(db, sql)) << q.UltimoErrore().toStdString();
        EXPECT_TRUE(q.Avanza()) << q.UltimoErrore().toStdString();
        r += (r.isEmpty() ? "" : " ") + QByteArray(q.Campo(0).constData(), q.Campo(0).size());
    }
    return r;
}

void Aggiungi(Archivio &db, int da, int n)
{
    ASSERT_TRUE(db.Esegui(QStringLiteral("BEGIN; WITH RECURSIVE k(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM k "
                                         "WHERE i < %2) INSERT INTO t SELECT i, printf('%.*c', 150 + i % 90, 'x') "
                                         "FROM k; COMMIT;")
                              .arg(da)
                              .arg(da + n - 1)))
        << db.UltimoErrore().toStdString();
}

} // namespace

TEST(LetturaAnticipata, CioCheUnAltroConfermaTraDueLettureSiVede)
{
    test::CartellaTemp dir;
    for (const int righe : {40, 1500})   // some 8 KB; some 300 KB
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 rows, %2").arg(righe).arg(wal ? "WAL" : "rollback journal").toStdString());
        const QString file = dir.percorso(QStringLiteral("Archivi/%1-%2.orv").arg(righe).arg(wal));
        ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Eventiorg.orv"), file));
        Archivio scrittore;
        ASSERT_TRUE(scrittore.Apri(file, dir.password()));
        ASSERT_TRUE(scrittore.Esegui(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, testo TEXT)")));
        ASSERT_TRUE(scrittore.Esegui(wal ? QStringLiteral("PRAGMA journal_mode=WAL") : QStringLiteral("PRAGMA journal_mode=DELETE")));
        Aggiungi(scrittore, 1, righe);

        Archivio lettore;
        ASSERT_TRUE(lettore.Apri(file, dir.password(), Archivio::Scrittura::Lettura));
        const QByteArray prima = Stato(scrittore);
        EXPECT_TRUE(prima.startsWith(QByteArray::number(righe) + ' ') && prima.endsWith(" ok")) << prima.constData();
        EXPECT_EQ(Stato(lettore), prima);

        // Pages early, in the middle and past the old end all change.
        ASSERT_TRUE(scrittore.Esegui(QStringLiteral("UPDATE t SET testo = upper(testo) || 'y' WHERE n % 7 = 0")));
        Aggiungi(scrittore, righe + 1, righe / 2);
        ASSERT_TRUE(scrittore.Esegui(QStringLiteral("DELETE FROM t WHERE n % 5 = 1")));
        if (wal)
            ASSERT_TRUE(scrittore.PuntoDiControllo());
        Archivio nuovo;
        ASSERT_TRUE(nuovo.Apri(file, dir.password()));
        const QByteArray atteso = Stato(nuovo);
        nuovo.Chiudi();
        EXPECT_TRUE(atteso.startsWith(QByteArray::number(righe + righe / 2 - (righe + righe / 2 + 4) / 5) + ' '))
            << atteso.constData();
        EXPECT_EQ(Stato(lettore), atteso);
    }
}
