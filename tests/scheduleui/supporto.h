#pragma once
// The main window over no interface (or a simulated one), the clock set, and
// an operator whose answer to the message boxes the test chooses.
#include "app/ui/mdiform1.h"
#include "schedule/ui/frmferie.h"
#include "schedule/ui/frmsettimana.h"
#include "support/cartella_temp.h"
#include "support/messaggi.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ztr::test {

bool AttendiFinche(const std::function<bool()> &condizione, int ms = 10000);

struct Programma {
    // dispositivo: the device of COM1 (none: a port that does not exist).
    explicit Programma(const QDateTime &ora, const QString &dispositivo = {});
    ~Programma();
    CartellaTemp dir;
    RispostaMessaggi risposte;
    std::unique_ptr<MDIForm1> w;

    // Opens an editor through its menu entry; null when none is open.
    frmSettimana *Settimana();
    frmFerie *Ferie();
    QStringList Messaggi();   // texts of the boxes since the last call

    template <class T> T *Controllo(QWidget *f, const char *nome) const
    {
        return f ? f->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
    }
    void Scrivi(QWidget *f, const char *nome, const QString &testo) const
    {
        Controllo<QLineEdit>(f, nome)->setText(testo);
    }
    void Premi(QWidget *f, const char *nome) const { Controllo<QPushButton>(f, nome)->click(); }
};

} // namespace ztr::test
