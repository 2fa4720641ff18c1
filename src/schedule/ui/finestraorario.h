#pragma once
// What the band editor and the holiday editor windows share: a locked grid
// over the working copy, two text boxes, ADD, MODIFY, DELETE, OK and CANCEL,
// and the rules of closing (OK puts the copy in place, CANCEL and the close
// box discard it, the end of the program leaves it on disk).
#include "ui/finestra.h"
#include "schedule/editori.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace ztr {

class FinestraOrario : public FinestraFiglia {
    Q_OBJECT
public:
    ~FinestraOrario() override;
    // Opens the working copy and shows the window; when the copy cannot be
    // made the operator is told why and the window closes (Chiudi is raised).
    void Apri();
    bool Modificato() const;

    // Event handlers (public so that tests can drive them).
    void cmdAggiungi_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdOk_Click();
    void cmdAnnulla_Click();

signals:
    // Raised when the window unloads, for any reason.
    void Chiudi();

protected:
    // Names and texts of one editor.
    struct Testi {
        const char *nome, *griglia, *lbl1, *txt1, *lbl2, *txt2;
        QString titolo, etichetta1, etichetta2;
        int lunghezza;                       // of the two boxes
        QString formato, ordine, presente, elimina;
        bool bastaIlPrimo;                   // an empty second box is filled by the editor
        int larghezza;                       // of the grid, in twips
    };
    FinestraOrario(Ambiente &ambiente, std::unique_ptr<EditorOrario> editor, const Testi &testi);

    // The editor's add (nuovo) or change of row riga; may rewrite secondo.
    virtual Esito Scrivi(bool nuovo, int riga, const QString &primo, QString &secondo) = 0;
    // Rewrites the grid from the working copy.
    virtual void Riempi() = 0;
    // Rewrites the grid and makes riga (if any) the current row, without
    // touching the text boxes.
    void Aggiorna(int riga);

    void closeEvent(QCloseEvent *e) override;

    // The grid, the two text boxes and the editor of the working copy.
    QTableWidget *Griglia() const;
    QLineEdit *Txt1() const;
    QLineEdit *Txt2() const;
    EditorOrario &Editor() const;

private:
    void Esegui(bool nuovo);
    // The box is selected, the warning shown and the focus given back.
    void Avverti(QLineEdit *box, const QString &testo);
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr
