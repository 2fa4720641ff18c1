// Publishing a backlog of 100,000 events at QoS 1 through the MQTT
// destination into a local mosquitto broker, from the first batch handed
// over to the PUBACK of the last message. The reference in the same run is
// mosquitto_pub -l publishing the same payloads at QoS 1 from its standard
// input, with the same number of messages in flight (and with its default).
#include <benchmark/benchmark.h>
#include "broker_prova.h"
#include "forward/mqtt.h"
#include "lang/messaggi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace ztr;

namespace {

constexpr int Eventi = 100000;

QVector<EventoInoltrato> Arretrato()
{
    QVector<EventoInoltrato> v;
    v.reserve(Eventi);
    for (int i = 1; i <= Eventi; ++i) {
        EventoInoltrato e;
        e.sito = QStringLiteral("Sede1");
        e.giorno = QStringLiteral("20261218");
        e.progEv = i;
        e.codice = QString::number(10000 + i % 5000);
        e.tipo = QStringLiteral("TX");
        e.canale = QStringLiteral("A");
        e.data = QStringLiteral("18-12-2026");
        e.ora = QStringLiteral("16:00:00");
        e.cognome = QStringLiteral("Rossi");
        e.nome = QStringLiteral("Mario");
        v.append(e);
    }
    return v;
}

// Runs the event loop, sleeping while there is nothing to do.
bool Attendi(const std::function<bool()> &condizione, int ms)
{
    const QDeadlineTimer limite(ms);
    QTimer passo;
    passo.start(5);
    while (!condizione() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condizione();
}

// Seconds mosquitto_pub -l takes for the same payloads (maxInVolo 0: its default).
double MosquittoPub(const test::BrokerProva &broker, const QVector<EventoInoltrato> &eventi, int maxInVolo)
{
    QByteArray righe;
    for (const EventoInoltrato &e : eventi)
        righe += JsonEvento(e) + '\n';
    QStringList arg = broker.Accesso() + QStringList{"-q", "1", "-l", "-t", "ztr/Rif/event"};
    if (maxInVolo > 0)
        arg += {"-M", QString::number(maxInVolo)};
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mosquitto_pub"), arg);
    p.waitForStarted();
    p.write(righe);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// The argument is the batch size (the forwarder sends 1000 at a time).
void PubblicazioneQos1(benchmark::State &s)
{
    CaricaMessaggi(LinguaInglese);
    const int dimensione = int(s.range(0));
    test::BrokerProva broker;
    if (!broker.Pronto()) {
        s.SkipWithError("the broker did not start");
        return;
    }
    const QVector<EventoInoltrato> eventi = Arretrato();
    DestinazioneMqtt d(broker.Impostazioni(), QStringLiteral("Sede1"));
    if (!Attendi([&] { return d.Connessa(); }, 10000)) {
        s.SkipWithError("not connected");
        return;
    }
    double secondi = 0;
    for (auto _ : s) {
        int confermati = 0;
        bool fallito = false;
        qsizetype inizio = 0;
        const auto prossimo = [&] {
            d.Invia(eventi.mid(inizio, dimensione));
            inizio += dimensione;
        };
        QMetaObject::Connection c1 = QObject::connect(&d, &Destinazione::Confermato, [&] {
            ++confermati;
            if (inizio < eventi.size())
                prossimo();
        });
        QMetaObject::Connection c2 = QObject::connect(&d, &Destinazione::Fallito, [&] { fallito = true; });
        QElapsedTimer t;
        t.start();
        prossimo();
        const int lotti = int((eventi.size() + dimensione - 1) / dimensione);
        Attendi([&] { return fallito || confermati == lotti; }, 600000);
        secondi = t.nsecsElapsed() / 1e9;
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (fallito || confermati != lotti) {
            s.SkipWithError("a batch was not acknowledged");
            return;
        }
        s.SetIterationTime(secondi);
    }
    const double rif = MosquittoPub(broker, eventi, 1000);
    const double rifBase = MosquittoPub(broker, eventi, 0);
    s.counters["msgs_per_s"] = Eventi / secondi;
    s.counters["mosquitto_pub_msgs_per_s"] = rif > 0 ? Eventi / rif : 0;
    s.counters["ratio_to_mosquitto_pub"] = rif > 0 ? secondi / rif : 0;
    s.counters["mosquitto_pub_M20_msgs_per_s"] = rifBase > 0 ? Eventi / rifBase : 0;
}
BENCHMARK(PubblicazioneQos1)->Arg(500)->Arg(1000)->Arg(5000)->Iterations(1)->Repetitions(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
