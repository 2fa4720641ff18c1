// ztr-report as a whole process, each figure beside a reference measured in
// the same run: a year (365 day archives of 1,000 events, names from the
// registry) to .csv against the sqlite3 shell writing the same rows from
// unencrypted copies; one code over the year pinned to two processors
// against the shell's plain scan, also pinned; the fixed cost of a one-day
// run. Wall time and the CPU time of the child (wait4).
#include <benchmark/benchmark.h>

#include "anno_prova.h"
#include "archive/derivazione.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ztr;

namespace {

constexpr int Giorni = 365;
constexpr int EventiAlGiorno = 1000;
constexpr int Codici = 480;

using banco::GiornoDi;

struct Anno {
    QTemporaryDir dir;
    Contesto ctx{dir.path(), {}};
    QString chiaro;   // unencrypted copies

    Anno()
    {
        chiaro = dir.filePath(QStringLiteral("chiaro"));
        QDir().mkpath(chiaro);
        banco::CreaAnno(ctx, Giorni, EventiAlGiorno, Codici, [&](Archivio &db, const QString &giorno) {
            const QString file = chiaro + (giorno.isEmpty() ? QStringLiteral("/Anagrafico.db")
                                                            : QStringLiteral("/Eventi_") + giorno + QStringLiteral(".db"));
            QFile vuoto(file);
            vuoto.open(QIODevice::WriteOnly | QIODevice::Truncate);
            vuoto.close();
            db.Esegui(QStringLiteral("ATTACH DATABASE '%1' AS chiaro KEY ''; SELECT sqlcipher_export('chiaro'); DETACH DATABASE chiaro;")
                          .arg(file));
        });
    }
};

Anno &A()
{
    static Anno a;
    return a;
}

struct Esecuzione {
    double secondi = 0;
    double cpu = 0;   // user + system of the child
};

// Runs a program (through taskset when pinned) with its standard input from
// a file when one is given; wall and CPU time. An exit status other than
// atteso is told.
Esecuzione Esegui(QStringList argomenti, bool pinned, const QString &ingresso = {}, int atteso = 0)
{
    if (pinned)
        argomenti = QStringList{QStringLiteral("/usr/bin/taskset"), QStringLiteral("-c"), QStringLiteral("0,1")} + argomenti;
    std::vector<QByteArray> testi;
    for (const QString &a : argomenti)
        testi.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : testi)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray fileIngresso = QFile::encodeName(ingresso);
    QElapsedTimer t;
    t.start();
    const pid_t figlio = fork();
    if (figlio == 0) {
        if (!fileIngresso.isEmpty()) {
            std::FILE *f = std::freopen(fileIngresso.constData(), "r", stdin);
            (void)f;
        }
        std::FILE *n = std::freopen("/dev/null", "w", stdout);
        std::FILE *e = std::freopen("/dev/null", "w", stderr);
        (void)e;
        (void)n;
        ::execvp(argv[0], argv.data());
        _exit(127);
    }
    int stato = 0;
    rusage uso{};
    wait4(figlio, &stato, 0, &uso);
    Esecuzione e;
    e.secondi = t.nsecsElapsed() / 1e9;
    e.cpu = double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != atteso)
        std::fprintf(stderr, "%s: exit %d\n", qPrintable(argomenti.join(' ')), WIFEXITED(stato) ? WEXITSTATUS(stato) : -1);
    return e;
}

// Another build to compare with, run beside this one: ZTR_REPORT_BEFORE.
QString Prima()
{
    return QString::fromLocal8Bit(qgetenv("ZTR_REPORT_BEFORE"));
}

Esecuzione Report(int giorni, const QStringList &altri, const QString &uscita, bool pinned,
                  const QString &programma = QStringLiteral(ZTR_REPORT_PATH))
{
    return Esegui(QStringList{programma, QStringLiteral("--home"), A().dir.path(), QStringLiteral("--from"),
                              GiornoDi(0).replace('-', '/'), QStringLiteral("--to"),
                              GiornoDi(giorni - 1).replace('-', '/'), QStringLiteral("--output"), uscita}
                      + altri,
                  pinned);
}

// The shell on the unencrypted copies: the script written to a file.
Esecuzione Shell(const QString &script, bool pinned)
{
    const QString file = A().dir.filePath(QStringLiteral("script.sql"));
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script.toUtf8());
    f.close();
    return Esegui({QStringLiteral("sqlite3"), QStringLiteral("-batch"), QStringLiteral(":memory:")}, pinned, file);
}

const char Condizione[] = "e.Ora>='00:00:00' AND e.Ora<='23:59:59' AND (e.Canale='A' OR e.Canale='B' OR "
                          "e.Canale='C' OR e.Canale='D') AND (e.Tipo='TX' OR e.Tipo='DKS')";

