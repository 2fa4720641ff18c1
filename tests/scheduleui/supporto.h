#pragma once
// The main window with the clock set, and the two schedule editors reached
// through their menu entries.
#include "schedule/programma.h"
#include "schedule/ui/frmferie.h"
#include "schedule/ui/frmsettimana.h"
#include "support/programma/principale.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ztr::test {

// Set before the main window's load evaluates the schedule, restored after.
struct OrologioFisso {
    explicit OrologioFisso(const QDateTime &ora);
    ~OrologioFisso();
};

struct Programma : OrologioFisso, Principale {
    // dispositivo: the device of COM1 (none: a port that does not exist).
    explicit Programma(const QDateTime &ora, const QString &dispositivo = {});

    // Chooses the editor's menu entry; the open editor, or null.
    frmSettimana *Settimana();
    frmFerie *Ferie();
    QStringList Messaggi() { return operatore.prendi(); }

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
