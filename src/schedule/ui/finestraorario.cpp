#include "schedule/ui/finestraorario.h"

#include "lang/messaggi.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QMdiArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ztr {

FinestraOrario::FinestraOrario(Ambiente &ambiente, std::unique_ptr<EditorOrario> editor, const Testi &t)
    : FinestraFiglia(ambiente)
    , editor_(std::move(editor))
    , testi_(t)
{
    setObjectName(QString::fromLatin1(t.nome));
    setWindowTitle(t.titolo);
    auto *v = new QVBoxLayout(this);

    griglia_ = new QTableWidget(this);
    griglia_->setObjectName(QString::fromLatin1(t.griglia));
    griglia_->setAccessibleName(t.titolo);
    griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
    griglia_->verticalHeader()->hide();
    griglia_->setMinimumSize(Px(t.larghezza), Px(3000));
    v->addWidget(griglia_);

    auto *g = new QGridLayout();
    auto box = [this, &t](const char *nomeLbl, const QString &testo, const char *nomeTxt,
                          QLabel *&lbl, QLineEdit *&txt) {
        lbl = new QLabel(testo, this);
        lbl->setObjectName(QString::fromLatin1(nomeLbl));
        txt = new QLineEdit(this);
        txt->setObjectName(QString::fromLatin1(nomeTxt));
        txt->setMaxLength(t.lunghezza);
        lbl->setBuddy(txt);
    };
    box(t.lbl1, t.etichetta1, t.txt1, lbl1_, txt1_);
    box(t.lbl2, t.etichetta2, t.txt2, lbl2_, txt2_);
    g->addWidget(lbl1_, 0, 0);
    g->addWidget(txt1_, 0, 1);
    g->addWidget(lbl2_, 0, 2);
    g->addWidget(txt2_, 0, 3);
    g->setColumnStretch(4, 1);
    v->addLayout(g);

    auto *h = new QHBoxLayout();
    auto pulsante = [this, h](const char *nome, const QString &testo, void (FinestraOrario::*f)()) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, f);
        h->addWidget(b);
        return b;
    };
    cmdAggiungi_ = pulsante("cmdAggiungi", msgAdd, &FinestraOrario::cmdAggiungi_Click);
    cmdModifica_ = pulsante("cmdModifica", msgModify, &FinestraOrario::cmdModifica_Click);
    cmdElimina_ = pulsante("cmdElimina", msgDelete, &FinestraOrario::cmdElimina_Click);
    h->addStretch(1);
    cmdOk_ = pulsante("cmdOk", msgOk, &FinestraOrario::cmdOk_Click);
    cmdAnnulla_ = pulsante("cmdAnnulla", msgCancel, &FinestraOrario::cmdAnnulla_Click);
    v->addLayout(h);
    EscPremeAnnulla(this, cmdAnnulla_);
}

FinestraOrario::~FinestraOrario() = default;

void FinestraOrario::Apri()
{
    if (!editor_->Apri()) {
        Messaggio(editor_->UltimoErrore(), QMessageBox::Critical);
        finito_ = true;
        emit Chiudi();
        deleteLater();
        return;
    }
    Aggiorna(0);
    cmdModifica_->setEnabled(editor_->NumeroRecord() > 0);
    // Centred across the work area, a quarter of the way down.
    QMdiSubWindow *sub = Mostra(0, 0);
    const QWidget *area = AreaFinestre();
    sub->move(std::max(0, (area->width() - sub->width()) / 2),
              std::max(0, (area->height() - sub->height()) / 4));
    txt1_->setFocus();
}

void FinestraOrario::Aggiorna(int riga)
{
    const int colonna = std::max(0, griglia_->currentColumn());
    const QSignalBlocker blocco(griglia_);
    Riempi();
    if (riga >= 0 && riga < griglia_->rowCount())
        griglia_->setCurrentCell(riga, colonna);
}

void FinestraOrario::Avverti(QLineEdit *box, const QString &testo)
{
    box->setFocus();
    box->selectAll();
    Messaggio(testo, QMessageBox::Warning);
    box->setFocus();
}

void FinestraOrario::Esegui(bool nuovo)
{
    const QString primo = txt1_->text();
    QString secondo = txt2_->text();
    if (primo.isEmpty() || (secondo.isEmpty() && !testi_.bastaIlPrimo))
        return;
    const int riga = griglia_->currentRow();
    if (!nuovo && riga < 0)
        return;
    const Esito esito = Scrivi(nuovo, riga, primo, secondo);
    if (secondo != txt2_->text())
        txt2_->setText(secondo);   // an empty last day takes the first
    switch (esito) {
    case Esito::Fatto:
        Aggiorna(editor_->Posizione());
        cmdModifica_->setEnabled(true);
        break;
    case Esito::InizioNonValido: Avverti(txt1_, testi_.formato); break;
    case Esito::FineNonValida: Avverti(txt2_, testi_.formato); break;
    case Esito::FinePrimaInizio: Avverti(txt2_, testi_.ordine); break;
    case Esito::GiaPresente: Messaggio(testi_.presente, QMessageBox::Warning); break;
    case Esito::Errore:
        Messaggio(editor_->UltimoErrore(), QMessageBox::Critical);
        Aggiorna(riga);
        break;
    }
}

void FinestraOrario::cmdAggiungi_Click()
{
    Esegui(true);
}

void FinestraOrario::cmdModifica_Click()
{
    Esegui(false);
}

void FinestraOrario::cmdElimina_Click()
{
    const int riga = griglia_->currentRow();
    if (editor_->NumeroRecord() == 0 || riga < 0)
        return;
    if (Messaggio(testi_.elimina, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!editor_->Elimina(riga)) {
        Messaggio(editor_->UltimoErrore(), QMessageBox::Critical);
    } else {
        // The deleted row's values are gone from the boxes too.
        txt1_->clear();
        txt2_->clear();
    }
    Aggiorna(std::min(riga, editor_->NumeroRecord() - 1));
    if (editor_->NumeroRecord() == 0)
        cmdModifica_->setEnabled(false);
}

void FinestraOrario::cmdOk_Click()
{
    // The copy replaces the archive even when nothing changed. When that
    // fails the archive is as it was and the window stays open on the copy.
    if (!editor_->Conferma()) {
        Messaggio(editor_->UltimoErrore(), QMessageBox::Critical);
        return;
    }
    finito_ = true;
    ChiudiFinestra();
}

void FinestraOrario::cmdAnnulla_Click()
{
    if (editor_->Modificato()
        && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!editor_->Scarta())
        Messaggio(editor_->UltimoErrore(), QMessageBox::Critical);
    finito_ = true;
    ChiudiFinestra();
}

void FinestraOrario::closeEvent(QCloseEvent *e)
{
    if (!finito_) {
        if (chiusuraDaCodice_) {
            // The program ends: nothing is saved and the copy stays until the next opening.
            editor_->Chiudi();
        } else {
            if (editor_->Modificato()
                && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                e->ignore();
                return;
            }
            editor_->Scarta();
        }
        finito_ = true;
    }
    if (!chiusa_) {
        chiusa_ = true;
        emit Chiudi();
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