// P3b: everything in the year, with names, to .csv.
void P3b_ReportCsvAnno(benchmark::State &s)
{
    Anno &a = A();
    const QString csv = a.dir.filePath(QStringLiteral("anno.csv"));
    QString script = QStringLiteral(".headers off\n.mode list\n.separator \";\" \"\\r\\n\"\n.output %1\n"
                                    "ATTACH DATABASE '%2/Anagrafico.db' AS a;\n")
                         .arg(a.dir.filePath(QStringLiteral("shell.csv")), a.chiaro);
    for (int g = 0; g < Giorni; ++g)
        script += QStringLiteral("ATTACH DATABASE '%1/Eventi_%2.db' AS d;\n"
                                 "SELECT ifnull(u.Cognome, ''), ifnull(u.Nome, ''), e.Tipo, e.Canale, e.AbCh, e.Data, "
                                 "e.Ora, e.ZtrDis FROM d.Eventi e LEFT JOIN a.Utenti u ON u.Codice = e.Codice AND "
                                 "u.Tipo = e.Tipo WHERE %3 ORDER BY e.DataOrd, e.Ora;\nDETACH DATABASE d;\n")
                      .arg(a.chiaro, GiornoDi(g), QLatin1String(Condizione));
    double report = 0, shell = 0, cpu = 0, prima = 0;
    for (auto _ : s) {
        const Esecuzione r = Report(Giorni, {}, csv, false);
        s.SetIterationTime(r.secondi);
        report += r.secondi;
        cpu += r.cpu;
        shell += Shell(script, false).secondi;
        if (!Prima().isEmpty())
            prima += Report(Giorni, {}, csv, false, Prima()).secondi;
    }
    const double n = double(s.iterations());
    s.counters["cpu_s"] = cpu / n;
    s.counters["sqlite3_s"] = shell / n;
    s.counters["ratio_to_sqlite3"] = report / shell;
    if (prima > 0)
        s.counters["before_ratio"] = prima / shell;
    s.counters["csv_MB"] = QFile(csv).size() / 1e6;
}
BENCHMARK(P3b_ReportCsvAnno)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// P3a: one code over the year, pinned to two processors (range(0) = 1) or
// free, against the shell's scan under the same pinning.
void P3a_ReportCodiceAnno(benchmark::State &s)
{
    Anno &a = A();
    const bool pinned = s.range(0) != 0;
    const QString csv = a.dir.filePath(QStringLiteral("codice.csv"));
    QString script;
    for (int g = 0; g < Giorni; ++g)
        script += QStringLiteral("ATTACH DATABASE '%1/Eventi_%2.db' AS d;\n"
                                 "SELECT * FROM d.Eventi e WHERE e.Codice='123' AND %3;\nDETACH DATABASE d;\n")
                      .arg(a.chiaro, GiornoDi(g), QLatin1String(Condizione));
    double report = 0, shell = 0, cpu = 0, prima = 0, cpuPrima = 0;
    for (auto _ : s) {
        const Esecuzione r = Report(Giorni, {QStringLiteral("--code"), QStringLiteral("123")}, csv, pinned);
        s.SetIterationTime(r.secondi);
        report += r.secondi;
        cpu += r.cpu;
        shell += Shell(script, pinned).secondi;
        if (!Prima().isEmpty()) {
            const Esecuzione p = Report(Giorni, {QStringLiteral("--code"), QStringLiteral("123")}, csv, pinned, Prima());
            prima += p.secondi;
            cpuPrima += p.cpu;
        }
    }
    const double n = double(s.iterations());
    s.counters["cpu_s"] = cpu / n;
    s.counters["sqlite3_s"] = shell / n;
    s.counters["ratio_to_sqlite3"] = report / shell;
    if (prima > 0) {
        s.counters["before_ratio"] = prima / shell;
        s.counters["before_cpu_s"] = cpuPrima / n;
    }
    s.SetLabel(pinned ? "taskset -c 0,1" : "all processors");
}
BENCHMARK(P3a_ReportCodiceAnno)->ArgName("pinned")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One key derivation with the archives' parameters (PBKDF2-HMAC-SHA1, 64,000
// rounds, 32 bytes), as every run does once: OpenSSL's own function in CPU
// seconds, and the archive layer's in wall seconds.
double Derivazione()
{
    unsigned char sale[16] = {}, chiave[32];
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    PKCS5_PBKDF2_HMAC_SHA1("Abcdefghijkm", 12, sale, sizeof sale, 64000, sizeof chiave, chiave);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
}

double DerivazionePropria()
{
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(Pbkdf2Sha1("Abcdefghijkm", QByteArray(16, '\0'), 64000, 32));
    return t.nsecsElapsed() / 1e9;
}

// The fixed cost: one day to .csv; the shell's start on the same day beside
// it, and the parts no run can do without: the start of the process up to
// its arguments (libraries loaded, a bad argument refused) and the key
// derivation (OpenSSL's beside the program's).
void P3_ReportUnGiorno(benchmark::State &s)
{
    Anno &a = A();
    const QString csv = a.dir.filePath(QStringLiteral("giorno.csv"));
    const QString script = QStringLiteral("ATTACH DATABASE '%1/Eventi_%2.db' AS d;\nSELECT count(*) FROM d.Eventi;\n")
                               .arg(a.chiaro, GiornoDi(0));
    double report = 0, shell = 0, cpu = 0, prima = 0, avvio = 0, derivazione = 0, propria = 0;
    for (auto _ : s) {
        const Esecuzione r = Report(1, {}, csv, false);
        s.SetIterationTime(r.secondi);
        report += r.secondi;
        cpu += r.cpu;
        shell += Shell(script, false).secondi;
        if (!Prima().isEmpty())
            prima += Report(1, {}, csv, false, Prima()).secondi;
        avvio += Esegui({QStringLiteral(ZTR_REPORT_PATH), QStringLiteral("--from"), QStringLiteral("x"),
                         QStringLiteral("--output"), csv},
                        false, {}, 2)
                     .secondi;
        derivazione += Derivazione();
        propria += DerivazionePropria();
    }
    const double n = double(s.iterations());
    s.counters["cpu_s"] = cpu / n;
    s.counters["sqlite3_s"] = shell / n;
    s.counters["start_s"] = avvio / n;
    s.counters["kdf_openssl_cpu_s"] = derivazione / n;
    s.counters["kdf_s"] = propria / n;
    if (prima > 0)
        s.counters["before_s"] = prima / n;
}
BENCHMARK(P3_ReportUnGiorno)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
