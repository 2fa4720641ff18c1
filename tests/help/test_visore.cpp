// The manual viewers as the operator meets them: where they open, how their
// close box answers, their page and zoom controls.
#include "support/programma/principale.h"
#include "support/trascina.h"

#include "ui/finestra.h"
#include "help/ui/frmistruzioni.h"
#include "help/ui/visorepdf.h"
#include "lang/messaggi.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ztr;
using test::Azione;

namespace {

// The members, main window included, are built before SetUp runs; the manuals are copied after
// that, yet before a test body can trigger the menu entries that open them.
class Visore : public ::testing::Test {
protected:
    void SetUp() override
    {
        CaricaMessaggi(LinguaItaliano);
        QDir().mkpath(cartella.percorso(QStringLiteral("Istruzioni")));
        for (int n = 1; n <= 3; ++n) {
            const QString nome = QStringLiteral("/guida%1.pdf").arg(n);
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZTR_MANUALI_DIR) + nome,
                                    cartella.percorso(QStringLiteral("Istruzioni")) + nome));
        }
    }
    // Qt holds back the deletions asked with deleteLater until control returns to the event loop,
    // and processEvents alone need not carry them out here, so they are sent by hand; the second
    // call then handles the events still waiting.
    static void Cancellazioni()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Gives the visible subwindows in the order they were created, which is the default order of
    // subWindowList, so the tests may take last() as the newest viewer. Pending deletions are
    // carried out first, so that a viewer just closed is not counted.
    QList<QMdiSubWindow *> Aperte() const
    {
        Cancellazioni();
        QList<QMdiSubWindow *> r;
        for (QMdiSubWindow *s : m.Area()->subWindowList())
            if (s->isVisible())
                r << s;
        return r;
    }
    test::CartellaProgramma cartella{false};
    test::Principale p{{}, test::Principale::SoloFinestra};
    MDIForm1 &m = *p.w;
};

// Each viewer lies inside the work area, its pages inside its frame, and
// viewers opened together step down so that every title bar shows.
TEST_F(Visore, SiApronoSfalsatiSopraLaBarraDiStato)
{
    Azione(m, "mnuIstrZTR")->trigger();
    Azione(m, "mnuIstr720")->trigger();
    Azione(m, "mnuIstrSwZTR")->trigger();
    const QList<QMdiSubWindow *> viste = Aperte();
    ASSERT_EQ(viste.size(), 3);
    // The status bar belongs to the main window and the viewers to the MDI area, so its top left
    // corner is brought into the area's coordinates before the two are compared.
    const QPoint barra = m.Area()->mapFrom(&m, m.statusBar()->geometry().topLeft());
    QList<QPoint> angoli;
    for (QMdiSubWindow *s : viste) {
        SCOPED_TRACE(s->windowTitle().toStdString());
        // With the bar at 700 and Px(100) equal to 100, the lowest row of a viewer may be 601 at
        // most.
        EXPECT_LE(s->geometry().bottom(), barra.y() - Px(100) + 1);
        EXPECT_TRUE(m.Area()->viewport()->rect().contains(s->geometry()));
        auto *f = qobject_cast<frmIstruzioni *>(s->widget());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->rect().contains(f->ReadPdf()->geometry()))
            << "pages " << f->ReadPdf()->geometry().bottom() << " below the frame " << f->rect().bottom();
        EXPECT_FALSE(angoli.contains(s->pos()));
        angoli << s->pos();
    }
    EXPECT_EQ(angoli.first(), QPoint(0, 0));
    EXPECT_GT(angoli[1].y(), angoli[0].y());
    EXPECT_GT(angoli[2].y(), angoli[1].y());

    // A viewer closed leaves its place free for the next one.
    viste[1]->close();
    // The pointers in viste may be dead from here on, so the new viewer is asked of the main
    // window and its place compared with the saved corner.
    Cancellazioni();
    Azione(m, "mnuIstr720")->trigger();
    EXPECT_EQ(m.Figlia(MDIForm1::Figlie::Istr720)->Sotto()->pos(), angoli[1]);
}

// After a viewer is closed with its close box, the next one closes with a
// single click too.
TEST_F(Visore, OgniChiusuraConUnClic)
{
    Azione(m, "mnuIstrZTR")->trigger();
    Azione(m, "mnuIstr720")->trigger();
    Azione(m, "mnuIstrSwZTR")->trigger();
    ASSERT_EQ(Aperte().size(), 3);
    // The three viewers go one by one from the newest, leaving 2, 1 and 0; a close box that needed
    // a second click would leave one too many.
    for (int resta = 2; resta >= 0; --resta) {
        SCOPED_TRACE(resta);
        test::CliccaChiusura(Aperte().last());
        EXPECT_EQ(Aperte().size(), resta);
    }
    using F = MDIForm1::Figlie;
    EXPECT_FALSE(m.Aperta(F::Istr710) || m.Aperta(F::Istr720) || m.Aperta(F::IstrSW));
}

