/*
 * Collects a count and a starting code, keeps their sum within Limite while the user types, and on
 * OK adds the whole run to the working copy. The count has to be entered first, since the starting
 * code is checked against it. The change handlers correct the text by setting it again, which runs
 * them once more on the shorter text. Whatever way the window closes, its result leaves through
 * Esito, which emits Chiudi a single time; the receiver must then re-read the list, because the
 * run is written through another connection.
 */
#include "registry/ui/frmaddcod.h"
#include "ui/ambiente.h"
#include "lang/messaggi.h"
#include "registry/ui/centra.h"
#include "registry/lista.h"
#include "util/aiuti.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>

namespace ztr {

struct frmAddCod::Dati {
    Contesto ctx;
    int16_t protocollo = 0;
    // Set once the result has been emitted.
    bool esito = false;
    QLabel *lblNumTrasm = nullptr, *lblCodPart = nullptr, *lblMessage = nullptr;
    QLineEdit *txtNumTrasm = nullptr, *txtCodPart = nullptr;
    QProgressBar *Bar = nullptr;
    QPushButton *cmdOK = nullptr, *cmdAnnulla = nullptr;
};

// Defined here because the unique_ptr needs the complete Dati to delete it.
frmAddCod::~frmAddCod() = default;

frmAddCod::frmAddCod(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    d_->ctx = ambiente.ContestoArchivi();
    // Taken once at construction: a protocol changed while the window is open does not affect the
    // run.
    d_->protocollo = ambiente.Protocollo();
    setObjectName(QStringLiteral("frmAddCod"));
    auto *g = new QGridLayout(this);
    auto campo = [&](int r, const char *etichetta, const QString &testo, QLabel *&l,
                     const char *nome, QLineEdit *&t, int massimo) {
        l = new QLabel(testo + QLatin1Char(':'), this);
        l->setObjectName(QString::fromLatin1(etichetta));
        t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        l->setBuddy(t);
        t->setMaxLength(massimo);
        t->setMinimumWidth(Px(1800));
        g->addWidget(l, r, 0);
        g->addWidget(t, r, 1);
    };
    campo(0, "lblNumTrasm", msgNumberTransmitters, d_->lblNumTrasm, "txtNumTrasm", d_->txtNumTrasm, 4);
    campo(1, "lblCodPart", msgStartingCode, d_->lblCodPart, "txtCodPart", d_->txtCodPart, 9);
    d_->Bar = new QProgressBar(this);
    d_->Bar->setObjectName(QStringLiteral("Bar"));
    // A range of 0 to 0 would make Qt show a busy indicator instead of an empty bar.
    d_->Bar->setRange(0, 1);
    d_->Bar->setValue(0);
    g->addWidget(d_->Bar, 2, 0, 1, 2);
    d_->lblMessage = new QLabel(this);
    d_->lblMessage->setObjectName(QStringLiteral("lblMessage"));
    d_->lblMessage->setStyleSheet(QStringLiteral("color: red"));
    d_->lblMessage->setMinimumWidth(Px(5500));
    g->addWidget(d_->lblMessage, 3, 0, 1, 2);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h, QStringLiteral("cmdOK"));
    d_->cmdOK = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    g->addLayout(h, 4, 0, 1, 2);
    setWindowTitle(msgNewPrecoded2);

    // Every key first clears the message.
    for (QWidget *w : std::initializer_list<QWidget *>{d_->txtNumTrasm, d_->txtCodPart, d_->cmdOK, d_->cmdAnnulla})
        w->installEventFilter(this);
    connect(d_->txtNumTrasm, &QLineEdit::textChanged, this, &frmAddCod::txtNumTrasm_Change);
    connect(d_->txtCodPart, &QLineEdit::textChanged, this, &frmAddCod::txtCodPart_Change);
    connect(d_->cmdOK, &QPushButton::clicked, this, &frmAddCod::cmdOK_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmAddCod::cmdAnnulla_Click);
}

void frmAddCod::Apri(QWidget *sopra)
{
    // Mostra comes first because it supplies the subwindow that is then moved.
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    CentraSopra(sub, sopra);
    d_->txtNumTrasm->setFocus();
}

// The filter sees the key before the control does, so a message set by the change handler for that
// same key stays visible. The key itself is passed on.
bool frmAddCod::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress)
        d_->lblMessage->clear();
    return FinestraFiglia::eventFilter(o, e);
}

// Setting the text emits textChanged, so the calling handler runs again, nested, before this
// returns. The cursor goes to the end for further typing.
void frmAddCod::TogliUltimo(QLineEdit *t)
{
    t->setText(t->text().chopped(1));
    t->setCursorPosition(t->text().size());
}

