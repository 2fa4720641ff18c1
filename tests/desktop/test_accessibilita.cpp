// Every window of the program, opened as the operator opens it: each input
// control has an accessible name (from its label, or its own) for a screen
// reader, in every language, and the Tab key goes through the window as it
// reads. Every menu's entries have access letters of their own.
#include "events/ui/frmeventi.h"
#include "events/ui/frmeventiodierni.h"
#include "events/ui/frmnumevod.h"
#include "events/ui/frmprnlastev.h"
#include "app/globali.h"
#include "app/ui/vassoio.h"
#include "ui/frmricercapr.h"
#include "help/ui/frminfo.h"
#include "help/ui/frmistruzioni.h"
#include "lang/messaggi.h"
#include "lang/ui/frmlingua.h"
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "link/ui/frmutility.h"
#include "print/ui/frmimpstampa.h"
#include "registry/ui/frmaddcod.h"
#include "registry/ui/frminscodice.h"
#include "registry/ui/frmlstutenti.h"
#include "registry/ui/frmrepdoppioni.h"
#include "schedule/ui/frmferie.h"
#include "schedule/ui/frmsettimana.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"
#include "support/programma/principale.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

using namespace ztr;
using namespace ztr::test;

namespace {

bool Ingresso(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w)
        || qobject_cast<QAbstractButton *>(w);
}

// The input controls of a window that a screen reader would read as nothing.
QStringList SenzaNome(QWidget *finestra)
{
    QStringList r;
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (!Ingresso(w) || qobject_cast<QHeaderView *>(w) || !w->isVisibleTo(finestra))
            continue;
        // The parts of a composite control (a combo's line, a spin box's
        // editor, a view's cell editor) are named by the control.
        QWidget *g = w->parentWidget();
        if (qobject_cast<QComboBox *>(g) || qobject_cast<QAbstractSpinBox *>(g) || qobject_cast<QAbstractItemView *>(g)
            || (g && qobject_cast<QAbstractItemView *>(g->parentWidget())))
            continue;
        // Named by a label (its buddy: what a screen reader reads as the
        // control's label), by its own name, or, for a button, by its text.
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        auto *b = qobject_cast<QAbstractButton *>(w);
        const bool etichetta = i && !i->relations(QAccessible::Label).isEmpty();
        if (!etichetta && w->accessibleName().trimmed().isEmpty() && !(b && !b->text().trimmed().isEmpty()))
            r << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    return r;
}

// The controls the Tab key reaches, in its order, as "name(y,x)" steps that
// go back up the window: a chain in reading order has one, where it wraps.
QStringList Risalite(QWidget *finestra)
{
    QList<QWidget *> catena;
    QWidget *w = finestra;
    for (int n = 0; n < 1000; ++n) {
        w = w->nextInFocusChain();
        if (w == finestra || catena.contains(w))
            break;
        QWidget *g = w->parentWidget();
        if (finestra->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(finestra)
            && w->isEnabled() && !qobject_cast<QAbstractSpinBox *>(g) && !qobject_cast<QComboBox *>(g))
            catena << w;
    }
    QStringList r;
    for (qsizetype i = 0; i < catena.size(); ++i) {
        QWidget *a = catena[i], *b = catena[(i + 1) % catena.size()];
        const QRect ra(a->mapTo(finestra, QPoint()), a->size()), rb(b->mapTo(finestra, QPoint()), b->size());
        // b wholly above a, and not in a column to its right.
        if (rb.bottom() < ra.top() && rb.left() <= ra.right())
            r << b->objectName() + QStringLiteral(" after ") + a->objectName();
    }
    return r;
}

struct Voce {
    const char *nome;
    std::function<QWidget *(MDIForm1 &)> apri;
};

template <class W> QWidget *Visibile(MDIForm1 &m)
{
    return Aperta<W>(m);
}

