#pragma once
// A program folder with a year of day archives, for the benchmarks: the
// registry holds codes 1 to `codici` (TX, with names), and every day from
// 01/01/2023 holds `eventi` events of random codes among them, spread evenly
// over the day, on random channels, left as reception leaves a past day.
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/giorno.h"

#include <QDate>
#include <QDir>
#include <functional>

namespace ztr::banco {

// DD-MM-YYYY of day i of the year.
inline QString GiornoDi(int i)
{
    return QDate(2023, 1, 1).addDays(i).toString(QStringLiteral("dd-MM-yyyy"));
}

// Fills the program folder of ctx (whose password it sets). aperto(db,
// giorno) sees every archive once written, still open: the registry with an
// empty giorno, then each day.
inline void CreaAnno(Contesto &ctx, int giorni, int eventi, int codici,
                     const std::function<void(Archivio &, const QString &giorno)> &aperto = {})
{
    const QString archivi = ctx.Percorso(QStringLiteral("Archivi"));
    QDir().mkpath(archivi);
    ctx.passwordArchivi = CreaPasswordArchivi(archivi);
    CreaModelli(archivi, ctx.passwordArchivi);
    CopiaFile(ctx.Percorso(QStringLiteral("Archivi/Anagraficoorg.orv")), ctx.Percorso(QStringLiteral("Archivi/Anagrafico.orv")));
    {
        Archivio db;
        db.Apri(ctx.Percorso(QStringLiteral("Archivi/Anagrafico.orv")), ctx.passwordArchivi);
        db.Esegui(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO Utenti (Codice, Tipo, Cognome, Nome) "
                                 "SELECT i, 'TX', 'Cognome ' || i, 'Nome ' || i FROM n").arg(codici));
        if (aperto)
            aperto(db, QString());
    }
    for (int g = 0; g < giorni; ++g) {
        const QString giorno = GiornoDi(g);
        const QString percorso = PercorsoGiorno(ctx, giorno);
        CopiaFile(ctx.Percorso(QStringLiteral("Archivi/Eventiorg.orv")), percorso);
        Archivio db;
        db.Apri(percorso, ctx.passwordArchivi);
        const QString ord = giorno.mid(6, 4) + giorno.mid(3, 2) + giorno.left(2);
        db.Esegui(QStringLiteral(
            "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) "
            "SELECT abs(random()) % %2 + 1, '%3', substr('0' || (i * 86 / 3600), -2) || ':' || substr('0' || (i * 86 / 60 % 60), -2) || ':' || substr('0' || (i * 86 % 60), -2), "
            "'TX', char(65 + abs(random()) % 4), '', '', '%4' FROM n; COMMIT;")
                      .arg(eventi - 1).arg(codici).arg(giorno, ord));
        if (aperto)
            aperto(db, giorno);
        // Past days as reception leaves them.
        LasciaGiorno(db);
    }
}

} // namespace ztr::banco
