// Bulk entry of pre-coded transmitters into a large registry: 9,999 codes
// added to a working copy of 10,000 users, each checked against the codes
// registered before the run; and the CSV import of 100,000 users into it.
#include <benchmark/benchmark.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "registry/importazione.h"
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
        {
            s.SkipWithError("unexpected count");
            break;
        }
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

// The two runs of the user list over the same 10,000 users, alone: the
// truncated codes rewritten (all of them, then none), and the duplicate
// search, which reads every user with a truncated code.
void AggiornaTroncati10000(benchmark::State &s)
{
    Registro r;
    ListaUtenti lista(r.ctx, 15);
    lista.Apri();
    bool prima = true;
    for (auto _ : s) {
        if (!prima) {
            s.PauseTiming();
            lista.Annulla();
            lista.Apri();
            s.ResumeTiming();
        }
        prima = false;
        lista.AggiornaTroncati();
    }
}
BENCHMARK(AggiornaTroncati10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void AggiornaTroncatiGiaScritti10000(benchmark::State &s)
{
    Registro r;
    ListaUtenti lista(r.ctx, 15);
    lista.Apri();
    lista.AggiornaTroncati();
    for (auto _ : s)
        lista.AggiornaTroncati();
}
BENCHMARK(AggiornaTroncatiGiaScritti10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void CercaDoppioni10000(benchmark::State &s)
{
    Registro r;
    ListaUtenti lista(r.ctx, 15);
    lista.Apri();
    lista.AggiornaTroncati();
    QStringList righe;
    for (auto _ : s)
        lista.CercaDoppioni("Codice Reale", "Codice Troncato", righe);
}
BENCHMARK(CercaDoppioni10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- CSV import: 100,000 rows into the working copy of 10,000 users, the
// last 1,000 of them already registered. Reference: the plain reading of the
// same file into records, in the same run.
QByteArray FileCsv()
{
    QByteArray f = "Codice;Tipo;Cognome;Nome;Note\r\n";
    for (int i = 0; i < 100000; ++i)
        f += QByteArray::number(1009000 + i) + ";TX;Cognome" + QByteArray::number(i) + ";Nome;\"nota; " +
             QByteArray::number(i % 97) + "\"\r\n";
    return f;
}

void RiferimentoLetturaCsv100000(benchmark::State &s)
{
    const QByteArray f = FileCsv();
    for (auto _ : s) {
        const QString t = TestoDaFile(f);
        benchmark::DoNotOptimize(LeggiCsv(t, SeparatoreCsv(t)));
    }
}
BENCHMARK(RiferimentoLetturaCsv100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole import as the window runs it: on the worker, the rows checked
// and added and the list's record sets read anew; on the window's thread,
// the new record sets put in place.
void ImportaCsv100000(benchmark::State &s)
{
    Registro r;
    const QByteArray f = FileCsv();
    for (auto _ : s) {
        s.PauseTiming();
        ListaUtenti lista(r.ctx, 1);
        lista.Apri();
        s.ResumeTiming();
        EsitoImportazioneCsv esito;
        ImportaCsv(r.ctx, 1, f, esito);
        ListaUtenti::Insiemi nuovi;
        lista.LeggiInsiemi(nuovi);
        lista.MettiInsiemi(nuovi, esito.primoAggiunto);
        s.PauseTiming();
        if (esito.aggiunti != 99000 || lista.Righe() != 109000) {
            s.SkipWithError("unexpected count");
            break;
        }
        lista.Annulla();
        s.ResumeTiming();
    }
}
BENCHMARK(ImportaCsv100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The window's thread's part alone.
void MettiInsiemiDopoImportazione(benchmark::State &s)
{
    Registro r;
    const QByteArray f = FileCsv();
    for (auto _ : s) {
        s.PauseTiming();
        ListaUtenti lista(r.ctx, 1);
        lista.Apri();
        EsitoImportazioneCsv esito;
        ImportaCsv(r.ctx, 1, f, esito);
        ListaUtenti::Insiemi nuovi;
        lista.LeggiInsiemi(nuovi);
        s.ResumeTiming();
        lista.MettiInsiemi(nuovi, esito.primoAggiunto);
        s.PauseTiming();
        lista.Annulla();
        s.ResumeTiming();
    }
}
BENCHMARK(MettiInsiemiDopoImportazione)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