TEST_F(Visore, PagineEZoom)
{
    Azione(m, "mnuIstrSwZTR")->trigger();
    ASSERT_TRUE(m.Figlia(MDIForm1::Figlie::IstrSW));
    auto *f = qobject_cast<frmIstruzioni *>(m.Figlia(MDIForm1::Figlie::IstrSW));
    ASSERT_NE(f, nullptr);
    auto *v = qobject_cast<VisorePdf *>(f->ReadPdf());
    ASSERT_NE(v, nullptr);
    const int pagine = v->document()->pageCount();
    // Three pages are the least that serve: page 2 must not be the last one, and page 3 is asked
    // for below.
    ASSERT_GT(pagine, 2);
    auto *pagina = v->findChild<QSpinBox *>(QStringLiteral("spnPagina"));
    auto *zoom = v->findChild<QSpinBox *>(QStringLiteral("spnZoom"));
    auto pulsante = [v](const char *nome) { return v->findChild<QToolButton *>(QString::fromLatin1(nome)); };
    ASSERT_TRUE(pagina && zoom);
    EXPECT_EQ(pagina->value(), 1);
    EXPECT_EQ(pagina->suffix(), QStringLiteral(" / %1").arg(pagine));
    EXPECT_FALSE(pulsante("cmdPaginaPrecedente")->isEnabled());
    EXPECT_EQ(zoom->value(), 100);

    pulsante("cmdPaginaSuccessiva")->click();
    EXPECT_EQ(v->Pagina(), 2);
    EXPECT_EQ(pagina->value(), 2);
    // The page number alone could change without the view moving; a scroll value above 0 shows
    // that it moved.
    EXPECT_GT(v->verticalScrollBar()->value(), 0);
    pagina->setValue(pagine);
    EXPECT_EQ(v->Pagina(), pagine);
    EXPECT_DOUBLE_EQ(v->zoomFactor(), 1.0) << "a change of page keeps the zoom";
    EXPECT_FALSE(pulsante("cmdPaginaSuccessiva")->isEnabled());
    v->VaiAPagina(pagine + 5);   // past the end: the last page
    EXPECT_EQ(v->Pagina(), pagine);
    pulsante("cmdPaginaPrecedente")->click();
    EXPECT_EQ(v->Pagina(), pagine - 1);

    // Zoom steps of 25, from any zoom to the next step, within 25 to 400.
    const struct {
        int da;
        const char *controllo;
        int atteso;
    } passi[] = {{100, "cmdZoomPiu", 125}, {100, "cmdZoomMeno", 75}, {110, "cmdZoomPiu", 125},
                 {110, "cmdZoomMeno", 100}, {25, "cmdZoomMeno", 25}, {400, "cmdZoomPiu", 400}};
    // A step goes to the next multiple of 25, it does not add 25: from 110 it gives 125 or 100,
    // not 135 or 85.
    for (const auto &c : passi) {
        SCOPED_TRACE(c.controllo);
        v->ImpostaZoom(c.da);
        // At 25 and 400 the button may be disabled or simply have no effect; either way the zoom
        // must stay.
        if (pulsante(c.controllo)->isEnabled())
            pulsante(c.controllo)->click();
        EXPECT_EQ(zoom->value(), c.atteso);
        EXPECT_DOUBLE_EQ(v->zoomFactor(), c.atteso / 100.0);
    }
    zoom->setValue(150);
    EXPECT_DOUBLE_EQ(v->zoomFactor(), 1.5);
    v->VaiAPagina(3);
    EXPECT_DOUBLE_EQ(v->zoomFactor(), 1.5);
    pulsante("cmdAdattaLarghezza")->click();
    EXPECT_EQ(v->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    pulsante("cmdZoomPiu")->click();
    // A step by hand leaves the fit to width, which would otherwise go on setting the zoom from
    // the width of the view.
    EXPECT_EQ(v->zoomMode(), QPdfView::ZoomMode::Custom);

    // The keyboard: Ctrl and + or - zoom, Ctrl and Page Up the page before.
    v->setFocus();
    v->ImpostaZoom(100);
    QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(zoom->value(), 125);
    QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(zoom->value(), 100);
    const int prima = v->Pagina();
    QTest::keyClick(v, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(v->Pagina(), prima - 1);
}

} // namespace