// The window a menu entry opens.
template <class W> QWidget *DaMenu(MDIForm1 &m, const char *voce)
{
    Azione(m, voce)->trigger();
    return Visibile<W>(m);
}

const Voce Finestre[] = {
    {"frmEventi", [](MDIForm1 &m) { return DaMenu<frmEventi>(m, "mnuEventi"); }},
    {"frmEventiOdierni", [](MDIForm1 &m) { return DaMenu<frmEventiOdierni>(m, "mnuEventiOdierni"); }},
    {"frmPrnLastEv", [](MDIForm1 &m) { return DaMenu<frmPrnLastEv>(m, "mnuPrnLastEv"); }},
    {"frmNumEvOd", [](MDIForm1 &m) { return DaMenu<frmNumEvOd>(m, "mnuNumEvOdVis"); }},
    {"frmIstruzioni", [](MDIForm1 &m) {
         QDir().mkpath(Percorso(QStringLiteral("Istruzioni")));
         QFile::copy(QStringLiteral(ZTR_MANUALI_DIR "/guida2.pdf"), Percorso(QStringLiteral("Istruzioni/guida2.pdf")));
         Azione(m, "mnuIstrSwZTR")->trigger();
         return Visibile<frmIstruzioni>(m);
     }},
    {"frmInfo", [](MDIForm1 &m) { return DaMenu<frmInfo>(m, "mnuAbout"); }},
    {"frmLingua", [](MDIForm1 &m) { return DaMenu<frmLingua>(m, "mnuLingua"); }},
    {"frmConfInt", [](MDIForm1 &m) { return DaMenu<frmConfInt>(m, "mnuLetConfInt"); }},
    {"frmImpCom", [](MDIForm1 &m) { return DaMenu<frmImpCom>(m, "mnuImpCom"); }},
    {"frmTempochk", [](MDIForm1 &m) { return DaMenu<frmTempochk>(m, "mnuImpContZtr"); }},
    {"frmUtility", [](MDIForm1 &m) { return DaMenu<frmUtility>(m, "mnuUtility"); }},
    {"frmImpStampa", [](MDIForm1 &m) { return DaMenu<frmImpStampa>(m, "mnuImpPrn"); }},
    {"frmSettimana", [](MDIForm1 &m) { return DaMenu<frmSettimana>(m, "mnuFascieOr"); }},
    {"frmFerie", [](MDIForm1 &m) { return DaMenu<frmFerie>(m, "mnuProgFerie"); }},
    {"frmInsPass", [](MDIForm1 &m) { return DaMenu<frmInsPass>(m, "mnuAttPass"); }},
    {"frmLstUtenti", [](MDIForm1 &m) { return DaMenu<frmLstUtenti>(m, "mnuUtenti"); }},
    {"frmInsCodice", [](MDIForm1 &m) {
         Azione(m, "mnuUtenti")->trigger();
         Aperta<frmLstUtenti>(m)->cmdNuovo_Click();
         return Visibile<frmInsCodice>(m);
     }},
    {"frmAddCod", [](MDIForm1 &m) {
         Azione(m, "mnuUtenti")->trigger();
         Aperta<frmLstUtenti>(m)->cmdPrecod_Click();
         return Visibile<frmAddCod>(m);
     }},
    {"frmRepDoppioni", [](MDIForm1 &m) {
         (new frmRepDoppioni(m.Amb()))->Apri(nullptr);
         return Visibile<frmRepDoppioni>(m);
     }},
    {"frmRicercapr", [](MDIForm1 &m) {
         (new frmRicercapr())->Apri(nullptr);
         return Visibile<frmRicercapr>(m);
     }},
    {"frmPassProg", [](MDIForm1 &m) {
         auto *f = new frmPassProg(m.Password());
         f->Apri();
         return Visibile<frmPassProg>(m);
     }},
};

} // namespace

