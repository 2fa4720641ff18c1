/*
 * Ties the forwarding engine to the main window, the link and the settings. Signals of the link
 * wake the engine and are turned into the site state it publishes; the engine's own state changes
 * come back to refresh the status bar label and the set-up window. Settings are read only when the
 * engine is started again, so a change takes effect through that restart. Service, menu entry and
 * label are found again by object name, which must therefore stay the same wherever it is used.
 */
#include "forward/ui/inoltro_ui.h"

#include "forward/ui/frminoltro.h"
#include "forward/ui/impostazioni_inoltro.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "ui/ambiente.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace ztr {

ServizioInoltro::ServizioInoltro(QMainWindow &principale, Ambiente &ambiente, const Contesto &ctx)
    : QObject(&principale), ambiente_(ambiente), ctx_(ctx)
{
    Collegamento &link = ambiente.Link();
    setObjectName(QStringLiteral("servizioInoltro"));
    barra_ = new QLabel(principale.statusBar());
    barra_->setObjectName(QStringLiteral("pnlInoltro"));
    barra_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    barra_->hide();
    principale.statusBar()->addPermanentWidget(barra_);
    // Reception tells of a line before storing it; the workers look a moment later.
    connect(&link, &Collegamento::CodiceRicevuto, this, [this] { inoltratore_.Notifica(); });
    // sospesi_ must be set before StatoLink runs, since it decides the state. The last link state
    // is passed again because only the waiting events have changed.
    connect(&link, &Collegamento::EventiSospesi, this, [this](int n) {
        sospesi_ = n > 0;
        inoltratore_.Notifica();
        StatoLink(statoLink_);
    });
    connect(&link, &Collegamento::StatoCambiato, this, &ServizioInoltro::StatoLink);
    connect(&inoltratore_, &Inoltratore::StatoCambiato, this, &ServizioInoltro::AggiornaBarra);
    // A day archive made anew after damage numbers its events above those sent.
    link.ImpostaNumeriInoltrati([ctx](const QString &giorno) { return UltimoInoltrato(ctx, giorno); });
    // Taken before Riavvia, which publishes this state; without it the first one sent would come
    // from the initial 0.
    statoLink_ = link.Stato();
    Riavvia();
}

ServizioInoltro::~ServizioInoltro()
{
    // The main window's widgets may be gone already.
    disconnect(&inoltratore_, nullptr, this, nullptr);
    // Stopped while every member still exists: barra_ and finestra_ are declared after the engine
    // and so are destroyed before it.
    inoltratore_.Ferma();
}

void ServizioInoltro::Riavvia()
{
    const ImpostazioniInoltro imp = LeggiImpostazioniInoltro(ctx_);
    const auto destinazioni = DestinazioniAttive(imp);
    if (destinazioni.isEmpty())
        inoltratore_.Ferma();
    else
        inoltratore_.Avvia(ctx_, imp.sito, destinazioni);
    StatoLink(statoLink_);
}

// Waiting events outrank the link's own state: with sospesi_ set, even NonInLinea is published as
// EventiInAttesa. The raw state is kept, so the right one can be worked out once the events are no
// longer waiting. States not named here count as on line.
void ServizioInoltro::StatoLink(int16_t stato)
{
    statoLink_ = stato;
    StatoSito s = StatoSito::InLinea;
    if (sospesi_)
        s = StatoSito::EventiInAttesa;
    else if (stato == Collegamento::NonInLinea)
        s = StatoSito::NonRisponde;
    else if (stato == Collegamento::PortaNonDisponibile)
        s = StatoSito::PortaNonDisponibile;
    inoltratore_.PubblicaStatoSito(s);
}

QString ServizioInoltro::TestoBarra() const
{
    const qint64 n = inoltratore_.InAttesa();
    return n > 0 ? msgFwdBacklog.arg(n) : QString();
}

QStringList ServizioInoltro::NonRaggiunte() const
{
    QStringList r;
    for (const StatoDestinazione &s : inoltratore_.Stati())
        if (!s.connessa && !s.ultimoErrore.isEmpty())
            r << s.nome;
    return r;
}

// An empty text hides the label, so it shows only while events wait. Both pointers are QPointers
// and read null once their widget is deleted.
void ServizioInoltro::AggiornaBarra()
{
    const QString t = TestoBarra();
    if (!barra_)
        return;
    barra_->setText(t);
    barra_->setVisible(!t.isEmpty());
    if (finestra_)
        finestra_->AggiornaStato();
}

void ServizioInoltro::MostraFinestra()
{
    // A window being closed is hidden and no longer counts.
    if (!finestra_ || finestra_->isHidden())
        finestra_ = new frmInoltro(ambiente_, *this);
    finestra_->Apri();
}

// Calling it again returns the service already there and adds no second menu entry.
ServizioInoltro *InstallaInoltro(QMainWindow &principale, Ambiente &ambiente, const Contesto &ctx, QMenu *strumenti)
{
    if (auto *s = principale.findChild<ServizioInoltro *>(QStringLiteral("servizioInoltro")))
        return s;
    auto *s = new ServizioInoltro(principale, ambiente, ctx);
    auto *voce = new QAction(msgFwdMenu, strumenti);
    voce->setObjectName(QStringLiteral("mnuInoltro"));
    // If no action has that name prima stays null, and insertAction then appends the entry at the
    // end of the menu.
    QAction *prima = nullptr;
    for (QAction *a : strumenti->actions())
        if (a->objectName() == QLatin1String("mnuLinea4"))
            prima = a;
    strumenti->insertAction(prima, voce);
    QObject::connect(voce, &QAction::triggered, s, &ServizioInoltro::MostraFinestra);
    return s;
}

// Does nothing before InstallaInoltro has run, as the searches find no object. The backlog text is
// built anew from the message, since the label holds finished text in the old language.
void ImpostaTestiInoltro(QMainWindow &principale)
{
    if (auto *voce = principale.findChild<QAction *>(QStringLiteral("mnuInoltro")))
        voce->setText(msgFwdMenu);
    if (auto *s = principale.findChild<ServizioInoltro *>(QStringLiteral("servizioInoltro"))) {
        auto *barra = principale.findChild<QLabel *>(QStringLiteral("pnlInoltro"));
        if (barra)
            barra->setText(s->TestoBarra());
    }
}

} // namespace ztr
