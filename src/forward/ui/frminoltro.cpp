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

QLabel *Riga(QWidget *g, const char *nome)
{
    auto *l = new QLabel(g);
    l->setObjectName(QLatin1String(nome));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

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

frmInoltro::frmInoltro(Ambiente &ambiente, ServizioInoltro &servizio, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), servizio_(servizio)
{
    setObjectName(QStringLiteral("frmInoltro"));
    setAttribute(Qt::WA_DeleteOnClose);
    Costruisci();
    Carica();
    AggiornaStato();
}

frmInoltro::~frmInoltro()
{
    AttendiProva();
}

void frmInoltro::Costruisci()
{
    setWindowTitle(msgFwdTitle);
    auto *v = new QVBoxLayout(this);
    auto *sito = new QFormLayout;
    txtSito = Campo(this, "txtSito");
    sito->addRow(msgFwdSiteName, txtSito);
    v->addLayout(sito);

    auto *pg = new QGroupBox(msgFwdCentral, this);
    auto *fp = new QFormLayout(pg);
    chkPg = new QCheckBox(msgFwdOn, pg);
    chkPg->setObjectName(QStringLiteral("chkPg"));
    txtPgConn = Campo(pg, "txtPgConn");
    txtPgConn->setMinimumWidth(360);
    txtPgPassword = Campo(pg, "txtPgPassword", true);
    cmdProvaPg = new QPushButton(msgFwdTest, pg);
    cmdProvaPg->setObjectName(QStringLiteral("cmdProvaPg"));
    lblStatoPg = Riga(pg, "lblStatoPg");
    fp->addRow(chkPg);
    fp->addRow(msgFwdConnection, txtPgConn);
    fp->addRow(msgFwdPassword, txtPgPassword);
    fp->addRow(cmdProvaPg, lblStatoPg);
    v->addWidget(pg);

    auto *mq = new QGroupBox(msgFwdFeed, this);
    auto *fm = new QFormLayout(mq);
    chkMqtt = new QCheckBox(msgFwdOn, mq);
    chkMqtt->setObjectName(QStringLiteral("chkMqtt"));
    txtMqttHost = Campo(mq, "txtMqttHost");
    txtMqttPorta = new QSpinBox(mq);
    txtMqttPorta->setObjectName(QStringLiteral("txtMqttPorta"));
    txtMqttPorta->setRange(1, 65535);
    txtMqttUtente = Campo(mq, "txtMqttUtente");
    txtMqttPassword = Campo(mq, "txtMqttPassword", true);
    txtMqttCa = Campo(mq, "txtMqttCa");
    txtMqttPrefisso = Campo(mq, "txtMqttPrefisso");
    chkDiscovery = new QCheckBox(msgFwdDiscovery, mq);
    chkDiscovery->setObjectName(QStringLiteral("chkDiscovery"));
    cmdProvaMqtt = new QPushButton(msgFwdTest, mq);
    cmdProvaMqtt->setObjectName(QStringLiteral("cmdProvaMqtt"));
    lblStatoMqtt = Riga(mq, "lblStatoMqtt");
    fm->addRow(chkMqtt);
    fm->addRow(msgFwdBroker, txtMqttHost);
    fm->addRow(msgFwdPort, txtMqttPorta);
    fm->addRow(msgFwdUser, txtMqttUtente);
    fm->addRow(msgFwdPassword, txtMqttPassword);
    fm->addRow(msgFwdCaFile, txtMqttCa);
    fm->addRow(msgFwdPrefix, txtMqttPrefisso);
    fm->addRow(chkDiscovery);
    fm->addRow(cmdProvaMqtt, lblStatoMqtt);
    v->addWidget(mq);

    lblProva = Riga(this, "lblProva");
    v->addWidget(lblProva);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    const OkAnnulla ok = PulsantiOkAnnulla(this, pulsanti);
    v->addLayout(pulsanti);
    connect(ok.ok, &QPushButton::clicked, this, &frmInoltro::cmdOk_Click);
    connect(ok.annulla, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    connect(cmdProvaPg, &QPushButton::clicked, this, [this] { cmdProva_Click(QStringLiteral("postgresql")); });
    connect(cmdProvaMqtt, &QPushButton::clicked, this, [this] { cmdProva_Click(QStringLiteral("mqtt")); });
    AdattaPulsanti(this);
}

void frmInoltro::Carica()
{
    const ImpostazioniInoltro i = LeggiImpostazioniInoltro(servizio_.Ctx());
    txtSito->setText(i.sito);
    chkPg->setChecked(i.pg.attiva);
    txtPgConn->setText(i.pg.connessione);
    // A password is never shown, only whether one is kept.
    txtPgPassword->setPlaceholderText(i.pg.filePassword.isEmpty() ? QString() : msgFwdPasswordKept);
    chkMqtt->setChecked(i.mqtt.attiva);
    txtMqttHost->setText(i.mqtt.host);
    txtMqttPorta->setValue(i.mqtt.porta);
    txtMqttUtente->setText(i.mqtt.utente);
    txtMqttPassword->setPlaceholderText(i.mqtt.filePassword.isEmpty() ? QString() : msgFwdPasswordKept);
    txtMqttCa->setText(i.mqtt.fileCa);
    txtMqttPrefisso->setText(i.mqtt.prefisso);
    chkDiscovery->setChecked(i.mqtt.discovery);
}

ImpostazioniInoltro frmInoltro::Campi() const
{
    ImpostazioniInoltro i = LeggiImpostazioniInoltro(servizio_.Ctx());
    i.sito = txtSito->text().trimmed();
    i.pg.attiva = chkPg->isChecked();
    i.pg.connessione = txtPgConn->text().trimmed();
    i.mqtt.attiva = chkMqtt->isChecked();
    i.mqtt.host = txtMqttHost->text().trimmed();
    i.mqtt.porta = txtMqttPorta->value();
    i.mqtt.utente = txtMqttUtente->text().trimmed();
    i.mqtt.fileCa = txtMqttCa->text().trimmed();
    i.mqtt.prefisso = txtMqttPrefisso->text().trimmed();
    i.mqtt.discovery = chkDiscovery->isChecked();
    return i;
}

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
    const QVector<StatoDestinazione> stati = servizio_.Motore().Stati();
    const auto di = [&](const QString &nome) -> const StatoDestinazione * {
        for (const StatoDestinazione &s : stati)
            if (s.nome == nome)
                return &s;
        return nullptr;
    };
    lblStatoPg->setText(TestoStato(di(QStringLiteral("postgresql"))));
    lblStatoMqtt->setText(TestoStato(di(QStringLiteral("mqtt"))));
}

void frmInoltro::cmdOk_Click()
{
    const ImpostazioniInoltro i = Campi();
    QString errore;
    if (!Valida(i, &errore)) {
        Messaggio(errore, QMessageBox::Warning);
        txtSito->setFocus();
        return;
    }
    if (!ScriviImpostazioniInoltro(servizio_.Ctx(), i, txtPgPassword->text(), txtMqttPassword->text(), &errore)) {
        Messaggio(msgFwdNotSaved.arg(errore), QMessageBox::Critical);
        return;
    }
    servizio_.Riavvia();
    ChiudiFinestra();
}

void frmInoltro::cmdProva_Click(const QString &nome)
{
    if (prova_)
        return;
    ImpostazioniInoltro i = Campi();
    QString errore;
    if (!Valida(i, &errore)) {
        lblProva->setText(errore);
        return;
    }
    // A password typed and not saved yet is tried from a private file.
    const QString password = nome == QLatin1String("mqtt") ? txtMqttPassword->text() : txtPgPassword->text();
    auto riservato = std::make_shared<QString>();
    if (!password.isEmpty()) {
        *riservato = servizio_.Ctx().Percorso(nomi::PasswordProva());
        const QByteArray riga = nome == QLatin1String("mqtt")
            ? password.toUtf8() + '\n'
            : "*:*:*:*:" + QString(password).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                               .replace(QLatin1Char(':'), QLatin1String("\\:")).toUtf8() + '\n';
        if (!ScriviFileRiservato(*riservato, riga, &errore)) {
            lblProva->setText(errore);
            return;
        }
        (nome == QLatin1String("mqtt") ? i.mqtt.filePassword : i.pg.filePassword) = *riservato;
    }
    lblProva->setText(msgFwdTesting);
    cmdProvaPg->setEnabled(false);
    cmdProvaMqtt->setEnabled(false);
    QPointer<frmInoltro> io(this);
    prova_ = QThread::create([i, nome, riservato, io] {
        std::unique_ptr<Destinazione> d = nome == QLatin1String("mqtt") ? CreaDestinazioneMqtt(i.mqtt, i.sito)
                                                                         : CreaDestinazionePostgres(i.pg);
        QString errore;
        const bool ok = d->Prova(&errore);
        d.reset();
        if (!riservato->isEmpty())
            QFile::remove(*riservato);
        QMetaObject::invokeMethod(qApp, [io, ok, errore] {
            if (!io)
                return;
            io->lblProva->setText(ok ? msgFwdTestOk : errore);
            io->cmdProvaPg->setEnabled(true);
            io->cmdProvaMqtt->setEnabled(true);
        }, Qt::QueuedConnection);
    });
    connect(prova_, &QThread::finished, this, [this] {
        prova_->deleteLater();
        prova_ = nullptr;
    });
    prova_->start();
}

void frmInoltro::AttendiProva()
{
    if (prova_)
        prova_->wait();
}

void frmInoltro::closeEvent(QCloseEvent *e)
{
    // A test is bounded by a few seconds; the window waits for it.
    AttendiProva();
    e->accept();
}

} // namespace ztr
