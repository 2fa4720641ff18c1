// The MQTT destination against a real mosquitto broker, read back with
// mosquitto_sub.
#include "broker_prova.h"
#include "forward/mqtt.h"
#include "lang/messaggi.h"
#include "support/attesa.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <ctime>

#include <sys/stat.h>

using namespace ztr;
using ztr::test::AttendiFinche;
using ztr::test::BrokerProva;
using ztr::test::Lettore;

namespace {

EventoInoltrato Evento(const QString &sito, qint64 n)
{
    EventoInoltrato e;
    e.sito = sito;
    e.giorno = QStringLiteral("20240301");
    e.progEv = n;
    e.codice = QString::number(12345 + n);
    e.tipo = n % 2 ? QStringLiteral("DKS") : QStringLiteral("TX");
    e.canale = QStringLiteral("A");
    e.abCh = n % 3 == 0 ? QStringLiteral("X") : QString();
    e.data = QStringLiteral("01-03-2024");
    e.ora = QStringLiteral("08:15:30");
    e.cognome = QStringLiteral("Rossi");
    e.nome = QStringLiteral("Mario");
    return e;
}

QVector<EventoInoltrato> Lotto(const QString &sito, int quanti)
{
    QVector<EventoInoltrato> l;
    for (int i = 1; i <= quanti; ++i)
        l.append(Evento(sito, i));
    return l;
}

void ScriviFile(const QString &percorso, const QByteArray &testo, int modo = 0600)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
    f.close();
    ::chmod(QFile::encodeName(percorso).constData(), mode_t(modo));
}

// The payload of a mosquitto_sub -v line of the given topic.
QJsonObject Carico(const QByteArray &riga, const QString &argomento)
{
    const QByteArray testa = argomento.toUtf8() + ' ';
    EXPECT_TRUE(riga.startsWith(testa)) << riga.constData();
    return QJsonDocument::fromJson(riga.mid(testa.size())).object();
}

class Mqtt : public ::testing::Test {
protected:
    void SetUp() override
    {
        CaricaMessaggi(LinguaInglese);
        ASSERT_TRUE(broker.Pronto());
    }
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }

    std::unique_ptr<DestinazioneMqtt> Destinazione(const ImpostazioniMqtt &imp, const QString &sito = "Sede1")
    {
        return std::make_unique<DestinazioneMqtt>(imp, sito);
    }
    // Invia and the outcome: true Confermato, false Fallito.
    static bool Esito(DestinazioneMqtt &d, const QVector<EventoInoltrato> &lotto, QString *errore = nullptr,
                      int ms = 60000)
    {
        QSignalSpy ok(&d, &Destinazione::Confermato), ko(&d, &Destinazione::Fallito);
        d.Invia(lotto);
        EXPECT_TRUE(AttendiFinche([&] { return ok.size() + ko.size() > 0; }, ms));
        EXPECT_EQ(ok.size() + ko.size(), 1);
        if (errore && !ko.isEmpty())
            *errore = ko.first().first().toString();
        return !ok.isEmpty();
    }

    BrokerProva broker;
};

} // namespace

TEST(MqttNomi, SitiEPrefissiCheGliArgomentiNonPossonoPortare)
{
    CaricaMessaggi(LinguaInglese);
    const struct { QString t; bool sito, prefisso; } casi[] = {
        {"Sede Milano", true, true},
        {"Filiale-3_è", true, true},
        {"ztr/nord", false, true},     // a level of its own
        {"", false, false},
        {"a+b", false, false},
        {"a#", false, false},
        {"a\nb", false, false},
        {QString("a") + QChar(0) + "b", false, false},
        {QString("a") + QChar(0x85) + "b", false, false},
        {"$SYS", true, false},         // the broker's own topics
    };
    for (const auto &c : casi) {
        QString e;
        EXPECT_EQ(NomeSitoValido(c.t, &e), c.sito) << c.t.toStdString();
        EXPECT_EQ(e.isEmpty(), c.sito) << c.t.toStdString();
        EXPECT_EQ(PrefissoMqttValido(c.t, nullptr), c.prefisso) << c.t.toStdString();
    }
    QString e;
    NomeSitoValido("a+b", &e);
    EXPECT_EQ(e, msgMqttBadSiteName.arg("a+b"));

    // A destination with such a name never connects and says why.
    ImpostazioniMqtt imp;
    DestinazioneMqtt d(imp, "a#b");
    EXPECT_FALSE(d.Prova(&e));
    EXPECT_EQ(e, msgMqttBadSiteName.arg("a#b"));
    EXPECT_EQ(d.UltimoErrore(), e);
    CaricaMessaggi(LinguaItaliano);
}

