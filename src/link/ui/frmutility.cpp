/*
 * Shows the last event reported by the link in three read-only fields. The constructor builds the
 * rows and connects to CodiceRicevuto, so the fields are refilled from then on, even before Apri
 * has displayed the window. A new event overwrites the one before and no history is kept. Closing
 * passes through closeEvent, which announces it with Chiudi.
 */
#include "link/ui/frmutility.h"
#include "lang/messaggi.h"
#include "link/collegamento.h"
#include "ui/ambiente.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ztr {

struct frmUtility::Dati {
    QLineEdit *txtCodice = nullptr, *txtCanale = nullptr, *txtTipo = nullptr;
};

frmUtility::frmUtility(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    setObjectName(QStringLiteral("frmUtility"));
    auto *g = new QGridLayout(this);
    // campo is a reference to a pointer in Dati, so the widget created here is the one
    // MostraEvento later writes to.
    auto riga = [&](int r, const char *nome, const QString &etichetta, QLineEdit *&campo, const char *nomeCampo) {
        auto *l = new QLabel(etichetta, this);
        l->setObjectName(QString::fromLatin1(nome));
        campo = new QLineEdit(this);
        campo->setObjectName(QString::fromLatin1(nomeCampo));
        l->setBuddy(campo);
        // Display only: the operator can read it but not change it.
        campo->setReadOnly(true);
        campo->setFocusPolicy(Qt::NoFocus);
        campo->setMinimumWidth(Px(2600));
        g->addWidget(l, r, 0);
        g->addWidget(campo, r, 1);
    };
    riga(0, "lblCodice", msgCode2 + QLatin1Char(':'), d_->txtCodice, "txtCodice");
    riga(1, "lblCanale", msgChannel, d_->txtCanale, "txtCanale");
    riga(2, "lblTipo", msgType + QLatin1Char(':'), d_->txtTipo, "txtTipo");
    auto *ok = new QPushButton(msgOk, this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    // Enter and Escape both close the display.
    InvioPremeOk(this, ok);
    EscPremeAnnulla(this, ok);
    g->addWidget(ok, 3, 0, 1, 2, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    setWindowTitle(msgDiagnostics);
    connect(&ambiente.Link(), &Collegamento::CodiceRicevuto, this, &frmUtility::MostraEvento);
}

frmUtility::~frmUtility() = default;

void frmUtility::closeEvent(QCloseEvent *e)
{
    FinestraFiglia::closeEvent(e);
    // The base class may refuse the close; Chiudi is then withheld, so listeners hear only of
    // closes that went through.
    if (e->isAccepted())
        emit Chiudi();
}

void frmUtility::Apri()
{
    if (Sotto()) {
        Attiva();
        return;
    }
    Mostra(Px(1000), Px(400));
}

void frmUtility::MostraEvento(const EventoDecodificato &e)
{
    d_->txtCodice->setText(e.codice);
    // The capitals apply to the state word alone: channel "a1" is shown as "a1 - " followed by the
    // enabled or disabled text in upper case.
    d_->txtCanale->setText(e.canale + QStringLiteral(" - ")
                       + (e.canaleAbilitato ? msgEnabled : msgDisabled).toUpper());
    d_->txtTipo->setText(e.tipo);
}

} // namespace ztr
