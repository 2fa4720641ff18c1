// The about box and the not-answering notice from the keyboard, and their
// buttons in every language.
#include "support/programma/principale.h"
#include "support/trascina.h"
#include "support/aspetto.h"

#include "ui/finestra.h"
#include "help/ui/frminfo.h"
#include "help/ui/frmmessage.h"
#include "lang/messaggi.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

// The program folder is declared first, so it exists before the main window and outlives it.
class TastiAiuto : public ::testing::Test {
protected:
    // The message texts are globals shared by the tests, so the language must go back to Italian
    // or the next test would start in the one left here.
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }
    test::CartellaProgramma cartella{false};
    test::Principale p{{}, test::Principale::SoloFinestra};
    MDIForm1 &m = *p.w;
};

// Enter, Escape and the close box all mean OK in these two windows; the
// notice reports its closing each way.
TEST_F(TastiAiuto, InvioEdEscChiudono)
{
    // 0: the close box.
    for (const int tasto : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape), 0}) {
        SCOPED_TRACE(tasto);
        // A key goes to the widget passed as fuoco, while 0 has no key to send and clicks the
        // close box of the MDI frame instead.
        auto premi = [tasto](FinestraFiglia *f, QWidget *fuoco) {
            if (tasto)
                QTest::keyClick(fuoco, Qt::Key(tasto));
            else
                test::CliccaChiusura(f->Sotto());
        };
        // Closing may delete the window, and QPointer then turns null instead of dangling, so both
        // outcomes pass the check below.
        QPointer<frmInfo> info = new frmInfo(m.Amb());
        info->Apri();
        premi(info, info->findChild<QPushButton *>(QStringLiteral("cmdOk")));
        EXPECT_TRUE(info.isNull() || !info->isVisible());

        QPointer<frmMessage> avviso = new frmMessage(m.Amb());
        QSignalSpy chiudi(avviso.data(), &frmMessage::Chiudi);
        avviso->Apri();
        premi(avviso, avviso->findChild<QPushButton *>(QStringLiteral("cmdOk")));
        // Exactly one: a closing reported twice fails as well as one not reported.
        EXPECT_EQ(chiudi.count(), 1);
        EXPECT_TRUE(avviso.isNull() || !avviso->isVisible());
    }
}

TEST_F(TastiAiuto, PulsantiLargiInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= 4; ++lingua) {
        SCOPED_TRACE(lingua);
        // Loaded before the two windows are built, so that they are measured with the texts of
        // this language.
        CaricaMessaggi(lingua);
        auto *info = new frmInfo(m.Amb());
        info->Apri();
        auto *avviso = new frmMessage(m.Amb());
        avviso->Apri();
        for (FinestraFiglia *f : {static_cast<FinestraFiglia *>(info), static_cast<FinestraFiglia *>(avviso)}) {
            EXPECT_EQ(test::PulsantiStretti(f), QStringList()) << f->metaObject()->className();
            f->ChiudiFinestra();
        }
    }
}

} // namespace