TEST(MqttJson, UnEventoComeOggetto)
{
    EventoInoltrato e = Evento("Sede \"1\"", 7);
    e.ztrDis = "X";
    e.nome = "Zoë";
    const QJsonObject o = QJsonDocument::fromJson(JsonEvento(e)).object();
    EXPECT_EQ(o.value("id").toString(), "Sede \"1\"/20240301/7");
    EXPECT_EQ(o.value("site").toString(), "Sede \"1\"");
    EXPECT_EQ(o.value("day").toString(), "20240301");
    EXPECT_EQ(o.value("sequence").toInteger(), 7);
    EXPECT_EQ(o.value("code").toString(), "12352");
    EXPECT_EQ(o.value("type").toString(), "DKS");
    EXPECT_EQ(o.value("channel").toString(), "A");
    EXPECT_FALSE(o.value("channel_disabled").toBool());
    EXPECT_TRUE(o.value("interface_disabled").toBool());
    EXPECT_EQ(o.value("date").toString(), "01-03-2024");
    EXPECT_EQ(o.value("time").toString(), "08:15:30");
    // Local time with its offset: the same instant as the stored date and time.
    const QString iso = o.value("timestamp").toString();
    EXPECT_TRUE(QRegularExpression("^2024-03-01T08:15:30[+-]\\d\\d:\\d\\d$").match(iso).hasMatch()) << iso.toStdString();
    EXPECT_EQ(QDateTime::fromString(iso, Qt::ISODate), QDateTime(QDate(2024, 3, 1), QTime(8, 15, 30)));
    EXPECT_EQ(o.value("surname").toString(), "Rossi");
    EXPECT_EQ(o.value("first_name").toString(), "Zoë");
    EXPECT_EQ(o.size(), 14);

    // Across a change of the offset (Europe/Rome, summer time from 2 to 3
    // on 31 March 2024), each time with its own.
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Rome");
    tzset();
    const struct { const char *data, *ora, *iso; } ore[] = {
        {"31-03-2024", "01:59:59", "2024-03-31T01:59:59+01:00"},
        {"31-03-2024", "03:00:00", "2024-03-31T03:00:00+02:00"},
        {"01-04-2024", "00:00:01", "2024-04-01T00:00:01+02:00"},
        {"27-10-2024", "04:00:00", "2024-10-27T04:00:00+01:00"},
    };
    for (const auto &c : ore) {
        e.data = c.data;
        e.ora = c.ora;
        EXPECT_EQ(QJsonDocument::fromJson(JsonEvento(e)).object().value("timestamp").toString().toStdString(), c.iso);
    }
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    tzset();

    for (const char *data : {"garbage", "31-02-2024", "1-3-2024", "01/03/2024"}) {
        e.data = data;
        e.ora = "08:15:30";
        EXPECT_FALSE(QJsonDocument::fromJson(JsonEvento(e)).object().contains("timestamp")) << data;
    }
    e.data = "01-03-2024";
    e.ora = "25:00:00";
    EXPECT_FALSE(QJsonDocument::fromJson(JsonEvento(e)).object().contains("timestamp"));

    // Control characters and quotes escaped, the rest as UTF-8.
    e.cognome = QString("a\"b\\c\n\x01") + QChar(0x263A);
    EXPECT_EQ(QJsonDocument::fromJson(JsonEvento(e)).object().value("surname").toString(), e.cognome);
    EXPECT_TRUE(JsonEvento(e).contains("\"a\\\"b\\\\c\\u000a\\u0001\xe2\x98\xba\""));
}

