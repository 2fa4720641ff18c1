/*
 * Runs the window shared by the two schedule editors: the buttons act on the working copy held by
 * an EditorOrario, and the grid is rewritten from that copy. Add and modify both go through
 * Esegui, which calls the derived window's Scrivi and turns its Esito into a refresh or a message;
 * Aggiorna calls the derived Riempi. Apri has to follow construction, because it makes the copy
 * and fills the grid. The copy is settled once, by OK, cancel or the closing itself, and finito
 * carries that fact to closeEvent.
 */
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

// The widgets are children of the window, which deletes them; only the editor is owned here.
struct FinestraOrario::Dati {
    std::unique_ptr<EditorOrario> editor;
    Testi testi;
    QTableWidget *griglia = nullptr;
    QLabel *lbl1 = nullptr, *lbl2 = nullptr;
    QLineEdit *txt1 = nullptr, *txt2 = nullptr;
    QPushButton *cmdAggiungi = nullptr, *cmdModifica = nullptr, *cmdElimina = nullptr, *cmdOk = nullptr,
                *cmdAnnulla = nullptr;
    bool finito = false;   // the copy is already put in place or discarded
    bool chiusa = false;   // Chiudi raised
};

// The grid gets no columns or rows here: Riempi is pure virtual until the derived constructor
// runs, and that constructor sets the columns. The first filling is left to Apri.
FinestraOrario::FinestraOrario(Ambiente &ambiente, std::unique_ptr<EditorOrario> editor, const Testi &t)
    : FinestraFiglia(ambiente)
    , d_(new Dati{std::move(editor), t})
{
    setObjectName(QString::fromLatin1(t.nome));
    setWindowTitle(t.titolo);
    auto *v = new QVBoxLayout(this);

    d_->griglia = new QTableWidget(this);
    d_->griglia->setObjectName(QString::fromLatin1(t.griglia));
    d_->griglia->setAccessibleName(t.titolo);
    d_->griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d_->griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    d_->griglia->verticalHeader()->hide();
    d_->griglia->setMinimumSize(Px(t.larghezza), Px(3000));
    v->addWidget(d_->griglia);

    auto *g = new QGridLayout();
    // The label and box come back through the reference parameters, so each call fills two
    // pointers of Dati. Both boxes share the one length limit of the editor.
    auto box = [this, &t](const char *nomeLbl, const QString &testo, const char *nomeTxt,
                          QLabel *&lbl, QLineEdit *&txt) {
        lbl = new QLabel(testo, this);
        lbl->setObjectName(QString::fromLatin1(nomeLbl));
        txt = new QLineEdit(this);
        txt->setObjectName(QString::fromLatin1(nomeTxt));
        txt->setMaxLength(t.lunghezza);
        lbl->setBuddy(txt);
    };
    box(t.lbl1, t.etichetta1, t.txt1, d_->lbl1, d_->txt1);
    box(t.lbl2, t.etichetta2, t.txt2, d_->lbl2, d_->txt2);
    g->addWidget(d_->lbl1, 0, 0);
    g->addWidget(d_->txt1, 0, 1);
    g->addWidget(d_->lbl2, 0, 2);
    g->addWidget(d_->txt2, 0, 3);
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
    d_->cmdAggiungi = pulsante("cmdAggiungi", msgAdd, &FinestraOrario::cmdAggiungi_Click);
    d_->cmdModifica = pulsante("cmdModifica", msgModify, &FinestraOrario::cmdModifica_Click);
    d_->cmdElimina = pulsante("cmdElimina", msgDelete, &FinestraOrario::cmdElimina_Click);
    h->addStretch(1);
    d_->cmdOk = pulsante("cmdOk", msgOk, &FinestraOrario::cmdOk_Click);
    d_->cmdAnnulla = pulsante("cmdAnnulla", msgCancel, &FinestraOrario::cmdAnnulla_Click);
    v->addLayout(h);
    EscPremeAnnulla(this, d_->cmdAnnulla);
}

FinestraOrario::~FinestraOrario() = default;

bool FinestraOrario::Modificato() const
{
    return d_->editor->Modificato();
}

QTableWidget *FinestraOrario::Griglia() const
{
    return d_->griglia;
}

QLineEdit *FinestraOrario::Txt1() const
{
    return d_->txt1;
}

QLineEdit *FinestraOrario::Txt2() const
{
    return d_->txt2;
}

EditorOrario &FinestraOrario::Editor() const
{
    return *d_->editor;
}

void FinestraOrario::Apri()
{
    // Without a copy there is nothing to confirm or discard, so finito is set before Chiudi is
    // raised. deleteLater leaves the object alive until this call has returned to the event loop.
    if (!d_->editor->Apri()) {
        Messaggio(d_->editor->UltimoErrore(), QMessageBox::Critical);
        d_->finito = true;
        emit Chiudi();
        deleteLater();
        return;
    }
    Aggiorna(0);
    d_->cmdModifica->setEnabled(d_->editor->NumeroRecord() > 0);
    // Centred across the work area, a quarter of the way down.
    QMdiSubWindow *sub = Mostra(0, 0);
    const QWidget *area = AreaFinestre();
    // The size is known only after Mostra, hence the move afterwards. A window larger than the
    // area is held at 0: with an area 800 wide and a window of 1000, the -100 becomes 0 and the
    // left edge stays visible.
    sub->move(std::max(0, (area->width() - sub->width()) / 2),
              std::max(0, (area->height() - sub->height()) / 4));
    d_->txt1->setFocus();
}