TEST(Accessibilita, OgniControlloHaUnNomeInOgniLingua)
{
    for (int lingua = 1; lingua <= 4; ++lingua)
        for (const Voce &v : Finestre) {
            Principale p({QStringLiteral("LINGUA=%1").arg(lingua)});
            ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
            p.operatore.prendi();
            QWidget *f = v.apri(*p.w);
            ASSERT_TRUE(f) << v.nome << " did not open";
            EXPECT_EQ(SenzaNome(f).join(QStringLiteral(", ")).toStdString(), "") << v.nome << " in language " << lingua;
            EXPECT_LE(Risalite(f).size(), 1) << v.nome << ": " << Risalite(f).join(QStringLiteral(", ")).toStdString();
            p.operatore.prendi();
        }
}

namespace {

// The access letter of a menu text ("&&" is a plain "&"); null when none.
QChar Lettera(const QString &t)
{
    for (qsizetype i = t.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < t.size(); i = t.indexOf(QLatin1Char('&'), i + 2))
        if (t.at(i + 1) != QLatin1Char('&'))
            return t.at(i + 1).toUpper();
    return {};
}

QString Nome(const QAction *a)
{
    return a->menu() ? a->menu()->objectName() : a->objectName();
}

// "a b" for two entries of one menu that share their access letter, and
// "menu a" for an entry a without one.
QStringList Doppie(const QString &menu, const QList<QAction *> &voci)
{
    QStringList r;
    for (qsizetype i = 0; i < voci.size(); ++i) {
        if (voci[i]->isSeparator())
            continue;
        const QChar l = Lettera(voci[i]->text());
        if (l.isNull())
            r << menu + QLatin1Char(' ') + Nome(voci[i]);
        for (qsizetype j = i + 1; j < voci.size(); ++j)
            if (!voci[j]->isSeparator() && Lettera(voci[j]->text()) == l)
                r << Nome(voci[i]) + QLatin1Char(' ') + Nome(voci[j]);
    }
    return r;
}

} // namespace

// The menu bar, each of its menus and the tray's menu, in every language.
// The Italian and English texts that keep a shared letter are the given ones.
TEST(Accessibilita, OgniMenuHaLettereDistinteInOgniLingua)
{
    const QStringList ammesse[] = {
        {"mnuImpCom mnuImpContZtr", "mnuLetConfInt mnuLingua", "mnuUtility mnuAttPassUty", "mnuIstrZTR mnuIstr720"},
        {"mnuUtility mnuAttPassUty", "mnuIstrZTR mnuIstr720"},
        {},
        {},
    };
    for (int lingua = 1; lingua <= 4; ++lingua) {
        Principale p({QStringLiteral("LINGUA=%1").arg(lingua)});
        ASSERT_TRUE(p.errore.isEmpty()) << p.errore.toStdString();
        ASSERT_TRUE(p.w->findChild<QAction *>("mnuInoltro"));
        const QList<QAction *> titoli = p.w->menuBar()->actions();
        QStringList doppie = Doppie("mnuBar", titoli);
        for (QAction *t : titoli)
            doppie += Doppie(Nome(t), t->menu()->actions());
        doppie += Doppie("mnuVassoio", p.w->Tray().Menu()->actions());
        EXPECT_EQ(doppie, ammesse[lingua - 1]) << "language " << lingua << ": " << doppie.join(", ").toStdString();
        // A password entry keeps its letter when it turns to disabling.
        for (const auto &[abilita, disabilita] :
             {std::pair{&msgEnableMainPassword, &msgDisableMainPassword},
              {&msgEnableUserPassword, &msgDisableUserPassword},
              {&msgEnableUtilityDiagnosticsPassword, &msgDisableUtilityDiagnosticsPassword}})
            EXPECT_EQ(Lettera(TestoMessaggio(abilita, lingua)), Lettera(TestoMessaggio(disabilita, lingua)))
                << TestoMessaggio(disabilita, lingua).toStdString();
    }
}
