// The about box and the not-answering notice from the keyboard, and their
// buttons in every language.
#include "support/programma/principale.h"
#include "support/aspetto.h"

#include "app/ui/finestra.h"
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

class TastiAiuto : public ::testing::Test {
protected:
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }
    test::CartellaProgramma cartella{false};
    test::Principale p{{}, test::Principale::SoloFinestra};
    MDIForm1 &m = *p.w;
};

// Enter and Escape both mean OK in these two windows; the notice reports its
// closing either way.
TEST_F(TastiAiuto, InvioEdEscChiudono)
{
    for (const Qt::Key tasto : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(tasto);
        QPointer<frmInfo> info = new frmInfo();
        info->Apri();
        QTest::keyClick(info->cmdOk(), tasto);
        EXPECT_TRUE(info.isNull() || !info->isVisible());

        QPointer<frmMessage> avviso = new frmMessage();
        QSignalSpy chiudi(avviso.data(), &frmMessage::Chiudi);
        avviso->Apri();
        QTest::keyClick(avviso->findChild<QPushButton *>(QStringLiteral("cmdOk")), tasto);
        EXPECT_EQ(chiudi.count(), 1);
        EXPECT_TRUE(avviso.isNull() || !avviso->isVisible());
    }
}

TEST_F(TastiAiuto, PulsantiLargiInOgniLingua)
{
    for (int lingua = LinguaItaliano; lingua <= 4; ++lingua) {
        SCOPED_TRACE(lingua);
        CaricaMessaggi(lingua);
        auto *info = new frmInfo();
        info->Apri();
        auto *avviso = new frmMessage();
        avviso->Apri();
        for (FinestraFiglia *f : {static_cast<FinestraFiglia *>(info), static_cast<FinestraFiglia *>(avviso)}) {
            EXPECT_EQ(test::PulsantiStretti(f), QStringList()) << f->metaObject()->className();
            f->ChiudiFinestra();
        }
    }
}

} // namespace