// A batch as an independent subscriber sees it, the retained state before
// and after, the Home Assistant announcement, and "offline" at a clean end.
TEST_F(Mqtt, LottoStatoEAnnuncioVistiDaMosquittoSub)
{
    ImpostazioniMqtt imp = broker.Impostazioni();
    imp.prefisso = "ditta/ztr";
    imp.discovery = true;
    Lettore eventi(broker, "ditta/ztr/Sede1/event");
    ASSERT_TRUE(eventi.Avvia());

    auto d = Destinazione(imp);
    d->PubblicaStato(StatoSito::PortaNonDisponibile);   // before it is connected
    ASSERT_TRUE(AttendiFinche([&] { return d->Connessa(); }));
    EXPECT_EQ(broker.Ritenuto("ditta/ztr/Sede1/state"), "port_unavailable");

    QVector<EventoInoltrato> lotto = Lotto("Sede1", 5);
    lotto[2].cognome = "D'Àrc \"Jeanne\"";
    lotto[4].cognome.clear();      // not registered any more
    lotto[4].nome.clear();
    ASSERT_TRUE(Esito(*d, lotto));
    ASSERT_TRUE(eventi.Attendi(5));
    const QList<QByteArray> righe = eventi.Righe();
    ASSERT_EQ(righe.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QJsonObject o = Carico(righe[i], "ditta/ztr/Sede1/event");
        EXPECT_EQ(o, QJsonDocument::fromJson(JsonEvento(lotto[i])).object()) << i;
        EXPECT_EQ(o.value("id").toString(), QString("Sede1/20240301/%1").arg(i + 1));
    }
    EXPECT_EQ(Carico(righe[2], "ditta/ztr/Sede1/event").value("surname").toString(), "D'Àrc \"Jeanne\"");

    d->PubblicaStato(StatoSito::InLinea);
    EXPECT_TRUE(AttendiFinche([&] { return broker.Ritenuto("ditta/ztr/Sede1/state") == "online"; }));

    // One device per site, with a sensor for the state and one for the last event.
    const QString nodo = QString("ztr_sede1_") + QCryptographicHash::hash("ditta/ztr/Sede1", QCryptographicHash::Sha1).toHex().left(8);
    const QJsonObject s = QJsonDocument::fromJson(broker.Ritenuto("homeassistant/sensor/" + nodo + "/state/config")).object();
    const QJsonObject u = QJsonDocument::fromJson(broker.Ritenuto("homeassistant/sensor/" + nodo + "/last_event/config")).object();
    EXPECT_EQ(s.value("state_topic").toString(), "ditta/ztr/Sede1/state");
    EXPECT_EQ(u.value("state_topic").toString(), "ditta/ztr/Sede1/event");
    for (const QJsonObject &o : {s, u}) {
        EXPECT_EQ(o.value("availability_topic").toString(), "ditta/ztr/Sede1/state");
        EXPECT_EQ(o.value("device").toObject().value("identifiers").toArray().first().toString(), nodo);
    }
    EXPECT_EQ(s.value("unique_id").toString(), nodo + "_state");
    EXPECT_EQ(u.value("unique_id").toString(), nodo + "_last_event");

    d.reset();
    EXPECT_EQ(broker.Ritenuto("ditta/ztr/Sede1/state"), "offline");

    // Discovery turned off takes the announcement back.
    imp.discovery = false;
    d = Destinazione(imp);
    ASSERT_TRUE(AttendiFinche([&] { return d->Connessa(); }));
    EXPECT_TRUE(AttendiFinche([&] { return broker.Ritenuto("homeassistant/sensor/" + nodo + "/state/config", 1000).isEmpty(); }));
}