void FinestraOrario::Aggiorna(int riga)
{
    // The current column is kept, so a refresh does not move the cursor sideways; with no current
    // cell it is -1 and becomes 0.
    const int colonna = std::max(0, d_->griglia->currentColumn());
    // Rewriting the grid and setting the current cell would raise currentCellChanged, and the
    // derived windows answer that by overwriting the text boxes. The block lasts until the method
    // returns.
    const QSignalBlocker blocco(d_->griglia);
    Riempi();
    // A riga of -1, as after deleting the only record, selects nothing.
    if (riga >= 0 && riga < d_->griglia->rowCount())
        d_->griglia->setCurrentCell(riga, colonna);
}

void FinestraOrario::Avverti(QLineEdit *box, const QString &testo)
{
    box->setFocus();
    box->selectAll();
    Messaggio(testo, QMessageBox::Warning);
    box->setFocus();
}

// Common path of add (nuovo) and modify: takes the boxes' texts, lets the derived window write
// them to the copy and shows the outcome.
void FinestraOrario::Esegui(bool nuovo)
{
    const QString primo = d_->txt1->text();
    QString secondo = d_->txt2->text();
    // Missing input ends the call without a message. A holiday with only its first day goes on,
    // while a band with only its start time stops here.
    if (primo.isEmpty() || (secondo.isEmpty() && !d_->testi.bastaIlPrimo))
        return;
    // The current row is -1 when there is none: modify then has no target, but add does not need
    // one.
    const int riga = d_->griglia->currentRow();
    if (!nuovo && riga < 0)
        return;
    const Esito esito = Scrivi(nuovo, riga, primo, secondo);
    if (secondo != d_->txt2->text())
        d_->txt2->setText(secondo);   // an empty last day takes the first
    switch (esito) {
    case Esito::Fatto:
        // The row to select comes from the editor, because riga is still the row that was current
        // before the write.
        Aggiorna(d_->editor->Posizione());
        // After a successful write there is at least one record, so MODIFY is usable again if a
        // deletion had emptied the list.
        d_->cmdModifica->setEnabled(true);
        break;
    case Esito::InizioNonValido: Avverti(d_->txt1, d_->testi.formato); break;
    case Esito::FineNonValida: Avverti(d_->txt2, d_->testi.formato); break;
    case Esito::FinePrimaInizio: Avverti(d_->txt2, d_->testi.ordine); break;
    case Esito::GiaPresente: Messaggio(d_->testi.presente, QMessageBox::Warning); break;
    case Esito::Errore:
        Messaggio(d_->editor->UltimoErrore(), QMessageBox::Critical);
        // The grid is read again from the copy, so it shows what is stored and not what was
        // attempted.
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
    const int riga = d_->griglia->currentRow();
    if (d_->editor->NumeroRecord() == 0 || riga < 0)
        return;
    if (Messaggio(d_->testi.elimina, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!d_->editor->Elimina(riga)) {
        Messaggio(d_->editor->UltimoErrore(), QMessageBox::Critical);
    } else {
        // The deleted row's values are gone from the boxes too.
        d_->txt1->clear();
        d_->txt2->clear();
    }
    // The same index now holds the following record. Deleting row 4 of 5 leaves 4 records and
    // selects min(4, 3) = 3; deleting the only record gives -1 and no row. Since Aggiorna blocks
    // the grid's signals, the boxes just cleared stay empty.
    Aggiorna(std::min(riga, d_->editor->NumeroRecord() - 1));
    if (d_->editor->NumeroRecord() == 0)
        d_->cmdModifica->setEnabled(false);
}

void FinestraOrario::cmdOk_Click()
{
    // The copy replaces the archive even when nothing changed. When that
    // fails the archive is as it was and the window stays open on the copy.
    if (!d_->editor->Conferma()) {
        Messaggio(d_->editor->UltimoErrore(), QMessageBox::Critical);
        return;
    }
    // Set before closing, otherwise closeEvent would take the confirmed copy for an open one and
    // discard it.
    d_->finito = true;
    ChiudiFinestra();
}

void FinestraOrario::cmdAnnulla_Click()
{
    // The question comes only when there are changes to lose; any answer but Yes leaves the window
    // and the copy as they are.
    if (d_->editor->Modificato()
        && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // A failed discard is reported but does not keep the window open.
    if (!d_->editor->Scarta())
        Messaggio(d_->editor->UltimoErrore(), QMessageBox::Critical);
    d_->finito = true;
    ChiudiFinestra();
}

void FinestraOrario::closeEvent(QCloseEvent *e)
{
    // Skipped after OK or CANCEL, which have settled the copy already; this branch serves the
    // other ways of closing.
    if (!d_->finito) {
        if (ChiusuraDaCodice()) {
            // The program ends: nothing is saved and the copy stays until the next opening.
            d_->editor->Chiudi();
        } else {
            if (d_->editor->Modificato()
                && Messaggio(msgAttentionAllChangesCancelled, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                // The window stays open with finito still false, so the next attempt to close asks
                // again.
                e->ignore();
                return;
            }
            d_->editor->Scarta();
        }
        d_->finito = true;
    }
    // Chiudi is raised once, even if a second close event reaches the same window.
    if (!d_->chiusa) {
        d_->chiusa = true;
        emit Chiudi();
    }
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr
