// Reception and start-up of the whole program, as the operator meets them:
// the program and the interface simulator run as their own processes and
// event lines go back to back through the pseudo-terminal. The stock
// sqlcipher shell storing the same rows, one commit each, in WAL mode with
// synchronous FULL, is measured in the same run as the reference.
//
// A burst ends with a character 128: the program asks for an identification
// only after it has handled every line before it, so the simulator's "IC"
// marks the end without polling the archive.
#include <benchmark/benchmark.h>
#include "archive/archivio.h"
#include "archive/file.h"
#include "servizi_bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sqlcipher/sqlite3.h>
#include <algorithm>
#include <unistd.h>
#include <vector>

using namespace ztr;

namespace {

constexpr int RigheRaffica = 5000;

// CPU seconds (user + system) of a running process.
double CpuProcesso(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // Fields after the command name in parentheses; utime and stime are 14 and 15.
    const QList<QByteArray> campi = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (campi.size() < 13)
        return -1;
    return double(campi[11].toLongLong() + campi[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Resident set of a running process, in KiB.
qint64 RssProcesso(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &r : f.readAll().split('\n'))
        if (r.startsWith("VmRSS:"))
            return r.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The program and the simulator of this build, unless the environment names
// others (to measure an older build in the same way).
QString Eseguibile(const char *variabile, const char *predefinito)
{
    const QString v = qEnvironmentVariable(variabile);
    return v.isEmpty() ? QString::fromUtf8(predefinito) : v;
}

QString Oggi()
{
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

// A program folder as the installation lays it out, with n registered
// transmitter codes 1000000.. in the user archive.
struct Installazione {
    QTemporaryDir dir;
    QString password;
    QStringList codici;
    bool ok = false;

    explicit Installazione(int utenti, const QString &base = {})
        : dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/ztr-bench-XXXXXX")
                             : base + QStringLiteral("/ztr-bench-XXXXXX"))
    {
        const QString archivi = dir.path() + QStringLiteral("/Archivi");
        CreaCartella(archivi);
        password = CreaPasswordArchivi(archivi);
        if (password.isEmpty() || !CreaModelli(archivi, password))
            return;
        const QString ana = archivi + QStringLiteral("/Anagrafico.orv");
        if (!CopiaFile(archivi + QStringLiteral("/Anagraficoorg.orv"), ana))
            return;
        Archivio db;
        if (!db.Apri(ana, password))
            return;
        sqlite3 *c = db.Connessione();
        sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(c, "INSERT INTO Utenti (Codice, Tipo, Cognome) VALUES (?, 'TX', ?)", -1, &st, nullptr);
        for (int i = 0; i < utenti; ++i) {
            const QByteArray codice = QByteArray::number(1000000 + i);
            const QByteArray cognome = "Utente" + codice;
            sqlite3_bind_text(st, 1, codice.constData(), int(codice.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, cognome.constData(), int(cognome.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
            codici << QString::fromLatin1(codice);
        }
        sqlite3_finalize(st);
        ok = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
#ifdef ZTR_IMMAGINI_DIR
        QDir().mkpath(dir.path() + QStringLiteral("/Immagini"));
        for (const QString &n : QDir(QStringLiteral(ZTR_IMMAGINI_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(ZTR_IMMAGINI_DIR "/") + n, dir.path() + QStringLiteral("/Immagini/") + n);
#endif
    }

    QString percorso(const QString &r) const { return dir.path() + QLatin1Char('/') + r; }

    // n event lines of registered codes, drawn evenly over the registry,
    // as simulator commands.
    QString Raffica(int n, int seme) const
    {
        const QString file = percorso(QStringLiteral("raffica_%1.txt").arg(seme));
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QRandomGenerator g(quint32(seme + 1));
        QByteArray testo;
        for (int i = 0; i < n; ++i)
            testo += "R A " + codici[int(g.bounded(quint32(codici.size())))].toLatin1() + " X .\n";
        testo += "char 128\n";
        f.write(testo);
        return file;
    }

    qint64 EventiDelGiorno() const
    {
        Archivio db;
        if (!db.Apri(percorso(QStringLiteral("Archivi/Eventi_") + Oggi() + QStringLiteral(".orv")), password))
            return -1;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db.Connessione(), "SELECT count(*) FROM Eventi", -1, &st, nullptr);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
};

// The program on the simulator: started, identified, then fed bursts.
class Programma {
public:
    // altre: settings lines added to the stock ones (CR LF ended).
    explicit Programma(const Installazione &inst, const QByteArray &altre = {})
    {
        const QString tty = inst.percorso(QStringLiteral("ztr-sim.tty"));
        sim_.setProgram(Eseguibile("ZTR_BENCH_SIM", ZTR_SIM_PATH));
        sim_.setArguments({QStringLiteral("--link"), tty});
        sim_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim_.start();
        if (!sim_.waitForStarted(10000) || !Attendi("/", 10000))
            return;
        QFile imp(inst.percorso(QStringLiteral("Impost.stp")));
        imp.open(QIODevice::WriteOnly | QIODevice::Truncate);
        imp.write(("COM=1\r\nLINGUA=2\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\nCOM1=" + tty + "\r\n").toUtf8() + altre);
        imp.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ztr_.setProcessEnvironment(env);
        ztr_.setProgram(Eseguibile("ZTR_BENCH_PROGRAMMA", ZTR_PATH));
        ztr_.setArguments({QStringLiteral("--home"), inst.dir.path()});
        ztr_.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer t;
        t.start();
        ztr_.start();
        if (!ztr_.waitForStarted(10000))
            return;
        if (!Attendi("IC", 30000))
            return;
        avvioS = t.nsecsElapsed() / 1e9;
        avvioCpuS = CpuProcesso(ztr_.processId());
        // The identification answer is read and the program idles.
        QThread::msleep(700);
        pronto = true;
    }

    ~Programma()
    {
        ztr_.terminate();
        if (!ztr_.waitForFinished(10000)) {
            ztr_.kill();
            ztr_.waitForFinished(5000);
        }
        sim_.write("quit\n");
        if (!sim_.waitForFinished(5000)) {
            sim_.kill();
            sim_.waitForFinished(5000);
        }
    }

    // Plays a burst file; wall seconds until its last line has been handled,
    // and the program's CPU seconds meanwhile.
    bool Raffica(const QString &file, double &wallS, double &cpuS)
    {
        const double cpu0 = CpuProcesso(ztr_.processId());
        QElapsedTimer t;
        t.start();
        sim_.write(("script " + file + "\n").toUtf8());
        if (!Attendi("IC", 600000))
            return false;
        wallS = t.nsecsElapsed() / 1e9;
        cpuS = CpuProcesso(ztr_.processId()) - cpu0;
        QThread::msleep(700);   // the identification answer
        return true;
    }

    qint64 Pid() const { return ztr_.processId(); }

    bool pronto = false;
    double avvioS = 0, avvioCpuS = 0;

private:
    // Waits for an output line of the simulator starting with the prefix.
    bool Attendi(const QByteArray &prefisso, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (sim_.canReadLine()) {
                const QByteArray r = sim_.readLine();
                if (r.startsWith(prefisso))
                    return true;
            }
            if (sim_.state() != QProcess::Running)
                return false;
            sim_.waitForReadyRead(100);
        }
        return false;
    }

    QProcess sim_, ztr_;
};

// The stock shell storing n rows one commit each on a copy of the day
// template, in WAL mode with synchronous FULL. Seconds of the rows alone:
// the shell's own start and key derivation, timed with no row, are taken off.
double Shell(const Installazione &inst, int n)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return -1;
    auto esegui = [&](int righe) {
        const QString file = inst.percorso(QStringLiteral("Archivi/Shell_%1.orv").arg(righe));
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        CopiaFile(inst.percorso(QStringLiteral("Archivi/Eventiorg.orv")), file);
        QByteArray script = "PRAGMA key='" + inst.password.toUtf8() + "';\n"
                            "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n";
        for (int i = 0; i < righe; ++i)
            script += "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) VALUES ('"
                + inst.codici[i % inst.codici.size()].toLatin1()
                + "', '18-12-2026', '16:00:00', 'TX', 'A', '', '', '20261218');\n";
        QProcess p;
        p.setProgram(shell);
        p.setArguments({file});
        QElapsedTimer t;
        t.start();
        p.start();
        p.waitForStarted();
        p.write(script);
        p.closeWriteChannel();
        p.waitForFinished(600000);
        return t.nsecsElapsed() / 1e9;
    };
    const double vuoto = esegui(0);
    return esegui(n) - vuoto;
}

// Folder for runs where the disk must not count: /dev/shm when there is one.
QString SenzaDisco()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QString();
}

// P1: 5000 back-to-back registered lines with the given number of users
// (second argument 1: program folder on SenzaDisco(), where a sync costs
// nothing, to show what the program itself spends).
void Ricezione(benchmark::State &s)
{
    const int utenti = int(s.range(0));
    Installazione inst(utenti, s.range(1) ? SenzaDisco() : QString());
    if (!inst.ok) {
        s.SkipWithError("installation failed");
        return;
    }
    Programma prog(inst);
    if (!prog.pronto) {
        s.SkipWithError("the program did not identify the interface");
        return;
    }
    int seme = 0;
    double wall = 0, cpu = 0;
    for (auto _ : s) {
        const QString file = inst.Raffica(RigheRaffica, seme++);
        if (!prog.Raffica(file, wall, cpu)) {
            s.SkipWithError("burst not handled");
            return;
        }
        s.SetIterationTime(wall);
    }
    const qint64 memorizzati = inst.EventiDelGiorno();
    if (memorizzati != qint64(RigheRaffica) * s.iterations()) {
        s.SkipWithError(QStringLiteral("stored %1 events").arg(memorizzati).toUtf8().constData());
        return;
    }
    const double shell = Shell(inst, RigheRaffica);
    s.counters["lines_per_s"] = RigheRaffica / wall;
    s.counters["cpu_ms_per_line"] = cpu * 1000.0 / RigheRaffica;
    s.counters["shell_lines_per_s"] = shell > 0 ? RigheRaffica / shell : 0;
    s.counters["ratio_to_shell"] = shell > 0 ? wall / shell : 0;
}
BENCHMARK(Ricezione)->Args({10, 0})->Args({10000, 0})->Args({100000, 0})->Args({10, 1})->Args({100000, 1})
    ->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A free loopback port.
QString PortaLibera()
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import socket; s=socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The middle value of a few.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// P1 with both destinations of the forwarder on: 0 with a PostgreSQL server
// and a mosquitto broker taking the events, 1 with both down (nothing
// listens on their ports), 2 without destinations (the same installation,
// the reference of the program itself). Reception must keep the stock
// shell's pace. Second argument 1: the program folder on SenzaDisco(), as
// for P1.
//
// Each burst is followed by the shell storing the same number of rows, once
// the forwarder has sent the burst on: the shell does not share the disk and
// the processors with the forwarder's tail, and the two are timed under the
// same load of the machine. The ratio is of the medians.
void RicezioneConDestinazioni(benchmark::State &s)
{
    const int modo = int(s.range(0));
    const bool su = modo == 0, giu = modo == 1;
    Installazione inst(10000, s.range(1) ? SenzaDisco() : QString());
    // The servers stand for machines elsewhere: their writes stay off the
    // site's disk (with ext4's ordered data, a sync of the site's log would
    // also write out the server's dirty pages of that transaction).
    const QString altrove = SenzaDisco().isEmpty() ? QDir::tempPath() : SenzaDisco();
    bench::PostgresBench pg(su, altrove);
    QTemporaryDir broker(altrove + QStringLiteral("/ztr-bench-broker-XXXXXX"));
    const QString mosquitto = QStringLiteral(ZTR_SOURCE_DIR "/tools/servizi/mosquitto.sh");
    const QString porta = PortaLibera();
    QByteArray righe;
    if (giu) {
        righe = "INOLTRO_SITO=banco\r\nINOLTRO_PG=1\r\nINOLTRO_MQTT=1\r\nINOLTRO_MQTTHOST=127.0.0.1\r\n"
                "INOLTRO_PGCONN=host=127.0.0.1 port=1 dbname=ztr user=ztr_sito\r\nINOLTRO_MQTTPORTA=1\r\n";
    } else if (su) {
        if (!inst.ok || !pg.ok || !pg.Database(QStringLiteral("ricezione"))
            || QProcess::execute(QStringLiteral("bash"), {mosquitto, QStringLiteral("prepara"), broker.path(), porta,
                                                          PortaLibera(), PortaLibera()}) != 0
            || QProcess::execute(QStringLiteral("bash"), {mosquitto, QStringLiteral("avvia"), broker.path(),
                                                          QString::number(QCoreApplication::applicationPid())}) != 0) {
            s.SkipWithError("no PostgreSQL server or broker");
            return;
        }
        pg.FilePassword(inst.percorso(QStringLiteral("Archivi/ztr.pgpass")));
        QFile::copy(broker.path() + QStringLiteral("/password"), inst.percorso(QStringLiteral("Archivi/mqtt.pass")));
        QFile::setPermissions(inst.percorso(QStringLiteral("Archivi/mqtt.pass")), QFile::ReadOwner | QFile::WriteOwner);
        righe = "INOLTRO_SITO=banco\r\nINOLTRO_PG=1\r\nINOLTRO_MQTT=1\r\nINOLTRO_MQTTHOST=127.0.0.1\r\n"
                "INOLTRO_PGCONN=" + pg.Connessione(QStringLiteral("ricezione")).toUtf8() + "\r\nINOLTRO_MQTTPORTA="
            + porta.toUtf8() + "\r\nINOLTRO_MQTTUTENTE=ztr\r\n";
    }
    if (!inst.ok) {
        s.SkipWithError("installation failed");
        return;
    }
    Programma prog(inst, righe);
    if (!prog.pronto) {
        s.SkipWithError("the program did not identify the interface");
        return;
    }
    // Waits until the central database holds n events; what it holds.
    auto inoltrati = [&](qint64 n) {
        QString c;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && (pg.Psql(QStringLiteral("ricezione"), {QStringLiteral("-c"),
                   QStringLiteral("SELECT count(*) FROM ztr_eventi")}, &c), c.toLongLong() < n))
            QThread::msleep(100);
        return c.toLongLong();
    };
    int seme = 0;
    std::vector<double> raffiche, shell;
    qint64 inviati = 0;
    for (auto _ : s) {
        double wall = 0, cpu = 0;
        if (!prog.Raffica(inst.Raffica(RigheRaffica, seme++), wall, cpu)) {
            s.SkipWithError("burst not handled");
            return;
        }
        s.SetIterationTime(wall);
        raffiche.push_back(wall);
        // Every event reaches the central database (the forwarder runs on).
        if (su)
            inviati = inoltrati(RigheRaffica * qint64(raffiche.size()));
        shell.push_back(Shell(inst, RigheRaffica));
    }
    if (su) {
        s.counters["forwarded"] = double(inviati);
        QProcess::execute(QStringLiteral("bash"), {mosquitto, QStringLiteral("ferma"), broker.path()});
        if (inviati != RigheRaffica * qint64(raffiche.size()))
            s.SkipWithError(QStringLiteral("forwarded %1 events").arg(inviati).toUtf8().constData());
    }
    const double mr = Mediana(raffiche), ms = Mediana(shell);
    s.counters["lines_per_s"] = RigheRaffica / mr;
    s.counters["shell_lines_per_s"] = ms > 0 ? RigheRaffica / ms : 0;
    s.counters["ratio_to_shell"] = ms > 0 ? mr / ms : 0;
}
BENCHMARK(RicezioneConDestinazioni)->ArgsProduct({{0, 1, 2}, {0, 1}})->Iterations(3)->Repetitions(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Start-up to the first "&IC", of which one second is the splash timer.
void Avvio(benchmark::State &s)
{
    for (auto _ : s) {
        s.PauseTiming();
        Installazione inst(10);
        s.ResumeTiming();
        Programma prog(inst);
        if (!prog.pronto) {
            s.SkipWithError("the program did not identify the interface");
            return;
        }
        s.SetIterationTime(prog.avvioS);
        s.counters["wall_beyond_splash_ms"] = (prog.avvioS - 1.0) * 1000.0;
        s.counters["cpu_ms"] = prog.avvioCpuS * 1000.0;
    }
}
BENCHMARK(Avvio)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident memory before and after 100,000 stored events (program folder on
// /dev/shm when there is one: the figure is about memory, not the disk).
void Memoria(benchmark::State &s)
{
    const int eventi = int(s.range(0));
    Installazione inst(10, SenzaDisco());
    Programma prog(inst);
    if (!inst.ok || !prog.pronto) {
        s.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : s) {
        const qint64 prima = RssProcesso(prog.Pid());
        double wall = 0, cpu = 0;
        if (!prog.Raffica(inst.Raffica(eventi, 7), wall, cpu)) {
            s.SkipWithError("burst not handled");
            return;
        }
        s.SetIterationTime(wall);
        const qint64 dopo = RssProcesso(prog.Pid());
        s.counters["rss_before_kib"] = double(prima);
        s.counters["rss_after_kib"] = double(dopo);
        s.counters["bytes_per_event"] = double(dopo - prima) * 1024.0 / eventi;
    }
    if (inst.EventiDelGiorno() != eventi)
        s.SkipWithError("not every event was stored");
}
BENCHMARK(Memoria)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
