/*
 * Shows, in read-only boxes, what the interface reports of itself. Apri puts the window up and
 * starts a short timer; its first tick, like the Rescan button, ends in Leggi, which asks the link
 * for the configuration and spreads the answer over the boxes. Leggi then passes the protocol
 * number to the shared context, so a reading here also changes what the rest of the program sees.
 * From the first reading made on line until closeEvent, the window holds an object that keeps the
 * link's periodic check waiting.
 */
#include "link/ui/frmconfint.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "link/configurazione.h"
#include "ui/ambiente.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ztr {

namespace {
// Compared with the reported name as a whole, so one different character would turn off both
// special cases in Leggi.
const QString kD10302 = QStringLiteral("WIEGAND 37 BIT HID D10302");
}

struct frmConfInt::Dati {
    QLineEdit *txtProtCom = nullptr, *txtVer = nullptr, *txtCodSito = nullptr,
              *txtInfCan = nullptr, *txtCanaliAb = nullptr, *txtJ1 = nullptr,
              *txtEnable = nullptr, *txtPonte = nullptr, *txtPc = nullptr;
    QPushButton *cmdLeggi = nullptr, *cmdOk = nullptr;
    QTimer tmrLoad;
    // Not owned: it points into the context given to the constructor, which must outlive the
    // window.
    Collegamento *link = nullptr;
    // The periodic check waits from the first reading until the window closes.
    std::unique_ptr<Collegamento::ControlliSospesi> sospesi;
};

