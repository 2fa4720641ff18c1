// Bulk entry of pre-coded transmitters into a large registry: 9,999 codes
// added to a working copy of 10,000 users, each checked against the codes
// registered before the run.
#include <benchmark/benchmark.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "registry/lista.h"

#include <QDir>
#include <QTemporaryDir>

using namespace ztr;

namespace {

struct Registro {
    QTemporaryDir dir;
    Contesto ctx;
    Registro()
    {
        QDir(dir.path()).mkpath("Archivi/Backup");
        const QString archivi = dir.path() + "/Archivi";
        ctx.cartella = dir.path();
        ctx.passwordArchivi = CreaPasswordArchivi(archivi);
        CreaModelli(archivi, ctx.passwordArchivi);
        const QString registro = ctx.Percorso(ListaUtenti::FileRegistro());
        CopiaFile(archivi + "/Anagraficoorg.orv", registro);
        Archivio db;
        db.Apri(registro, ctx.passwordArchivi);
        Recordset rs;
        rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset);
        db.Esegui(sql::IniziaTransazione);
        // 10,000 users; the run below meets the last 1,000 of them
        for (int i = 0; i < 10000; ++i) {
            rs.Aggiungi();
            rs.Imposta("Codice", QString::number(1000000 + i * 1));
            rs.Imposta("Tipo", "TX");
            rs.Imposta("Cognome", QString("Utente%1").arg(i));
            rs.Aggiorna();
        }
        db.Esegui(sql::ConfermaTransazione);
    }
};

void Precodificati9999(benchmark::State &s)
{
    Registro r;
    for (auto _ : s) {
        s.PauseTiming();
        ListaUtenti lista(r.ctx, 1);
        lista.Apri();
        s.ResumeTiming();
        EsitoPrecodificati esito;
        AggiungiPrecodificati(r.ctx, 1, 1009000, 9999, esito);
        lista.DopoPrecodificati(esito.primoAggiunto);
        if (esito.aggiunti != 8999)
            s.SkipWithError("unexpected count");
        s.PauseTiming();
        lista.Annulla();
        s.ResumeTiming();
    }
}
BENCHMARK(Precodificati9999)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the list of 10,000 users with every truncated code to rewrite.
void AperturaConTroncati(benchmark::State &s)
{
    Registro r;
    for (auto _ : s) {
        ListaUtenti lista(r.ctx, 15);
        lista.Apri();
        lista.AggiornaTroncati();
        s.PauseTiming();
        lista.Annulla();
        s.ResumeTiming();
    }
}
BENCHMARK(AperturaConTroncati)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