bool frmAddCod::OltreIlLimite() const
{
    // The sum itself may reach the limit: start 251658230 with count 9 gives 251658239 and is
    // accepted, count 10 is refused.
    return ValoreNumerico(d_->txtCodPart->text()) + ValoreNumerico(d_->txtNumTrasm->text()) > Limite;
}

void frmAddCod::MostraLimite()
{
    d_->lblMessage->setText(msgMaximumNumberCodesExceeded + QString::number(Limite) + QLatin1Char('!'));
}

void frmAddCod::txtNumTrasm_Change()
{
    const QString t = d_->txtNumTrasm->text();
    if (!t.isEmpty() && !(t.back() >= QLatin1Char('0') && t.back() <= QLatin1Char('9'))) {
        TogliUltimo(d_->txtNumTrasm);
        return;
    }
    // A count raised after the starting code is held to the same limit.
    if (OltreIlLimite()) {
        // The nested change handler repeats the test, so digits go until the sum fits. With start
        // 251658000, a count of 999 makes 251658999 and is cut to 99.
        TogliUltimo(d_->txtNumTrasm);
        MostraLimite();
    }
}

void frmAddCod::txtCodPart_Change()
{
    const QString t = d_->txtCodPart->text();
    if (!t.isEmpty() && !(t.back() >= QLatin1Char('0') && t.back() <= QLatin1Char('9'))) {
        TogliUltimo(d_->txtCodPart);   // changes the text again, which runs the rest
        return;
    }
    // Without a count the starting code cannot be checked, so it is emptied and the focus goes
    // back to the count. Emptying it runs this handler again, which then finds no text and does
    // not clear a second time.
    if (ValoreNumerico(d_->txtNumTrasm->text()) < 1) {
        if (!t.isEmpty())
            d_->txtCodPart->clear();
        d_->txtNumTrasm->setFocus();
        d_->lblMessage->setText(msgInsertNumberTransmitters);
        return;
    }
    if (OltreIlLimite()) {
        TogliUltimo(d_->txtCodPart);
        MostraLimite();
    }
}

void frmAddCod::cmdOK_Click()
{
    // The field holds at most four characters, so the value fits an int.
    const int numero = int(ValoreNumerico(d_->txtNumTrasm->text()));
    if (numero < 1) {
        d_->lblMessage->setText(msgNumberTransmittersMustGreater);
        d_->txtNumTrasm->setFocus();
        d_->txtNumTrasm->selectAll();
        return;
    }
    const qint64 primo = qint64(ValoreNumerico(d_->txtCodPart->text()));
    if (primo < 1) {
        d_->lblMessage->setText(msgNumberCodesMustGreater);
        d_->txtCodPart->setFocus();
        d_->txtCodPart->selectAll();
        return;
    }
    // Tests the final pair once more before anything is written.
    if (OltreIlLimite()) {
        MostraLimite();
        d_->txtCodPart->setFocus();
        d_->txtCodPart->selectAll();
        return;
    }
    // One bar step per requested code.
    d_->Bar->setRange(0, numero);
    d_->Bar->setValue(0);
    EsitoPrecodificati esito;
    QString errore;
    const bool ok = AggiungiPrecodificati(
        d_->ctx, d_->protocollo, primo, numero, esito,
        [this](int fatti, int) {
            d_->Bar->setValue(fatti);
            // The run occupies this thread, so normal paint events wait; repaint draws at once,
            // every 100 codes to keep the cost low.
            if (fatti % 100 == 0)
                d_->Bar->repaint();
        },
        &errore);
    // A failed run is reported like a cancel, after its error has been shown.
    if (!ok) {
        Messaggio(errore, QMessageBox::NoIcon, QMessageBox::Ok, this);
        Esito(2, {});
        ChiudiFinestra();
        return;
    }
    // Skipped codes do not make the run fail: the result is still 1, with an empty first code when
    // nothing was added.
    if (esito.saltati)
        Messaggio(msgNotAllRequestedCodes, QMessageBox::Warning, QMessageBox::Ok, this);
    Esito(1, esito.primoAggiunto);
    ChiudiFinestra();
}

void frmAddCod::cmdAnnulla_Click()
{
    Esito(2, {});
    ChiudiFinestra();
}

// Closing the window after OK or Cancel reaches closeEvent, which reports a cancel; the flag drops
// that second result. It is set before the signal so that a slot closing the window cannot cause
// another one.
void frmAddCod::Esito(int16_t modal, const QString &primo)
{
    if (d_->esito)
        return;
    d_->esito = true;
    emit Chiudi(modal, primo);
}

void frmAddCod::closeEvent(QCloseEvent *e)
{
    // Counts as a cancel when no button has reported yet.
    Esito(2, {});
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
