/*
 * Checks the viewer of the PDF manuals, both built by hand and opened from the menu entries of a
 * main window. A test first copies the guides it needs into the program folder, then opens the
 * viewer, which either loads its guide or reports it missing and goes away. Closed windows are
 * deleted later, so the checks on what is left come after Cancellazioni.
 */
#include "support/programma/ambiente_prova.h"
#include "support/programma/principale.h"

#include "app/globali.h"
#include "ui/finestra.h"
#include "help/ui/frmistruzioni.h"
#include "lang/messaggi.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace ztr;
using test::Azione;

namespace {

class Istruzioni : public ::testing::Test {
protected:
    void SetUp() override { CaricaMessaggi(LinguaItaliano); }
    // Guide 3 becomes Istruzioni/guida3.pdf in the program folder. QFile::copy does not overwrite,
    // so a second call with the same number in one test fails. A failed ASSERT leaves this method,
    // not the test that called it.
    void Manuale(int n)
    {
        QDir().mkpath(cartella.percorso(QStringLiteral("Istruzioni")));
        const QString nome = QStringLiteral("/guida%1.pdf").arg(n);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZTR_MANUALI_DIR) + nome,
                                cartella.percorso(QStringLiteral("Istruzioni")) + nome));
    }
    // With no event loop running, processEvents alone leaves deferred deletes waiting; they are
    // sent first, then whatever events the deletions leave behind are handled.
    static void Cancellazioni()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    test::CartellaProgramma cartella{false};
    test::Principale p{{}, test::Principale::SoloFinestra};
};

TEST_F(Istruzioni, ComponentePdfDisponibile)
{
    EXPECT_TRUE(VisualizzatorePdfDisponibile());
}

TEST_F(Istruzioni, ManualeMancanteMessaggioEChiusura)
{
    test::RispostaMessaggi &risposta = p.operatore;   // fresh: nothing shown yet
    // The QPointer turns null when the viewer is deleted, which shows that a failed Apri needs no
    // delete from the caller.
    QPointer<frmIstruzioni> w = new frmIstruzioni(p.w->Amb(), 2);
    QSignalSpy chiudi(w.data(), &frmIstruzioni::Chiudi);
    EXPECT_FALSE(w->Apri());
    ASSERT_EQ(chiudi.count(), 1);
    EXPECT_EQ(chiudi.at(0).at(0).value<int16_t>(), 2);
    EXPECT_EQ(risposta.testi, QStringList{msgFileNotFound});
    EXPECT_EQ(risposta.icone.value(0), QMessageBox::Critical);
    Cancellazioni();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(p.w->Area()->subWindowList().isEmpty());
}