// Made in one thread and moved to another, as the forwarder does: it
// connects, sends and closes there.
TEST_F(Mqtt, InUnAltroThread)
{
    Lettore eventi(broker, "ztr/Sede1/event");
    ASSERT_TRUE(eventi.Avvia());
    QThread thread;
    thread.start();
    auto *d = new DestinazioneMqtt(broker.Impostazioni(), "Sede1");
    d->moveToThread(&thread);
    std::atomic<int> confermati{0};
    QObject::connect(d, &Destinazione::Confermato, d, [&] { ++confermati; });
    ASSERT_TRUE(AttendiFinche([&] {
        // Static and atomic: nothing the thread checker could not order.
        static std::atomic<bool> c;
        c = false;
        QMetaObject::invokeMethod(d, [d] { c = d->Connessa(); }, Qt::BlockingQueuedConnection);
        return c.load();
    }));
    QMetaObject::invokeMethod(d, [d] { d->PubblicaStato(StatoSito::EventiInAttesa); d->Invia(Lotto("Sede1", 3)); });
    EXPECT_TRUE(AttendiFinche([&] { return confermati == 1; }));
    EXPECT_TRUE(eventi.Attendi(3));
    EXPECT_EQ(broker.Ritenuto("ztr/Sede1/state"), "events_pending");
    QMetaObject::invokeMethod(d, [d] { delete d; }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(broker.Ritenuto("ztr/Sede1/state"), "offline");
    thread.quit();
    thread.wait();
}

// A program killed with SIGKILL shows off line through its last will.
TEST_F(Mqtt, UltimaVolontaDopoKill9)
{
    const ImpostazioniMqtt imp = broker.Impostazioni();
    QProcess figlio;
    figlio.start(FIGLIO_MQTT, {imp.host, QString::number(imp.porta), imp.utente, imp.filePassword, "ztr", "Cancello"});
    ASSERT_TRUE(figlio.waitForStarted());
    QByteArray uscita;
    ASSERT_TRUE(AttendiFinche([&] { uscita += figlio.readAllStandardOutput(); return uscita.contains("connessa"); }, 20000));
    ASSERT_TRUE(AttendiFinche([&] { return broker.Ritenuto("ztr/Cancello/state", 1000) == "online"; }));
    figlio.kill();
    figlio.waitForFinished();
    EXPECT_TRUE(AttendiFinche([&] { return broker.Ritenuto("ztr/Cancello/state", 1000) == "offline"; }));
}

// A refused login, a password file others may read, an unknown host and a
// port with no broker: each said in plain words by the test and by the live
// connection, which comes back by itself once the cause is gone.
TEST_F(Mqtt, AccessoRifiutatoDettoERipreso)
{
    const QString pw = broker.File("password");
    const ImpostazioniMqtt buone = broker.Impostazioni();
    const QString dove = "127.0.0.1:" + QString::number(broker.porta);

    ImpostazioniMqtt ignoto = buone;
    ignoto.host = "broker.nowhere.invalid";
    ImpostazioniMqtt chiuso = buone;
    chiuso.porta = broker.portaTls + 1000;
    ImpostazioniMqtt senzaFile = buone;
    senzaFile.filePassword = broker.File("manca");
    for (const auto &[imp, inizio] : {std::pair{ignoto, msgMqttUnknownHost.arg("broker.nowhere.invalid", "")},
                                      std::pair{chiuso, msgMqttConnectionRefused.arg("127.0.0.1:" + QString::number(chiuso.porta))},
                                      std::pair{senzaFile, msgCannotReadFile.arg(broker.File("manca"))}}) {
        QString e;
        EXPECT_FALSE(DestinazioneMqtt(imp, "Sede1").Prova(&e));
        EXPECT_TRUE(e.startsWith(inizio.left(inizio.indexOf('(')))) << e.toStdString();
    }

    const struct { QByteArray password; int modo; QString errore; } casi[] = {
        {"sbagliata\n", 0600, msgMqttNotAuthorised.arg(dove)},
        {"segreta\n", 0644, msgPasswordFileOpen.arg(pw)},
        {"segreta\n", 0640, msgPasswordFileOpen.arg(pw)},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.errore.toStdString());
        ScriviFile(pw, c.password, c.modo);
        QString e;
        EXPECT_FALSE(Destinazione(buone)->Prova(&e));
        EXPECT_EQ(e, c.errore);

        auto d = Destinazione(buone);
        QSignalSpy stato(d.get(), &Destinazione::StatoCambiato);
        ASSERT_TRUE(AttendiFinche([&] { return !d->UltimoErrore().isEmpty(); }));
        EXPECT_EQ(d->UltimoErrore(), c.errore);
        EXPECT_FALSE(d->Connessa());
        EXPECT_GE(stato.size(), 1);
        EXPECT_FALSE(Esito(*d, Lotto("Sede1", 2), &e));
        EXPECT_EQ(e, c.errore);

        ScriviFile(pw, "segreta", 0600);
        EXPECT_TRUE(AttendiFinche([&] { return d->Connessa(); }, 20000));
        EXPECT_TRUE(Esito(*d, Lotto("Sede1", 2)));
        EXPECT_TRUE(Destinazione(buone)->Prova(&e)) << e.toStdString();
    }
}

