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
    QStringList tutte = {"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1", "PRTC=3"};
    tutte << PorteInesistenti();
    for (const QString &r : righe) {
        const QString chiave = r.left(r.indexOf('=') + 1);
        tutte.removeIf([&](const QString &t) { return t.startsWith(chiave); });
        tutte << r;
    }
    dir.impostazioni(tutte);
    QString errore;
    EXPECT_TRUE(PreparaAvvio(&errore)) << errore.toStdString();
    RegistroTemp::AggiungiA(dir.percorso("Archivi/Anagrafico.orv"), dir.password(), utenti);
    w = std::make_unique<MDIForm1>();
    w->Carica();
    w->tmrShow_Timer();
    risposte.testi.clear();   // what start-up said about the port
}

ProgrammaConUtenti::~ProgrammaConUtenti()
{
    w.reset();
}

frmLstUtenti *ProgrammaConUtenti::ApriLista()
{
    w->mnuUtenti->trigger();
    frmLstUtenti *l = Aperta<frmLstUtenti>(*w);
    if (!l)
        return nullptr;
    if (!QTest::qWaitFor([&] { return l->dbgrdDati->model() != nullptr; }, 10000))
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
    t.swap(risposte.testi);
    return t;
}

} // namespace ztr::test
