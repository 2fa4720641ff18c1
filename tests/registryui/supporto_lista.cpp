/*
 * Builds a running program whose registry already holds given users, and offers the steps the list
 * tests share. The constructor writes the users before it calls Carica, ApriLista then opens the
 * list from the menu, Registro rereads the file on disk and Messaggi hands over the message texts
 * gathered so far.
 */
#include "supporto_lista.h"
#include "app/avvio.h"
#include "app/globali.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace ztr::test {

ProgrammaConUtenti::ProgrammaConUtenti(const QVector<Utente> &utenti, const QStringList &righe)
{
    p.operatore.risposta = QMessageBox::Ok;
    EXPECT_TRUE(p.Prepara(QStringList{"PRTC=3"} + righe)) << p.errore.toStdString();
    RegistroTemp::AggiungiA(dir.percorso("Archivi/Anagrafico.orv"), dir.password(), utenti);
    p.Carica();
    w->tmrShow_Timer();
    risposte.testi.clear();   // what start-up said about the port
}

ProgrammaConUtenti::~ProgrammaConUtenti() = default;

frmLstUtenti *ProgrammaConUtenti::ApriLista()
{
    Azione(*w, "mnuUtenti")->trigger();
    frmLstUtenti *l = Aperta<frmLstUtenti>(*w);
    if (!l)
        return nullptr;
    if (!QTest::qWaitFor([&] { return test::Griglia(l)->model() != nullptr; }, 10000))
        return nullptr;
    return l;
}

QStringList ProgrammaConUtenti::Registro() const
{
    QStringList r;
    RegistroTemp::Leggi(dir.percorso("Archivi/Anagrafico.orv"), dir.password(), [&](const RigaUtente &u) {
        r << u.Codice + "/" + u.Tipo;
    });
    return r;
}

QStringList ProgrammaConUtenti::Messaggi()
{
    QStringList t;
    // Swapping empties the shared list, so a later call returns just the texts that came since.
    t.swap(risposte.testi);
    return t;
}

} // namespace ztr::test