TEST_F(Istruzioni, ManualePresenteCaricatoAlCentoPerCento)
{
    Manuale(3);
    auto *w = new frmIstruzioni(p.w->Amb(), 3);
    QSignalSpy chiudi(w, &frmIstruzioni::Chiudi);
    ASSERT_TRUE(w->Apri());
    EXPECT_EQ(w->Documento()->status(), QPdfDocument::Status::Ready);
    EXPECT_GT(w->Documento()->pageCount(), 1);
    EXPECT_EQ(w->ReadPdf()->document(), w->Documento());
    // The zoom factor counts in Custom mode, while the fit modes work out their own scale, so both
    // values are needed to prove 100 per cent.
    EXPECT_EQ(w->ReadPdf()->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_DOUBLE_EQ(w->ReadPdf()->zoomFactor(), 1.0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Istruzioni Hardware ZTR 720"));
    EXPECT_EQ(w->ReadPdf()->pos(), QPoint(Px(10), Px(10)));

    // Top left of the work area; main width - 500, status bar top (in the
    // work area) - 100 twips.
    const QRect g = w->Sotto()->geometry();
    // The status bar's position is relative to the main window and the viewer's to the work area,
    // so it is converted first.
    const int barra = p.w->Area()->mapFrom(p.w.get(), p.w->statusBar()->geometry().topLeft()).y();
    EXPECT_EQ(g.topLeft(), QPoint(0, 0));
    EXPECT_EQ(g.width(), Px(Twips(p.w->width()) - 500));
    EXPECT_EQ(g.height(), Px(Twips(barra) - 100));

    w->Sotto()->close();
    ASSERT_EQ(chiudi.count(), 1);
    EXPECT_EQ(chiudi.at(0).at(0).value<int16_t>(), 3);
}

TEST_F(Istruzioni, DimensioniDelVisualizzatore)
{
    Manuale(1);
    // With no number given the default must be 1, the one guide copied here.
    auto *w = new frmIstruzioni(p.w->Amb());
    ASSERT_TRUE(w->Apri());
    w->Sotto()->resize(700, 500);
    QApplication::processEvents();
    // Within the frame, whatever the title bar of the platform takes.
    EXPECT_EQ(w->ReadPdf()->width(), std::min(Px(Twips(w->Esterno().width()) - 150), w->width() - 2 * Px(10)));
    // At 96 dpi an outer height of 500 px is 7500 twips; less 400 that is 7100, about 473 px.
    // Where the title bar leaves less room than that inside, the second term is the smaller and
    // wins.
    EXPECT_EQ(w->ReadPdf()->height(), std::min(Px(Twips(w->Esterno().height()) - 400), w->height() - 2 * Px(10)));
    EXPECT_TRUE(w->rect().contains(w->ReadPdf()->geometry()));

    // A window no larger than the margins leaves that dimension as it was
    // (10 px = 150 twips, 26 px = 390 twips at 96 dpi).
    const auto meno = [](int px, int twips) { return Px(Twips(px) - twips); };
    test::AmbienteProva ambiente({}, false);
    frmIstruzioni libera(ambiente);
    libera.resize(400, 300);
    libera.Ridimensiona();
    const QSize grande(meno(400, 150), meno(300, 400));
    EXPECT_EQ(libera.ReadPdf()->size(), grande);
    // 10 px less 150 twips leaves nothing, so the width stays at the 390 px of the call before,
    // while the height becomes 3000 - 400 = 2600 twips.
    libera.resize(Px(150), 200);
    libera.Ridimensiona();
    EXPECT_EQ(libera.ReadPdf()->size(), QSize(grande.width(), meno(200, 400)));
    libera.resize(300, Px(390));
    libera.Ridimensiona();
    EXPECT_EQ(libera.ReadPdf()->size(), QSize(meno(300, 150), meno(200, 400)));
    // One pixel above the limits is enough: 15 and 5 twips are left, so both dimensions are set
    // again.
    libera.resize(Px(165), Px(405));
    libera.Ridimensiona();
    EXPECT_EQ(libera.ReadPdf()->size(), QSize(meno(Px(165), 150), meno(Px(405), 400)));
}

// The menu entries: one viewer per manual, the three side by side, a missing
// manual leaves nothing open and its entry usable again.
TEST_F(Istruzioni, VociDelMenu)
{
    // Guide 2 is left out, so that one menu entry has nothing to open.
    Manuale(1);
    Manuale(3);
    test::RispostaMessaggi &risposta = p.operatore;   // fresh: nothing shown yet

    Azione(*p.w, "mnuIstrSwZTR")->trigger();
    Cancellazioni();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::IstrSW));
    EXPECT_TRUE(p.w->Area()->subWindowList().isEmpty());
    EXPECT_EQ(risposta.testi, QStringList{msgFileNotFound});

    Azione(*p.w, "mnuIstr720")->trigger();
    Azione(*p.w, "mnuIstr720")->trigger();
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::Istr720));
    EXPECT_EQ(p.w->Area()->subWindowList().size(), 1);
    Azione(*p.w, "mnuIstrZTR")->trigger();
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::Istr710));
    EXPECT_EQ(p.w->Area()->subWindowList().size(), 2);
    EXPECT_EQ(risposta.testi.size(), 1);

    p.w->Figlia(MDIForm1::Figlie::Istr720)->Sotto()->close();
    Cancellazioni();
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::Istr720));
    EXPECT_TRUE(p.w->Aperta(MDIForm1::Figlie::Istr710));
    EXPECT_EQ(p.w->Area()->subWindowList().size(), 1);
}

} // namespace