// TLS: the server certificate is checked against the CA file and the host
// name; a wrong CA is said and, once the file is right, the connection
// comes back by itself.
TEST_F(Mqtt, CertificatoVerificatoERipreso)
{
    const QString ca = broker.File("ca-in-uso.crt");
    ASSERT_TRUE(QFile::copy(broker.File("altra-ca.crt"), ca));
    const ImpostazioniMqtt tls = broker.ImpostazioniTls(ca);
    const QString dove = "127.0.0.1:" + QString::number(broker.portaTls);
    const QString prefisso = msgMqttBadCertificate.arg(dove, ca, "");

    QString e;
    EXPECT_FALSE(Destinazione(tls)->Prova(&e));
    EXPECT_EQ(e.toStdString(), (prefisso + "self-signed certificate in certificate chain").toStdString());

    // The right CA but a certificate for another host name.
    EXPECT_FALSE(Destinazione(broker.ImpostazioniTls(broker.File("ca.crt"), true))->Prova(&e));
    EXPECT_EQ(e.toStdString(), msgMqttBadCertificate.arg("127.0.0.1:" + QString::number(broker.portaAltroNome), broker.File("ca.crt"),
                                           "hostname mismatch").toStdString());

    auto d = Destinazione(tls);
    ASSERT_TRUE(AttendiFinche([&] { return !d->UltimoErrore().isEmpty(); }));
    EXPECT_TRUE(d->UltimoErrore().startsWith(prefisso)) << d->UltimoErrore().toStdString();

    QFile::remove(ca);
    ASSERT_TRUE(QFile::copy(broker.File("ca.crt"), ca));
    EXPECT_TRUE(Destinazione(tls)->Prova(&e)) << e.toStdString();
    EXPECT_TRUE(AttendiFinche([&] { return d->Connessa(); }, 20000));
    Lettore eventi(broker, "ztr/Sede1/event");
    ASSERT_TRUE(eventi.Avvia());
    EXPECT_TRUE(Esito(*d, Lotto("Sede1", 3)));
    EXPECT_TRUE(eventi.Attendi(3));
}

// The broker dies in the middle of a batch: Fallito, not Confermato; once it
// is back the same batch is sent again and every event is seen, a
// duplicate only with the same id and payload.
TEST_F(Mqtt, BrokerCadutoNelLottoNullaPerso)
{
    constexpr int N = 20000;
    const QString argomento = "ztr/Sede1/event";
    auto d = Destinazione(broker.Impostazioni());
    d->PubblicaStato(StatoSito::InLinea);
    ASSERT_TRUE(AttendiFinche([&] { return d->Connessa(); }));
    const QVector<EventoInoltrato> lotto = Lotto("Sede1", N);

    QMap<QString, QByteArray> visti;
    const auto raccogli = [&](Lettore &l) {
        for (const QByteArray &r : l.Righe()) {
            const QByteArray carico = r.mid(argomento.size() + 1);
            const QString id = QJsonDocument::fromJson(carico).object().value("id").toString();
            if (visti.contains(id)) {
                EXPECT_EQ(visti[id], carico) << id.toStdString();
            }
            visti[id] = carico;
        }
    };

    {
        Lettore prima(broker, argomento);
        ASSERT_TRUE(prima.Avvia());
        QSignalSpy ok(d.get(), &Destinazione::Confermato), ko(d.get(), &Destinazione::Fallito);
        d->Invia(lotto);
        ASSERT_TRUE(prima.Attendi(1));
        broker.Sospendi();        // no PUBACK can come any more
        AttendiFinche([] { return false; }, 300);
        broker.Ferma(true);
        ASSERT_TRUE(AttendiFinche([&] { return ko.size() > 0; }, 30000));
        EXPECT_EQ(ok.size(), 0);
        EXPECT_EQ(ko.first().first().toString(), msgMqttConnectionLost.arg("127.0.0.1:" + QString::number(broker.porta)));
        EXPECT_FALSE(d->Connessa());
        raccogli(prima);
        EXPECT_LT(visti.size(), N);
    }

    ASSERT_TRUE(broker.Avvia());
    Lettore dopo(broker, argomento);
    ASSERT_TRUE(dopo.Avvia());
    ASSERT_TRUE(AttendiFinche([&] { return d->Connessa(); }, 20000));
    // The new broker knows nothing: the state is published again.
    EXPECT_EQ(broker.Ritenuto("ztr/Sede1/state"), "online");
    ASSERT_TRUE(Esito(*d, lotto));
    ASSERT_TRUE(dopo.Attendi(N, 60000));
    raccogli(dopo);
    EXPECT_EQ(visti.size(), N);
    for (const EventoInoltrato &e : lotto)
        EXPECT_EQ(visti.value(e.Id()), JsonEvento(e)) << e.Id().toStdString();
}
