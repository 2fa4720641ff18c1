// The MQTT destination over libmosquitto, driven by a Qt event loop.
#include "forward/mqtt.h"

#include "lang/messaggi.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ztr {

namespace {

constexpr int Keepalive = 20;            // seconds
// Enforced by Manutenzione, which runs every 500 ms, so an attempt can last up to about half a
// second longer than this before it is closed.
constexpr int AttesaConnessione = 10000; // ms for the CONNACK of the live connection
constexpr int AttesaProva = 5000;        // ms for Prova
// Chiudi waits the current delay and doubles it for the next time: 500, 1000, 2000, 4000, 8000,
// 16000, then 30000 (32000 is cut to RitardoMassimo). An accepted connection brings it back to
// 500. The timer step adds up to another 500 ms to each wait.
constexpr int RitardoMinimo = 500;       // ms before the first new attempt
constexpr int RitardoMassimo = 30000;
constexpr int InVoloMassimo = 200;      // QoS 1 messages on the wire awaiting their PUBACK
// Messages of a batch handed to the library at a time: far below the 65535
// message ids, so that no two messages awaiting a PUBACK share one.
constexpr int Finestra = 4 * InVoloMassimo;
constexpr int PassoManutenzione = 500;   // ms
// Sent retained on the state topic in two ways: by the broker as last will when the connection
// breaks, and by the destructor on an orderly end. TestoStatoSito never yields this text, so it
// cannot be mistaken for a state of the site.
const QByteArray Offline = QByteArrayLiteral("offline");

void InizializzaLibreria()
{
    // mosquitto_lib_init is not thread safe and clients may be made on more than one thread, hence
    // the once_flag.
    static std::once_flag fatto;
    std::call_once(fatto, [] { mosquitto_lib_init(); });
}

bool HaControllo(const QString &t)
{
    // Other_Control covers U+0000 to U+001F and U+007F to U+009F. A NUL matters most: topics go to
    // the library as C strings and would be cut short there.
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString Indirizzo(const ImpostazioniMqtt &imp)
{
    return imp.host + QLatin1Char(':') + QString::number(imp.porta);
}

QString TestoConnack(const ImpostazioniMqtt &imp, int codice)
{
    // The codes are those of an MQTT 3.1.1 CONNACK, the protocol version that Cliente::Avvia sets
    // before connecting.
    switch (codice) {
    case 4: return msgMqttBadLogin.arg(Indirizzo(imp));
    case 5: return msgMqttNotAuthorised.arg(Indirizzo(imp));
    default: return msgMqttRefused.arg(Indirizzo(imp), QString::fromUtf8(mosquitto_connack_string(codice)));
    }
}

// A failure of the library in plain words; err is errno as the call left
// it, tls the library's last TLS complaint.
QString TestoGuasto(const ImpostazioniMqtt &imp, int rc, int err, const QString &tls)
{
    const QString dove = Indirizzo(imp);
    switch (rc) {
    // For a failed host lookup err carries the resolver's code, not a system error, so it takes
    // gai_strerror rather than strerror.
    case MOSQ_ERR_EAI:
        return msgMqttUnknownHost.arg(imp.host, QString::fromLocal8Bit(gai_strerror(err)));
    case MOSQ_ERR_ERRNO:
        if (err == ECONNREFUSED)
            return msgMqttConnectionRefused.arg(dove);
        // An err of 0 means that the peer closed the connection without a socket error; strerror
        // would turn it into "Success".
        if (err == 0 || err == EPIPE || err == ECONNRESET)
            return msgMqttConnectionLost.arg(dove);
        return msgMqttError.arg(dove, QString::fromLocal8Bit(strerror(err)));
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return msgMqttBadCertificate.arg(dove, imp.fileCa,
                                         tls.isEmpty() ? QString::fromUtf8(mosquitto_strerror(rc)) : tls);
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_KEEPALIVE:
    case MOSQ_ERR_NO_CONN:
        return msgMqttConnectionLost.arg(dove);
    default:
        return msgMqttError.arg(dove, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

// The first line of a file that only its owner may read.
bool LeggiPassword(const QString &percorso, QByteArray *password, QString *errore)
{
    // The file is opened first and examined through its descriptor, so that the type and mode
    // checked belong to the very file that is read, even if the path is replaced meanwhile.
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // errno is kept before close can change it. With an open descriptor the usual cause is
        // something that is not a regular file, for which no call has set errno, so EINVAL stands
        // in.
        const int e = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        *errore = msgCannotReadFile.arg(percorso) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(e));
        return false;
    }
    // A single bit for group or others is enough to refuse the file: 0600 and 0400 pass, 0640 and
    // 0604 do not.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        ::close(fd);
        *errore = msgPasswordFileOpen.arg(percorso);
        return false;
    }
    QFile f;
    // With AutoCloseHandle the QFile owns fd once open succeeds and closes it on return; if open
    // fails, fd is still ours to close.
    if (!f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        *errore = msgCannotReadFile.arg(percorso);
        return false;
    }
    *password = f.readLine(4096);
    // Only line ends are removed, so "abc \r\n" gives "abc " with its space. An empty file gives
    // an empty password and still counts as read.
    while (password->endsWith('\n') || password->endsWith('\r'))
        password->chop(1);
    return true;
}

// The Home Assistant id of the site: letters, digits and "_" from the site
// name, and a short hash of the prefix and the site so that names differing
// only in other characters stay apart.
QString NodoHomeAssistant(const QString &prefisso, const QString &sito)
{
    QString nodo = QStringLiteral("ztr_");
    // "Casa 1" and "Casa-1" both become "ztr_casa_1"; the eight hex digits of the hash tell them
    // apart. The test against 128 is needed because isLetterOrNumber also accepts accented
    // letters. Changing any of this gives the sensors new ids in Home Assistant.
    for (const QChar c : sito)
        nodo += (c.isLetterOrNumber() && c.unicode() < 128) ? c.toLower() : QChar(u'_');
    const QByteArray h = QCryptographicHash::hash((prefisso + QLatin1Char('/') + sito).toUtf8(),
                                                  QCryptographicHash::Sha1);
    return nodo + QLatin1Char('_') + QString::fromLatin1(h.toHex().left(8));
}

// One connection attempt: a mosquitto handle and what its callbacks saw.
// Callbacks only take notes; the driver acts after the library call returns.
class Cliente {
public:
    // The phase moves from Connessione to Connessa or Chiusa, and Chiusa is final: a closed client
    // is thrown away and Tenta makes a new one.
    enum class Fase { Connessione, Connessa, Chiusa };

    Cliente(const ImpostazioniMqtt &imp) : imp_(imp)
    {
        InizializzaLibreria();
        // With no id and a clean session the library makes up a client id and the broker keeps
        // nothing between connections. The library holds this as the callbacks' argument, which is
        // why the class can be neither copied nor assigned. m_ stays null on failure, and Avvia
        // reports it.
        m_ = mosquitto_new(nullptr, true, this);
        if (!m_)
            return;
        mosquitto_connect_callback_set(m_, [](mosquitto *, void *c, int rc) {
            static_cast<Cliente *>(c)->SuConnessione(rc);
        });
        mosquitto_disconnect_callback_set(m_, [](mosquitto *, void *c, int rc) {
            // Read before anything else in the callback can overwrite it; it is part of the reason
            // for the closure.
            const int e = errno;
            static_cast<Cliente *>(c)->SuChiusura(rc, e);
        });
        mosquitto_publish_callback_set(m_, [](mosquitto *, void *c, int mid) {
            Cliente *cl = static_cast<Cliente *>(c);
            // Empty in the client that Prova makes, since it publishes nothing.
            if (cl->confermato)
                cl->confermato(mid);
        });
        mosquitto_log_callback_set(m_, [](mosquitto *m, void *c, int livello, const char *testo) {
            // The return codes say only that TLS failed; the detail passes through the log, so the
            // error lines that mention SSL are picked out here.
            if (livello == MOSQ_LOG_ERR && std::strstr(testo, "SSL"))
                static_cast<Cliente *>(c)->NotaTls(m, testo);
        });
    }
    ~Cliente()
    {
        if (m_)
            mosquitto_destroy(m_);
    }
    Cliente(const Cliente &) = delete;
    Cliente &operator=(const Cliente &) = delete;

    // Sets the login, TLS and last will and starts connecting; false with
    // the reason when it cannot even start.
    bool Avvia(const QByteArray &argomentoWill, QString *errore)
    {
        if (!m_) {
            *errore = msgMqttError.arg(Indirizzo(imp_), QString::fromUtf8(mosquitto_strerror(MOSQ_ERR_NOMEM)));
            return false;
        }
        mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_max_inflight_messages_set(m_, InVoloMassimo);
        if (!imp_.utente.isEmpty() && !Accesso(errore))
            return false;
        if (!imp_.fileCa.isEmpty() && !Tls(errore))
            return false;
        // The will travels in the CONNECT packet, so it has to be set before connecting. Prova
        // passes an empty topic: its short connection then has no will and cannot touch the
        // retained state of the site.
        if (!argomentoWill.isEmpty())
            mosquitto_will_set(m_, argomentoWill.constData(), int(Offline.size()), Offline.constData(), 1, true);
        // Cleared so that a failure that sets no errno is not explained by one left over from an
        // earlier call.
        errno = 0;
        // Success only means that the attempt is under way. The broker's answer arrives through
        // later reads and writes and ends in SuConnessione or SuChiusura.
        const int rc = mosquitto_connect_async(m_, imp_.host.toUtf8().constData(), imp_.porta, Keepalive);
        if (rc != MOSQ_ERR_SUCCESS) {
            *errore = TestoGuasto(imp_, rc, errno, tls_);
            return false;
        }
        return true;
    }

    // The reason of a failed call: what the callbacks saw, else rc itself.
    QString Errore(int rc, int err) const
    {
        // The callbacks know more than rc: after a refused login errore_ holds the CONNACK's
        // reason, while the call itself may just report a lost connection.
        return !errore_.isEmpty() ? errore_ : TestoGuasto(imp_, rc, err, tls_);
    }

    mosquitto *m_ = nullptr;
    Fase fase = Fase::Connessione;
    bool appenaConnessa = false;
    std::function<void(int)> confermato;

private:
    bool Accesso(QString *errore)
    {
        QByteArray password;
        if (!imp_.filePassword.isEmpty() && !LeggiPassword(imp_.filePassword, &password, errore))
            return false;
        // Without a password file a null pointer is passed, so the user name goes out with no
        // password at all, which differs from an empty one.
        const int rc = mosquitto_username_pw_set(m_, imp_.utente.toUtf8().constData(),
                                                 imp_.filePassword.isEmpty() ? nullptr : password.constData());
        // Wipes this copy on success and on failure alike; explicit_bzero is not dropped by the
        // optimiser as a plain memset before destruction could be. The library keeps its own copy
        // for the CONNECT packet.
        explicit_bzero(password.data(), size_t(password.size()));
        if (rc != MOSQ_ERR_SUCCESS) {
            *errore = TestoGuasto(imp_, rc, 0, {});
            return false;
        }
        return true;
    }

    bool Tls(QString *errore)
    {
        // Checked beforehand because a missing or unreadable CA file would otherwise surface as a
        // general TLS error.
        if (!QFileInfo(imp_.fileCa).isReadable()) {
            *errore = msgCannotReadFile.arg(imp_.fileCa);
            return false;
        }
        int rc = mosquitto_tls_set(m_, QFile::encodeName(imp_.fileCa).constData(), nullptr, nullptr, nullptr, nullptr);
        // Each step runs only if the one before succeeded, so rc keeps the first failure. Together
        // they require a certificate issued under the CA file and a host name that matches it.
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m_, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(m_, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            *errore = TestoGuasto(imp_, MOSQ_ERR_TLS, 0, QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
        return true;
    }

    // The TLS library's complaint; for a refused certificate, why (while
    // the handshake's state still exists).
    void NotaTls(mosquitto *m, const char *testo)
    {
        tls_ = QString::fromUtf8(testo);
        // The log line stays as the reason when there is no TLS state or the verification result
        // is X509_V_OK. Otherwise OpenSSL's own reason replaces it, such as an expired
        // certificate.
        if (SSL *ssl = static_cast<SSL *>(mosquitto_ssl_get(m))) {
            long esito = SSL_get_verify_result(ssl);
            // libmosquitto's own host name check leaves no reason of its own.
            if (esito == X509_V_ERR_UNSPECIFIED && !NomeNelCertificato(ssl))
                esito = X509_V_ERR_HOSTNAME_MISMATCH;
            if (esito != X509_V_OK)
                tls_ = QString::fromUtf8(X509_verify_cert_error_string(esito));
        }
    }

    bool NomeNelCertificato(SSL *ssl) const
    {
        STACK_OF(X509) *catena = SSL_get_peer_cert_chain(ssl);
        X509 *foglia = catena && sk_X509_num(catena) > 0 ? sk_X509_value(catena, 0) : nullptr;
        // With no certificate to look at, the name cannot be blamed, so the caller must not turn
        // the result into a host name mismatch.
        if (!foglia)
            return true;
        const QByteArray host = imp_.host.toUtf8();
        // The configured host may be an address or a name, and X509_check_host does not compare IP
        // addresses, so both checks are tried.
        return X509_check_ip_asc(foglia, host.constData(), 0) == 1
               || X509_check_host(foglia, host.constData(), size_t(host.size()), 0, nullptr) == 1;
    }

    void SuConnessione(int rc)
    {
        // The log only explains a failed handshake; once connected it would
        // format a line for every packet.
        mosquitto_log_callback_set(m_, nullptr);
        if (rc == 0) {
            fase = Fase::Connessa;
            // Separate from fase, which stays Connessa: Dopo clears this flag, so that
            // AppenaConnessa runs once per connection.
            appenaConnessa = true;
        } else {
            fase = Fase::Chiusa;
            errore_ = TestoConnack(imp_, rc);
        }
    }
    void SuChiusura(int rc, int err)
    {
        // The first reason wins: after a refused CONNACK the phase is already Chiusa and its
        // message is kept. An rc of 0 is reported as a lost connection, since the text for success
        // would explain nothing.
        if (fase != Fase::Chiusa && errore_.isEmpty())
            errore_ = TestoGuasto(imp_, rc == 0 ? MOSQ_ERR_CONN_LOST : rc, err, tls_);
        fase = Fase::Chiusa;
    }

    // A reference, so the settings must outlive the client; Dati keeps both and declares imp
    // first, so it is destroyed last.
    const ImpostazioniMqtt &imp_;
    QString errore_;
    QString tls_;
};

// Runs the client until it is connected, closed or the time is over.
bool AttendiConnessione(Cliente &c, int ms, QString *errore, const ImpostazioniMqtt &imp)
{
    // Prova must give its answer before returning, so this loop polls the socket itself instead of
    // relying on notifiers and the event loop.
    QElapsedTimer t;
    t.start();
    while (c.fase == Cliente::Fase::Connessione) {
        const int resto = ms - int(t.elapsed());
        if (resto <= 0) {
            *errore = msgMqttNoAnswer.arg(Indirizzo(imp)).arg(ms / 1000);
            return false;
        }
        // POLLOUT is asked for only while the library has bytes to send; an idle socket is nearly
        // always writable and poll would return at once, over and over.
        pollfd p{mosquitto_socket(c.m_), short(POLLIN | (mosquitto_want_write(c.m_) ? POLLOUT : 0)), 0};
        if (p.fd < 0 || ::poll(&p, 1, resto) < 0) {
            if (errno == EINTR)
                continue;
            *errore = c.Errore(MOSQ_ERR_NO_CONN, 0);
            return false;
        }
        int rc = MOSQ_ERR_SUCCESS;
        // Errors and hang-ups go through a read too, so that the library finds the failure itself
        // and its callbacks note the reason.
        if (p.revents & (POLLIN | POLLERR | POLLHUP))
            rc = mosquitto_loop_read(c.m_, 1);
        // The read may have settled the phase already, and then there is nothing left to write for
        // this wait. After a poll timeout revents is 0, neither call runs, and the loop ends at
        // the check of the time left.
        if (rc == MOSQ_ERR_SUCCESS && (p.revents & POLLOUT) && c.fase == Cliente::Fase::Connessione)
            rc = mosquitto_loop_write(c.m_, 1);
        const int err = errno;
        if (rc != MOSQ_ERR_SUCCESS || c.fase == Cliente::Fase::Chiusa) {
            *errore = c.Errore(rc, err);
            return false;
        }
    }
    return true;
}

// A JSON string: quotes, backslashes and control characters escaped, the
// rest as UTF-8.
void AggiungiStringaJson(QByteArray &j, const QString &t)
{
    j += '"';
    for (const char c : t.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j += '\\';
            j += c;
        } else if (u < 0x20) {
            static const char cifre[] = "0123456789abcdef";
            j += "\\u00";
            j += cifre[u >> 4];
            j += cifre[u & 15];
        } else {
            j += c;
        }
    }
    j += '"';
}

// The stored date (DD-MM-YYYY) and time (HH:MM:SS), a local time, in ISO
// 8601 with its offset from UTC; empty when either is not valid.
QString DataOraIso(const QString &data, const QString &ora)
{
    const auto numero = [](const QString &t, int da, int n) {
        int v = 0;
        for (int i = da; i < da + n; ++i) {
            // isDigit also accepts the digits of other scripts; the second test leaves only 0 to
            // 9.
            if (!t[i].isDigit() || t[i].unicode() > '9')
                return -1;
            v = v * 10 + (t[i].unicode() - '0');
        }
        return v;
    };
    // The sizes are tested first, so the indexes here and in numero stay within the strings.
    if (data.size() != 10 || ora.size() != 8 || data[2] != u'-' || data[5] != u'-' || ora[2] != u':' || ora[5] != u':')
        return {};
    const QDate g(numero(data, 6, 4), numero(data, 3, 2), numero(data, 0, 2));
    const QTime h(numero(ora, 0, 2), numero(ora, 3, 2), numero(ora, 6, 2));
    if (!g.isValid() || !h.isValid())
        return {};
    // The offset changes on whole hours: asked of the system once an hour
    // of a day, as a backlog comes in order.
    thread_local QDate giorno;
    thread_local int ora0 = -1, scarto = 0;
    if (g != giorno || h.hour() != ora0) {
        giorno = g;
        ora0 = h.hour();
        scarto = QDateTime(g, QTime(h.hour(), 0)).offsetFromUtc();
    }
    // The sign is written apart, so that the hours and minutes come from a positive number: 7200 s
    // gives 120 and "+02:00", -12600 s gives 210 and "-03:30".
    const int m = std::abs(scarto) / 60;
    return g.toString(Qt::ISODate) + QLatin1Char('T') + ora + QLatin1Char(scarto < 0 ? '-' : '+')
           + QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QByteArray Compatto(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray TestoStatoSito(StatoSito stato)
{
    switch (stato) {
    case StatoSito::InLinea: return QByteArrayLiteral("online");
    case StatoSito::NonRisponde: return QByteArrayLiteral("not_answering");
    case StatoSito::PortaNonDisponibile: return QByteArrayLiteral("port_unavailable");
    case StatoSito::EventiInAttesa: return QByteArrayLiteral("events_pending");
    }
    return {};
}

bool NomeSitoValido(const QString &sito, QString *errore)
{
    // The site must be exactly one level of the topic: a "/" would add levels, and "+" and "#" are
    // wildcards that MQTT forbids in a topic published to.
    const bool ok = !sito.isEmpty() && !sito.contains(QLatin1Char('/')) && !sito.contains(QLatin1Char('+'))
                    && !sito.contains(QLatin1Char('#')) && !HaControllo(sito);
    if (!ok && errore)
        *errore = msgMqttBadSiteName.arg(sito);
    return ok;
}

bool PrefissoMqttValido(const QString &prefisso, QString *errore)
{
    // Unlike the site, the prefix may hold "/": "casa/ztr" gives "casa/ztr/SITE/event". A leading
    // "$" is reserved for the broker's own topics.
    const bool ok = !prefisso.isEmpty() && !prefisso.startsWith(QLatin1Char('$'))
                    && !prefisso.contains(QLatin1Char('+')) && !prefisso.contains(QLatin1Char('#'))
                    && !HaControllo(prefisso);
    if (!ok && errore)
        *errore = msgMqttBadPrefix.arg(prefisso);
    return ok;
}

QString ArgomentoEventi(const QString &prefisso, const QString &sito)
{
    return prefisso + QLatin1Char('/') + sito + QStringLiteral("/event");
}

QString ArgomentoStato(const QString &prefisso, const QString &sito)
{
    return prefisso + QLatin1Char('/') + sito + QStringLiteral("/state");
}

QByteArray JsonEvento(const EventoInoltrato &e)
{
    // Written by hand: a QJsonObject per event costs more than the rest of
    // publishing it.
    QByteArray j;
    j.reserve(320);
    // The keys carry their own punctuation: the first opens the object and the others begin with a
    // comma, so "id" must stay first. Only the values are escaped, which is why a key has to be
    // plain text.
    const auto testo = [&j](const char *chiave, const QString &valore) {
        j += chiave;
        AggiungiStringaJson(j, valore);
    };
    testo("{\"id\":", e.Id());
    testo(",\"site\":", e.sito);
    testo(",\"day\":", e.giorno);
    j += ",\"sequence\":" + QByteArray::number(e.progEv);
    testo(",\"code\":", e.codice);
    testo(",\"type\":", e.tipo);
    testo(",\"channel\":", e.canale);
    // The flags are stored as text: "X" means true, and anything else, empty included, false.
    j += e.abCh == QLatin1String("X") ? ",\"channel_disabled\":true" : ",\"channel_disabled\":false";
    j += e.ztrDis == QLatin1String("X") ? ",\"interface_disabled\":true" : ",\"interface_disabled\":false";
    testo(",\"date\":", e.data);
    testo(",\"time\":", e.ora);
    const QString quando = DataOraIso(e.data, e.ora);
    // An event with an unusable date or time is still sent, without "timestamp"; the stored texts
    // are in "date" and "time" in any case.
    if (!quando.isEmpty())
        testo(",\"timestamp\":", quando);
    testo(",\"surname\":", e.cognome);
    testo(",\"first_name\":", e.nome);
    j += '}';
    return j;
}

// State of the one connection and the one batch the destination handles at a time. Invia fills
// lotto, Rifornisci publishes from prossimo on and puts the message ids in inAttesa, and each
// PUBACK removes its id. Dopo, run after the library calls of the event loop, emits Confermato
// once both are used up. Any failure goes to Chiudi, which drops the client, emits Fallito for an
// open batch and sets the time of the next attempt.
struct DestinazioneMqtt::Dati {
    ImpostazioniMqtt imp;
    QString sito;
    QByteArray argEventi, argStato;
    bool valida = true;
    QString erroreImpostazioni; // set once, in the constructor
    // Set by Prova and read by Avvia, which may run on another thread, hence atomic.
    std::atomic<bool> soloProva{false};
    bool avviata = false;

    std::unique_ptr<Cliente> cliente;
    // Children of the destination, so that they move to its thread with it.
    QSocketNotifier *lettura = nullptr, *scrittura = nullptr;
    QTimer *timer = nullptr;
    QElapsedTimer orologio;
    // This and prossimoTentativo are milliseconds of orologio, which changes to the system time do
    // not affect.
    qint64 inizioTentativo = 0;
    qint64 prossimoTentativo = 0;
    int ritardo = RitardoMinimo;
    bool connessa = false;
    QString ultimoErrore;

    unsigned tentativo = 0;     // which connection a queued call belongs to

    bool lottoInCorso = false;
    QVector<EventoInoltrato> lotto;
    qsizetype prossimo = 0;     // first event of lotto not handed to the library
    QSet<int> inAttesa;         // message ids awaiting their PUBACK
    // Until the first PubblicaStato the value of stato means nothing, and neither it nor the final
    // "offline" is published.
    bool statoNoto = false;
    StatoSito stato = StatoSito::InLinea;
};

namespace {
// Taken at the end of the constructor and at the start: what was made on one
// thread is seen whole on the thread it was moved to, also by the thread
// checker, which does not see Qt's own hand-over.
std::mutex &Passaggio()
{
    static std::mutex m;
    return m;
}
} // namespace

DestinazioneMqtt::DestinazioneMqtt(const ImpostazioniMqtt &imp, const QString &sito, QObject *parent)
    : Destinazione(parent), d_(std::make_unique<Dati>())
{
    d_->imp = imp;
    d_->sito = sito;
    d_->argEventi = ArgomentoEventi(imp.prefisso, sito).toUtf8();
    d_->argStato = ArgomentoStato(imp.prefisso, sito).toUtf8();
    QString errore;
    // Bad settings do not stop construction: the object exists, makes no attempt to connect, and
    // answers Invia and Prova with this error.
    if (!PrefissoMqttValido(imp.prefisso, &errore) || !NomeSitoValido(sito, &errore)) {
        d_->valida = false;
        d_->erroreImpostazioni = errore;
        d_->ultimoErrore = errore;
    }
    d_->timer = new QTimer(this);
    d_->timer->setInterval(PassoManutenzione);
    connect(d_->timer, &QTimer::timeout, this, &DestinazioneMqtt::Manutenzione);
    // Queued, so that it runs in the event loop of the thread the object lives on by then, after a
    // moveToThread. It also leaves time to call Prova first, which keeps the live connection from
    // starting.
    QMetaObject::invokeMethod(this, &DestinazioneMqtt::Avvia, Qt::QueuedConnection);
    std::lock_guard passaggio(Passaggio());
}

DestinazioneMqtt::~DestinazioneMqtt()
{
    // connessa implies that cliente exists, as Chiudi clears both. An orderly disconnect makes the
    // broker discard the last will, so "offline" has to be published here explicitly.
    if (d_->connessa && d_->statoNoto) {
        mosquitto *m = d_->cliente->m_;
        mosquitto_publish(m, nullptr, d_->argStato.constData(), int(Offline.size()), Offline.constData(), 1, true);
        mosquitto_disconnect(m);
        // What the socket did not take at once, for a moment at most.
        QElapsedTimer t;
        t.start();
        while (mosquitto_want_write(m) && t.elapsed() < 1000) {
            pollfd p{mosquitto_socket(m), POLLOUT, 0};
            if (p.fd < 0 || ::poll(&p, 1, 100) < 0 || mosquitto_loop_write(m, 1) != MOSQ_ERR_SUCCESS)
                break;
        }
    }
    // The notifiers go before the client, because destroying it closes the socket they watch.
    delete d_->lettura;
    delete d_->scrittura;
    d_->cliente.reset();
}

QString DestinazioneMqtt::Nome() const
{
    return QStringLiteral("mqtt");
}

bool DestinazioneMqtt::Connessa() const
{
    return d_->connessa;
}

QString DestinazioneMqtt::UltimoErrore() const
{
    return d_->ultimoErrore;
}

void DestinazioneMqtt::Avvia()
{
    { std::lock_guard passaggio(Passaggio()); }
    if (d_->avviata || d_->soloProva)
        return;
    d_->avviata = true;
    d_->orologio.start();
    d_->timer->start();
    if (d_->valida)
        Tenta();
}

void DestinazioneMqtt::Tenta()
{
    // Makes the calls that Invia queued for an earlier connection recognisable as stale.
    ++d_->tentativo;
    d_->cliente = std::make_unique<Cliente>(d_->imp);
    d_->cliente->confermato = [this](int mid) { d_->inAttesa.remove(mid); };
    QString errore;
    if (!d_->cliente->Avvia(d_->argStato, &errore)) {
        Chiudi(errore);
        return;
    }
    d_->inizioTentativo = d_->orologio.elapsed();
    const int fd = mosquitto_socket(d_->cliente->m_);
    // Made only now, since the socket does not exist before Avvia succeeds, and each attempt has
    // its own.
    d_->lettura = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    d_->scrittura = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // The option is set again at every read because Linux does not keep TCP_QUICKACK on
    // permanently.
    connect(d_->lettura, &QSocketNotifier::activated, this, [this, fd] {
        if (!d_->cliente)
            return;
        // Acknowledged at once: a broker holding back its last PUBACK until
        // our delayed ACK would stall the end of every batch.
        const int uno = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &uno, sizeof uno);
        Dopo(mosquitto_loop_read(d_->cliente->m_, 1));
    });
    connect(d_->scrittura, &QSocketNotifier::activated, this, [this] {
        if (d_->cliente)
            Dopo(mosquitto_loop_write(d_->cliente->m_, 1));
    });
    AggiornaScrittura();
}

void DestinazioneMqtt::Manutenzione()
{
    if (!d_->cliente) {
        if (d_->valida && d_->orologio.elapsed() >= d_->prossimoTentativo)
            Tenta();
        return;
    }
    if (d_->cliente->fase == Cliente::Fase::Connessione
        && d_->orologio.elapsed() - d_->inizioTentativo > AttesaConnessione) {
        Chiudi(msgMqttNoAnswer.arg(Indirizzo(d_->imp)).arg(AttesaConnessione / 1000));
        return;
    }
    // Sends the keepalive pings and notices when the broker no longer answers them; without this
    // regular call a silent connection would seem alive.
    Dopo(mosquitto_loop_misc(d_->cliente->m_));
}

// After every call into the library: what its callbacks noted.
void DestinazioneMqtt::Dopo(int rc)
{
    // Must come first: the reason for a failure may rest on the errno of the call whose rc was
    // passed in.
    const int err = errno;
    if (!d_->cliente)
        return;
    Cliente &c = *d_->cliente;
    if (rc != MOSQ_ERR_SUCCESS || c.fase == Cliente::Fase::Chiusa) {
        Chiudi(c.Errore(rc, err));
        return;
    }
    if (c.appenaConnessa) {
        c.appenaConnessa = false;
        AppenaConnessa();
    }
    if (d_->lottoInCorso) {
        // PUBACKs handled by the call just made may have opened room in the window, so the batch
        // is topped up here.
        rc = Rifornisci();
        if (rc != MOSQ_ERR_SUCCESS) {
            Chiudi(c.Errore(rc, errno));
            return;
        }
    }
    AggiornaScrittura();
    if (d_->lottoInCorso && d_->prossimo == d_->lotto.size() && d_->inAttesa.isEmpty()) {
        // The batch is cleared before the signal because a directly connected slot may call Invia
        // at once; clearing it afterwards would wipe the new batch.
        d_->lottoInCorso = false;
        d_->lotto.clear();
        emit Confermato();
    }
}

// Hands the library the next events of the batch, up to the window.
int DestinazioneMqtt::Rifornisci()
{
    mosquitto *m = d_->cliente->m_;
    // With a batch of 1000 events the first call publishes 800, of which the library keeps at most
    // 200 on the wire and queues the others; the remaining 200 follow as PUBACKs arrive.
    while (d_->prossimo < d_->lotto.size() && d_->inAttesa.size() < Finestra) {
        const QByteArray testo = JsonEvento(d_->lotto[d_->prossimo]);
        int mid = 0;
        errno = 0;
        const int rc = mosquitto_publish(m, &mid, d_->argEventi.constData(), int(testo.size()), testo.constData(), 1, false);
        if (rc != MOSQ_ERR_SUCCESS)
            return rc;
        // Adding the id after publishing loses no PUBACK, as those are handled in
        // mosquitto_loop_read, which runs later on this same thread.
        d_->inAttesa.insert(mid);
        ++d_->prossimo;
    }
    return MOSQ_ERR_SUCCESS;
}

void DestinazioneMqtt::AppenaConnessa()
{
    d_->connessa = true;
    d_->ritardo = RitardoMinimo;
    // The retained state may be the "offline" of the last will from a broken connection, so the
    // current one is published again on each connection.
    if (d_->statoNoto)
        PubblicaStato(d_->stato);
    const QString nodo = NodoHomeAssistant(d_->imp.prefisso, d_->sito);
    const QString base = QStringLiteral("homeassistant/sensor/") + nodo;
    const QByteArray argStatoHa = (base + QStringLiteral("/state/config")).toUtf8();
    const QByteArray argEventoHa = (base + QStringLiteral("/last_event/config")).toUtf8();
    if (!d_->imp.discovery) {
        // An empty retained message removes what an earlier run announced.
        PubblicaRitenuto(argStatoHa, {});
        PubblicaRitenuto(argEventoHa, {});
    } else {
        const QString stato = QString::fromUtf8(d_->argStato);
        const QString eventi = QString::fromUtf8(d_->argEventi);
        const QJsonObject dispositivo{
            {QStringLiteral("identifiers"), QJsonArray{nodo}},
            {QStringLiteral("name"), QStringLiteral("ZTR ") + d_->sito},
            {QStringLiteral("model"), QStringLiteral("ZTR interface")},
        };
        // The state topic doubles as availability. It also carries texts such as "not_answering",
        // which Home Assistant would not take as available, so the template turns everything but
        // "offline" into "online".
        const auto sensore = [&](const QString &nome, const QString &id, const QString &argomento) {
            return QJsonObject{
                {QStringLiteral("name"), nome},
                {QStringLiteral("unique_id"), nodo + QLatin1Char('_') + id},
                {QStringLiteral("state_topic"), argomento},
                {QStringLiteral("availability_topic"), stato},
                {QStringLiteral("availability_template"),
                 QStringLiteral("{{ 'offline' if value == 'offline' else 'online' }}")},
                {QStringLiteral("device"), dispositivo},
            };
        };
        PubblicaRitenuto(argStatoHa, Compatto(sensore(QStringLiteral("State"), QStringLiteral("state"), stato)));
        QJsonObject ultimo = sensore(QStringLiteral("Last event"), QStringLiteral("last_event"), eventi);
        // Shows the person's name, or the event code when surname and first name are both empty
        // and trim leaves nothing.
        ultimo.insert(QStringLiteral("value_template"),
                      QStringLiteral("{{ ((value_json.surname ~ ' ' ~ value_json.first_name) | trim) or value_json.code }}"));
        ultimo.insert(QStringLiteral("json_attributes_topic"), eventi);
        PubblicaRitenuto(argEventoHa, Compatto(ultimo));
    }
    emit StatoCambiato();
}

void DestinazioneMqtt::PubblicaRitenuto(const QByteArray &argomento, const QByteArray &testo)
{
    // The id is not kept: the PUBACK of a retained message calls confermato with an id that is not
    // in inAttesa, and removing it does nothing.
    mosquitto_publish(d_->cliente->m_, nullptr, argomento.constData(), int(testo.size()),
                      testo.isEmpty() ? nullptr : testo.constData(), 1, true);
}

void DestinazioneMqtt::Chiudi(const QString &errore)
{
    // Called from their own signals: off at once (the socket closes with the
    // client), deleted from the event loop.
    for (QSocketNotifier *n : {d_->lettura, d_->scrittura}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    d_->lettura = d_->scrittura = nullptr;
    d_->cliente.reset();
    // Worked out before the fields change. Attempts that keep failing for the same reason emit
    // StatoCambiato just once.
    const bool cambiato = d_->connessa || errore != d_->ultimoErrore;
    d_->connessa = false;
    d_->ultimoErrore = errore;
    d_->prossimoTentativo = d_->orologio.elapsed() + d_->ritardo;
    d_->ritardo = std::min(d_->ritardo * 2, RitardoMassimo);
    // Noted before the reset, so that Fallito goes out with the state already consistent. It
    // covers the whole batch, even events whose PUBACK had come, so a batch sent again can deliver
    // some events twice.
    const bool fallito = d_->lottoInCorso;
    d_->lottoInCorso = false;
    d_->lotto.clear();
    d_->prossimo = 0;
    d_->inAttesa.clear();
    if (fallito)
        emit Fallito(errore);
    if (cambiato)
        emit StatoCambiato();
}

void DestinazioneMqtt::AggiornaScrittura()
{
    // The notifier fires whenever the socket can take data, which is nearly always; left enabled
    // with nothing to send it would keep the event loop spinning.
    if (d_->scrittura && d_->cliente)
        d_->scrittura->setEnabled(mosquitto_want_write(d_->cliente->m_));
}

void DestinazioneMqtt::Invia(const QVector<EventoInoltrato> &lotto)
{
    if (!d_->connessa) {
        const QString errore = d_->ultimoErrore.isEmpty() ? msgMqttNotConnected.arg(Indirizzo(d_->imp))
                                                          : d_->ultimoErrore;
        // Queued so that the caller does not receive the failure before Invia has returned.
        QMetaObject::invokeMethod(this, [this, errore] { emit Fallito(errore); }, Qt::QueuedConnection);
        return;
    }
    // Expects the previous batch to be over, since its events and awaited ids are replaced here.
    d_->lottoInCorso = true;
    d_->lotto = lotto;
    d_->prossimo = 0;
    d_->inAttesa.clear();
    const int rc = Rifornisci();
    const int err = errno;
    // The outcome comes from the event loop, also when it is already known.
    const unsigned tentativo = d_->tentativo;
    // No id is awaited when the batch is empty, and no PUBACK would then trigger Dopo, so it is
    // queued by hand and emits Confermato. If the client has been closed or replaced meanwhile,
    // the call does nothing.
    if (rc != MOSQ_ERR_SUCCESS || d_->inAttesa.isEmpty())
        QMetaObject::invokeMethod(this, [this, tentativo, rc, err] {
            if (d_->tentativo == tentativo) {
                // Dopo takes the reason from errno, which the event loop may have changed since
                // the failed call.
                errno = err;
                Dopo(rc);
            }
        }, Qt::QueuedConnection);
    else
        AggiornaScrittura();
}

void DestinazioneMqtt::PubblicaStato(StatoSito stato)
{
    // Remembered even while disconnected; AppenaConnessa publishes the latest value, and those in
    // between are not sent.
    d_->stato = stato;
    d_->statoNoto = true;
    if (d_->connessa)
        PubblicaRitenuto(d_->argStato, TestoStatoSito(stato));
    AggiornaScrittura();
}

bool DestinazioneMqtt::Prova(QString *errore)
{
    // From here on the object only tests: an Avvia still queued will not open the live connection.
    d_->soloProva = true;
    QString e;
    bool ok = d_->valida;
    if (!ok)
        e = d_->erroreImpostazioni;
    Cliente c(d_->imp);
    // Uses a client of its own, with no last will, and blocks the caller during the wait, up to
    // AttesaProva. The wait begins only if the start succeeded, so e holds the first failure.
    if (ok)
        ok = c.Avvia({}, &e) && AttendiConnessione(c, AttesaProva, &e, d_->imp);
    if (ok) {
        mosquitto_disconnect(c.m_);
        // Pushes out what the disconnect left to write, so that the broker sees an orderly end
        // before the client is destroyed.
        mosquitto_loop_write(c.m_, 1);
    }
    if (!ok && errore)
        *errore = e;
    return ok;
}

std::unique_ptr<Destinazione> CreaDestinazioneMqtt(const ImpostazioniMqtt &imp, const QString &sito, QObject *parent)
{
    return std::make_unique<DestinazioneMqtt>(imp, sito, parent);
}

} // namespace ztr