frmConfInt::frmConfInt(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    d_->link = &ambiente.Link();
    setObjectName(QStringLiteral("frmConfInt"));
    auto *g = new QGridLayout(this);
    int riga = 0;
    // Each call adds one row, and riga is captured by reference, so the order of the calls is the
    // order on screen. After the nine calls riga is 9, the row where the buttons go.
    auto campo = [&](const char *nomeEtichetta, const QString &etichetta, const char *nome) {
        auto *l = new QLabel(etichetta, this);
        l->setObjectName(QString::fromLatin1(nomeEtichetta));
        auto *t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        l->setBuddy(t);
        t->setReadOnly(true);
        t->setMinimumWidth(Px(3600));
        g->addWidget(l, riga, 0);
        g->addWidget(t, riga, 1);
        ++riga;
        return t;
    };
    // Trailing spaces go first, so that the colon added below touches the word: "Version " becomes
    // "Version:".
    QString versione = msgVersion;
    while (versione.endsWith(QLatin1Char(' ')))
        versione.chop(1);
    d_->txtProtCom = campo("lblProtCom", msgCommunicationsProtocol, "txtProtCom");
    d_->txtVer = campo("lblVer", versione + QLatin1Char(':'), "txtVer");
    d_->txtCodSito = campo("lblCodSito", msgSiteCode, "txtCodSito");
    d_->txtInfCan = campo("lblInfCh", msgChannelInformation, "txtInfCan");
    d_->txtCanaliAb = campo("lblCanaliAb", msgEnabledChannels, "txtCanaliAb");
    d_->txtJ1 = campo("lblJ1", QStringLiteral("J1:"), "txtJ1");
    d_->txtEnable = campo("lblInterfaccia", msgInterface, "txtEnable");
    d_->txtPonte = campo("lblPonte", msgJumper, "txtPonte");
    d_->txtPc = campo("lblPc", msgPc, "txtPc");

    auto *h = new QHBoxLayout();
    d_->cmdLeggi = new QPushButton(msgRescan, this);
    d_->cmdLeggi->setObjectName(QStringLiteral("cmdLeggi"));
    d_->cmdOk = new QPushButton(msgOk, this);
    d_->cmdOk->setObjectName(QStringLiteral("cmdOk"));
    h->addWidget(d_->cmdLeggi);
    h->addWidget(d_->cmdOk);
    g->addLayout(h, riga, 0, 1, 2);
    // Enter presses the focused button, else OK; Escape closes like OK.
    d_->cmdOk->setDefault(true);
    InvioPremeOk(this, d_->cmdOk);
    EscPremeAnnulla(this, d_->cmdOk);
    connect(d_->cmdLeggi, &QPushButton::clicked, this, &frmConfInt::cmdLeggi_Click);
    connect(d_->cmdOk, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    setWindowTitle(msgInterfaceSettings);

    d_->tmrLoad.setObjectName(QStringLiteral("tmrLoad"));
    // The delay lets the event loop draw the window before the reading blocks it.
    d_->tmrLoad.setInterval(200);
    connect(&d_->tmrLoad, &QTimer::timeout, this, &frmConfInt::tmrLoad_Timer);
}

// Defined here because unique_ptr needs the complete Dati to delete it, and the header only
// declares it.
frmConfInt::~frmConfInt() = default;

void frmConfInt::Apri()
{
    // One instance: a second choice of the menu only brings it forward.
    if (Sotto()) {
        // The values on screen stay as they were: bringing the window forward starts no new
        // reading.
        Attiva();
        return;
    }
    Mostra(Px(1000), Px(400));
    d_->tmrLoad.start();
}

void frmConfInt::tmrLoad_Timer()
{
    Leggi();
}

void frmConfInt::cmdLeggi_Click()
{
    Leggi();
}

void frmConfInt::Leggi()
{
    // The timer repeats, so without this stop a reading would start every 200 ms. It also covers a
    // press of Rescan before the first tick.
    d_->tmrLoad.stop();
    if (d_->link->Stato() == Collegamento::NonInLinea) {
        Messaggio(msgMultiprotocolInterfaceNotLine + QLatin1Char('\n') + msgConnectionImpossible,
                  QMessageBox::Critical);
        ChiudiFinestra();
        return;
    }
    // Made once and reused by later readings; it comes after the off-line test, so a window that
    // closes at once never holds up the check.
    if (!d_->sospesi)
        d_->sospesi = std::make_unique<Collegamento::ControlliSospesi>(*d_->link);
    RisultatoConfig r;
    {
        // The inner block ends the busy cursor before a message can appear.
        CursoreOccupato occupato;   // up to three seconds without an answer
        r = d_->link->LeggiConfigurazione();
    }
    // Unlike the off-line case, silence leaves the window open for another Rescan, with the boxes
    // and the context's protocol number unchanged.
    if (!r.Risposta) {
        Messaggio(msgConnectionImpossible, QMessageBox::Critical);
        return;
    }
    if (r.Nome != QLatin1String("-1")) {
        // InfoCanale 1 has two readings. With the D10302 name it adds " BCD" to the protocol and
        // channel information shows No; with another name it shows Yes. RS_C and ISO2 show Yes
        // whatever InfoCanale is.
        const bool d10302 = r.Nome == kD10302;
        d_->txtProtCom->setText(d10302 && r.InfoCanale == 1 ? r.Nome + QStringLiteral(" BCD") : r.Nome);
        const bool infoCanale = (!d10302 && r.InfoCanale == 1) || r.Nome == QLatin1String("RS_C")
            || r.Nome == QLatin1String("ISO2");
        d_->txtInfCan->setText(infoCanale ? msgYes : msgNo);
        d_->txtCodSito->setText(r.Sito == 1 ? msgYes : msgNo);
        d_->txtCanaliAb->setText(r.Canali);
        d_->txtJ1->setText(r.J1);
        // Anything but the exact text "ENABLE", an empty answer included, shows as disabled.
        d_->txtEnable->setText(r.Stato == QLatin1String("ENABLE") ? msgEnabled2 : msgDisabled2);
        d_->txtPonte->setText(r.Ponte == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        d_->txtPc->setText(r.Pc == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    } else {
        // The name "-1" is shown as it is, and the other boxes are emptied so that values of an
        // earlier reading don't stand beside it.
        d_->txtProtCom->setText(r.Nome);
        for (QLineEdit *t : {d_->txtCodSito, d_->txtInfCan, d_->txtCanaliAb, d_->txtJ1,
                             d_->txtEnable, d_->txtPonte, d_->txtPc})
            t->clear();
    }
    d_->txtVer->setText(r.Versione);
    // The setting "PRTC" is left to the next identification of the main window.
    Amb().Aggiorna(Ambiente::PRTC, NumeroProtocollo(r.Nome, r.Sito, r.InfoCanale));
}

void frmConfInt::closeEvent(QCloseEvent *e)
{
    d_->tmrLoad.stop();
    // Released at closing and not left to the destructor, so the periodic check can resume even if
    // the window object lives on.
    d_->sospesi.reset();
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
