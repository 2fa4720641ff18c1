// Attendance reports of a year by ztr-report, beside the plain event export
// of the same year to .xlsx measured in the same run, and the peak memory of
// the daily report of 30 and of 365 days.
//
// A year of 365 day archives of 1,000 events each (codes 1 to 300, all in
// the registry, spread over the day). Every figure is one run of the tool as
// a child process: wall time and its peak resident memory (wait4).
#include <benchmark/benchmark.h>

#include "anno_prova.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ztr;

namespace {

constexpr int Giorni = 365;
constexpr int EventiAlGiorno = 1000;
constexpr int Codici = 300;

using banco::GiornoDi;

struct Anno {
    QTemporaryDir dir;
    Contesto ctx{dir.path(), {}};
    Anno() { banco::CreaAnno(ctx, Giorni, EventiAlGiorno, Codici); }
};

Anno &A()
{
    static Anno a;
    return a;
}

struct Esecuzione {
    double secondi = 0;
    double megabyte = 0;   // peak resident set of the child
    int codice = -1;
};

// ztr-report on the year's folder with the arguments; wall time and peak memory.
Esecuzione Report(const QStringList &argomenti)
{
    std::vector<QByteArray> testi{QByteArrayLiteral(ZTR_REPORT_PATH), "--home", QFile::encodeName(A().dir.path())};
    for (const QString &a : argomenti)
        testi.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : testi)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t figlio = fork();
    if (figlio == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int stato = 0;
    rusage uso{};
    wait4(figlio, &stato, 0, &uso);
    Esecuzione e;
    e.secondi = t.nsecsElapsed() / 1e9;
    e.megabyte = uso.ru_maxrss / 1024.0;
    e.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
    if (e.codice != 0)
        std::fprintf(stderr, "ztr-report %s: exit %d\n", qPrintable(argomenti.join(' ')), e.codice);
    return e;
}

QStringList Periodo(int giorni)
{
    return {QStringLiteral("--from"), GiornoDi(0).replace('-', '/'), QStringLiteral("--to"),
            GiornoDi(giorni - 1).replace('-', '/')};
}

// The plain event export of the year to .xlsx, then the monthly and the
// daily report of the same year, each as .xlsx; the ratios to the export.
void P1_PresenzeAnno(benchmark::State &s)
{
    A();
    const QString uscita = A().dir.filePath(QStringLiteral("uscita.xlsx"));
    double esportazione = 0, mensile = 0, giornaliero = 0;
    for (auto _ : s) {
        const Esecuzione e = Report(Periodo(Giorni) + QStringList{QStringLiteral("--output"), uscita});
        const Esecuzione m = Report(Periodo(Giorni) + QStringList{QStringLiteral("--attendance"), QStringLiteral("monthly"),
                                                                   QStringLiteral("--output"), uscita});
        const Esecuzione g = Report(Periodo(Giorni) + QStringList{QStringLiteral("--attendance"), QStringLiteral("daily"),
                                                                   QStringLiteral("--output"), uscita});
        esportazione = e.secondi;
        mensile = m.secondi;
        giornaliero = g.secondi;
        s.SetIterationTime(e.secondi + m.secondi + g.secondi);
    }
    s.counters["export_s"] = esportazione;
    s.counters["monthly_s"] = mensile;
    s.counters["daily_s"] = giornaliero;
    s.counters["monthly_x"] = mensile / esportazione;
    s.counters["daily_x"] = giornaliero / esportazione;
}
BENCHMARK(P1_PresenzeAnno)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Peak memory of the daily report (and of the whole workbook) of 30 and of
// 365 days: flat in the number of days.
void P2_MemoriaGiorni(benchmark::State &s)
{
    A();
    const QString uscita = A().dir.filePath(QStringLiteral("uscita.xlsx"));
    Esecuzione corto, lungo, tuttoCorto, tuttoLungo;
    for (auto _ : s) {
        const QStringList giornaliero{QStringLiteral("--attendance"), QStringLiteral("daily"), QStringLiteral("--output"), uscita};
        const QStringList tutto{QStringLiteral("--attendance"), QStringLiteral("all"), QStringLiteral("--output"), uscita};
        corto = Report(Periodo(30) + giornaliero);
        lungo = Report(Periodo(Giorni) + giornaliero);
        tuttoCorto = Report(Periodo(30) + tutto);
        tuttoLungo = Report(Periodo(Giorni) + tutto);
        s.SetIterationTime(corto.secondi + lungo.secondi + tuttoCorto.secondi + tuttoLungo.secondi);
    }
    s.counters["daily30_MB"] = corto.megabyte;
    s.counters["daily365_MB"] = lungo.megabyte;
    s.counters["all30_MB"] = tuttoCorto.megabyte;
    s.counters["all365_MB"] = tuttoLungo.megabyte;
    s.counters["all365_s"] = tuttoLungo.secondi;
}
BENCHMARK(P2_MemoriaGiorni)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
