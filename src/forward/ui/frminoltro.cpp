/*
 * Builds the window that edits, tests and shows the state of the two event destinations. OK and
 * the test buttons both collect the fields through Campi and check them with Valida. OK then saves
 * and restarts the service, while a test tries the typed values in a worker thread without saving
 * them as settings. The worker reports back through the application's event loop, and d_->prova
 * marks the test under way, bars a second one and makes closing wait.
 */
#include "forward/ui/frminoltro.h"

#include "archive/nomi.h"
#include "forward/mqtt.h"
#include "forward/postgres.h"
#include "forward/ui/impostazioni_inoltro.h"
#include "forward/ui/inoltro_ui.h"
#include "lang/messaggi.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace ztr {

namespace {
QLineEdit *Campo(QWidget *g, const char *nome, bool password = false)
{
    auto *t = new QLineEdit(g);
    t->setObjectName(QLatin1String(nome));
    if (password)
        t->setEchoMode(QLineEdit::Password);
    return t;
}

// Error texts can be long, so the line wraps, and its text can be selected for copying.
QLabel *Riga(QWidget *g, const char *nome)
{
    auto *l = new QLabel(g);
    l->setObjectName(QLatin1String(nome));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A null state means that the engine lists no such destination, which is shown as off. The
// connection state and the last error are independent here, so "connected" and an error can stand
// side by side.
QString TestoStato(const StatoDestinazione *s)
{
    if (!s)
        return msgFwdOff;
    QStringList parti{s->connessa ? msgFwdConnected : msgFwdNotConnected, msgFwdWaiting.arg(s->inAttesa)};
    if (!s->ultimoInviato.isEmpty())
        parti << msgFwdLastSent.arg(s->ultimoInviato, s->quandoInviato.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (!s->ultimoErrore.isEmpty())
        parti << msgFwdLastError.arg(s->ultimoErrore);
    return parti.join(QStringLiteral(" · "));
}
} // namespace

// servizio is held by reference and must outlive the window. The widgets belong to their Qt
// parents; these pointers only borrow them and are null until Costruisci has run.
struct frmInoltro::Dati {
    ServizioInoltro &servizio;
    QLineEdit *txtSito = nullptr, *txtPgConn = nullptr, *txtPgPassword = nullptr, *txtMqttHost = nullptr,
              *txtMqttUtente = nullptr, *txtMqttPassword = nullptr, *txtMqttCa = nullptr, *txtMqttPrefisso = nullptr;
    QSpinBox *txtMqttPorta = nullptr;
    QCheckBox *chkPg = nullptr, *chkMqtt = nullptr, *chkDiscovery = nullptr;
    QLabel *lblStatoPg = nullptr, *lblStatoMqtt = nullptr, *lblProva = nullptr;
    QPushButton *cmdProvaPg = nullptr, *cmdProvaMqtt = nullptr;
    QThread *prova = nullptr;   // the test under way
};

frmInoltro::frmInoltro(Ambiente &ambiente, ServizioInoltro &servizio, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(new Dati{servizio})
{
    setObjectName(QStringLiteral("frmInoltro"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Costruisci comes first because the other two write into the widgets it creates.
    Costruisci();
    Carica();
    AggiornaStato();
}

frmInoltro::~frmInoltro()
{
    // Covers a window destroyed without a close event, for instance together with its parent.
    // After a normal close the thread has already ended and the wait returns at once.
    AttendiProva();
}

void frmInoltro::Costruisci()
{
    setWindowTitle(msgFwdTitle);
    auto *v = new QVBoxLayout(this);
    auto *sito = new QFormLayout;
    d_->txtSito = Campo(this, "txtSito");
    sito->addRow(msgFwdSiteName, d_->txtSito);
    v->addLayout(sito);

    auto *pg = new QGroupBox(msgFwdCentral, this);
    auto *fp = new QFormLayout(pg);
    d_->chkPg = new QCheckBox(msgFwdOn, pg);
    d_->chkPg->setObjectName(QStringLiteral("chkPg"));
    d_->txtPgConn = Campo(pg, "txtPgConn");
    d_->txtPgConn->setMinimumWidth(360);
    d_->txtPgPassword = Campo(pg, "txtPgPassword", true);
    d_->cmdProvaPg = new QPushButton(msgFwdTest, pg);
    d_->cmdProvaPg->setObjectName(QStringLiteral("cmdProvaPg"));
    d_->lblStatoPg = Riga(pg, "lblStatoPg");
    fp->addRow(d_->chkPg);
    fp->addRow(msgFwdConnection, d_->txtPgConn);
    fp->addRow(msgFwdPassword, d_->txtPgPassword);
    fp->addRow(d_->cmdProvaPg, d_->lblStatoPg);
    v->addWidget(pg);

    auto *mq = new QGroupBox(msgFwdFeed, this);
    auto *fm = new QFormLayout(mq);
    d_->chkMqtt = new QCheckBox(msgFwdOn, mq);
    d_->chkMqtt->setObjectName(QStringLiteral("chkMqtt"));
    d_->txtMqttHost = Campo(mq, "txtMqttHost");
    d_->txtMqttPorta = new QSpinBox(mq);
    d_->txtMqttPorta->setObjectName(QStringLiteral("txtMqttPorta"));
    // A QSpinBox stops at 99 by default, so without this range Carica would turn a stored port of
    // 1883 into 99.
    d_->txtMqttPorta->setRange(1, 65535);
    d_->txtMqttUtente = Campo(mq, "txtMqttUtente");
    d_->txtMqttPassword = Campo(mq, "txtMqttPassword", true);
    d_->txtMqttCa = Campo(mq, "txtMqttCa");
    d_->txtMqttPrefisso = Campo(mq, "txtMqttPrefisso");
    d_->chkDiscovery = new QCheckBox(msgFwdDiscovery, mq);
    d_->chkDiscovery->setObjectName(QStringLiteral("chkDiscovery"));
    d_->cmdProvaMqtt = new QPushButton(msgFwdTest, mq);
    d_->cmdProvaMqtt->setObjectName(QStringLiteral("cmdProvaMqtt"));
    d_->lblStatoMqtt = Riga(mq, "lblStatoMqtt");
    fm->addRow(d_->chkMqtt);
    fm->addRow(msgFwdBroker, d_->txtMqttHost);
    fm->addRow(msgFwdPort, d_->txtMqttPorta);
    fm->addRow(msgFwdUser, d_->txtMqttUtente);
    fm->addRow(msgFwdPassword, d_->txtMqttPassword);
    fm->addRow(msgFwdCaFile, d_->txtMqttCa);
    fm->addRow(msgFwdPrefix, d_->txtMqttPrefisso);
    fm->addRow(d_->chkDiscovery);
    fm->addRow(d_->cmdProvaMqtt, d_->lblStatoMqtt);
    v->addWidget(mq);

    d_->lblProva = Riga(this, "lblProva");
    v->addWidget(d_->lblProva);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    const OkAnnulla ok = PulsantiOkAnnulla(this, pulsanti);
    v->addLayout(pulsanti);
    connect(ok.ok, &QPushButton::clicked, this, &frmInoltro::cmdOk_Click);
    connect(ok.annulla, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    // These two names choose the destination in cmdProva_Click, which treats whatever is not
    // "mqtt" as PostgreSQL. AggiornaStato looks up the engine's states by the same names.
    connect(d_->cmdProvaPg, &QPushButton::clicked, this, [this] { cmdProva_Click(QStringLiteral("postgresql")); });
    connect(d_->cmdProvaMqtt, &QPushButton::clicked, this, [this] { cmdProva_Click(QStringLiteral("mqtt")); });
    AdattaPulsanti(this);
}

// The password boxes stay empty, so text found in one later is a password typed in this window.
// cmdProva_Click relies on that to tell a new password from the kept one.
void frmInoltro::Carica()
{
    const ImpostazioniInoltro i = LeggiImpostazioniInoltro(d_->servizio.Ctx());
    d_->txtSito->setText(i.sito);
    d_->chkPg->setChecked(i.pg.attiva);
    d_->txtPgConn->setText(i.pg.connessione);
    // A password is never shown, only whether one is kept.
    d_->txtPgPassword->setPlaceholderText(i.pg.filePassword.isEmpty() ? QString() : msgFwdPasswordKept);
    d_->chkMqtt->setChecked(i.mqtt.attiva);
    d_->txtMqttHost->setText(i.mqtt.host);
    d_->txtMqttPorta->setValue(i.mqtt.porta);
    d_->txtMqttUtente->setText(i.mqtt.utente);
    d_->txtMqttPassword->setPlaceholderText(i.mqtt.filePassword.isEmpty() ? QString() : msgFwdPasswordKept);
    d_->txtMqttCa->setText(i.mqtt.fileCa);
    d_->txtMqttPrefisso->setText(i.mqtt.prefisso);
    d_->chkDiscovery->setChecked(i.mqtt.discovery);
}

ImpostazioniInoltro frmInoltro::Campi() const
{
    // Starts from the stored settings so that values without a field here, such as the password
    // file paths, are carried over. Typed passwords are not part of the result; the callers read
    // them from their boxes, untrimmed.
    ImpostazioniInoltro i = LeggiImpostazioniInoltro(d_->servizio.Ctx());
    i.sito = d_->txtSito->text().trimmed();
    i.pg.attiva = d_->chkPg->isChecked();
    i.pg.connessione = d_->txtPgConn->text().trimmed();
    i.mqtt.attiva = d_->chkMqtt->isChecked();
    i.mqtt.host = d_->txtMqttHost->text().trimmed();
    i.mqtt.porta = d_->txtMqttPorta->value();
    i.mqtt.utente = d_->txtMqttUtente->text().trimmed();
    i.mqtt.fileCa = d_->txtMqttCa->text().trimmed();
    i.mqtt.prefisso = d_->txtMqttPrefisso->text().trimmed();
    i.mqtt.discovery = d_->chkDiscovery->isChecked();
    return i;
}

// The site name is checked even with both destinations off, the prefix only when the feed is on.
// The word "password" is refused in the connection text here as in ApriPostgres, so it is caught
// before anything is saved.
bool frmInoltro::Valida(const ImpostazioniInoltro &i, QString *errore) const
{
    // The site is a topic level of the feed and a value in the database
    // (always bound there, never part of a statement).
    if (!NomeSitoValido(i.sito, errore))
        return false;
    if (i.pg.connessione.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        *errore = msgFwdPasswordInSettings;
        return false;
    }
    return !i.mqtt.attiva || PrefissoMqttValido(i.mqtt.prefisso, errore);
}

void frmInoltro::Apri()
{
    if (!Sotto())
        Mostra(Px(600), Px(300), Ridimensionabile);
    Attiva();
}

void frmInoltro::AggiornaStato()
{
    // The states come from the running engine, not from the fields, so edits do not show until OK
    // has restarted the service. The local copy must outlive the calls below, as di returns
    // pointers into it.
    const QVector<StatoDestinazione> stati = d_->servizio.Motore().Stati();
    const auto di = [&](const QString &nome) -> const StatoDestinazione * {
        for (const StatoDestinazione &s : stati)
            if (s.nome == nome)
                return &s;
        return nullptr;
    };
    d_->lblStatoPg->setText(TestoStato(di(QStringLiteral("postgresql"))));
    d_->lblStatoMqtt->setText(TestoStato(di(QStringLiteral("mqtt"))));
}

void frmInoltro::cmdOk_Click()
{
    const ImpostazioniInoltro i = Campi();
    QString errore;
    if (!Valida(i, &errore)) {
        Messaggio(errore, QMessageBox::Warning);
        d_->txtSito->setFocus();
        return;
    }
    // The restart comes only after a successful write. On a failure the window stays open with the
    // fields as typed, and the service keeps running undisturbed.
    if (!ScriviImpostazioniInoltro(d_->servizio.Ctx(), i, d_->txtPgPassword->text(), d_->txtMqttPassword->text(), &errore)) {
        Messaggio(msgFwdNotSaved.arg(errore), QMessageBox::Critical);
        return;
    }
    d_->servizio.Riavvia();
    ChiudiFinestra();
}

void frmInoltro::cmdProva_Click(const QString &nome)
{
    // Tests share one password file path, so a second must not start before the first has ended.
    // The disabled buttons alone do not ensure this: the worker's answer can enable them shortly
    // before finished clears prova.
    if (d_->prova)
        return;
    ImpostazioniInoltro i = Campi();
    QString errore;
    if (!Valida(i, &errore)) {
        d_->lblProva->setText(errore);
        return;
    }
    // A password typed and not saved yet is tried from a private file.
    const QString password = nome == QLatin1String("mqtt") ? d_->txtMqttPassword->text() : d_->txtPgPassword->text();
    // The path stays empty when no password was typed. The worker then uses the kept password file
    // and, seeing the empty path, does not delete it.
    auto riservato = std::make_shared<QString>();
    if (!password.isEmpty()) {
        *riservato = d_->servizio.Ctx().Percorso(nomi::PasswordProva());
        // For MQTT the line is the bare password. For PostgreSQL it is a libpq password file
        // entry, with four wildcards for host, port, database and user. Backslashes are doubled
        // before colons are escaped, or the backslash added to a colon would be doubled too: a:b\c
        // becomes a\:b\\c.
        const QByteArray riga = nome == QLatin1String("mqtt")
            ? password.toUtf8() + '\n'
            : "*:*:*:*:" + QString(password).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                               .replace(QLatin1Char(':'), QLatin1String("\\:")).toUtf8() + '\n';
        if (!ScriviFileRiservato(*riservato, riga, &errore)) {
            d_->lblProva->setText(errore);
            return;
        }
        (nome == QLatin1String("mqtt") ? i.mqtt.filePassword : i.pg.filePassword) = *riservato;
    }
    d_->lblProva->setText(msgFwdTesting);
    // The refusals above return before this point, so they leave both buttons usable.
    d_->cmdProvaPg->setEnabled(false);
    d_->cmdProvaMqtt->setEnabled(false);
    QPointer<frmInoltro> io(this);
    // The worker gets copies of the settings and never reads a widget. The destination is created,
    // used and destroyed in this one thread, as a QObject belongs to the thread that made it.
    d_->prova = QThread::create([i, nome, riservato, io] {
        std::unique_ptr<Destinazione> d = nome == QLatin1String("mqtt") ? CreaDestinazioneMqtt(i.mqtt, i.sito)
                                                                         : CreaDestinazionePostgres(i.pg);
        QString errore;
        const bool ok = d->Prova(&errore);
        // The destination goes before the password file that its settings name, and the file is
        // removed whether the test succeeded or not.
        d.reset();
        if (!riservato->isEmpty())
            QFile::remove(*riservato);
        // Widgets may be touched only in the GUI thread, so the answer is posted to qApp, which is
        // there even if the window is not. The window is also destroyed in that thread, so it
        // cannot vanish between the check of io and its use. The call must stay queued: a blocking
        // one would deadlock with AttendiProva.
        QMetaObject::invokeMethod(qApp, [io, ok, errore] {
            if (!io)
                return;
            io->d_->lblProva->setText(ok ? msgFwdTestOk : errore);
            io->d_->cmdProvaPg->setEnabled(true);
            io->d_->cmdProvaMqtt->setEnabled(true);
        }, Qt::QueuedConnection);
    });
    // The window lives in the GUI thread, so this runs there and prova is never changed by the
    // worker. It is connected before start so that even a very short test cannot finish unnoticed.
    connect(d_->prova, &QThread::finished, this, [this] {
        d_->prova->deleteLater();
        d_->prova = nullptr;
    });
    d_->prova->start();
}

// Blocks the GUI thread until the worker ends. It may be called again: prova stays valid until the
// finished handler clears it, and waiting on an ended thread returns at once.
void frmInoltro::AttendiProva()
{
    if (d_->prova)
        d_->prova->wait();
}

void frmInoltro::closeEvent(QCloseEvent *e)
{
    // A test is bounded by a few seconds; the window waits for it.
    AttendiProva();
    e->accept();
}

} // namespace ztr
