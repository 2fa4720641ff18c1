#pragma once
// The main window over a program folder whose registry holds given users,
// with an operator answering message boxes, and the user list opened from
// the Data menu.
#include "app/ui/mdiform1.h"
#include "registry/ui/frmlstutenti.h"
#include "registry/ui/grigliautenti.h"
#include "registry/ui/frminscodice.h"
#include "support/programma/principale.h"
#include "support/registro/supporto_registro.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <ostream>
#include <memory>

#include <gtest/gtest.h>

namespace ztr::test {

struct ProgrammaConUtenti {
    // righe: settings lines added to the defaults (a COM1 line for the simulator).
    explicit ProgrammaConUtenti(const QVector<Utente> &utenti, const QStringList &righe = {});
    ~ProgrammaConUtenti();
    Principale p{{}, Principale::Cartella};
    CartellaProgramma &dir = *p.dir;
    RispostaMessaggi &risposte = p.operatore;
    std::unique_ptr<MDIForm1> &w = p.w;
    // Opens the list from the menu and waits for its grid to be filled.
    frmLstUtenti *ApriLista();
    // Every user of the registry in code order, as "code/type".
    QStringList Registro() const;
    QStringList Messaggi();
};

// A window's controls (the list's, the code entry's), found by their names.
template <class T> T *Controllo(QWidget *finestra, const char *nome)
{
    T *c = finestra->findChild<T *>(QLatin1String(nome));
    EXPECT_TRUE(c) << nome;
    return c;
}
inline GrigliaUtenti *Griglia(frmLstUtenti *l)
{
    return Controllo<GrigliaUtenti>(l, "dbgrdDati");
}

} // namespace ztr::test

// Readable texts in the failure output.
inline void PrintTo(const QString &t, std::ostream *os)
{
    *os << '"' << t.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}
