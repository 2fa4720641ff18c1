/*
 * Checks the about window in two ways: built straight on a context without a main window, to read
 * its texts and picture in Italian and English, then opened from the menu of a main window, to
 * check its place, its fixed size and that a second request brings back the same window. The
 * loaded messages are shared by the whole process, so the fixture puts Italian back after each
 * test.
 */
#include "support/programma/ambiente_prova.h"
#include "support/programma/principale.h"
#include "support/trascina.h"

#include "app/globali.h"
#include "help/ui/frminfo.h"
#include "lang/messaggi.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ztr;
using test::Azione;

namespace {

class Info : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(cartella.percorso(QStringLiteral("Immagini")));
        QFile::copy(QStringLiteral(ZTR_IMMAGINI_DIR "/Ztr.bmp"),
                    cartella.percorso(QStringLiteral("Immagini/Ztr.bmp")));
    }
    // The first test ends with English loaded; left so, the tests that follow would start with
    // English texts.
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }
    test::CartellaProgramma cartella{false};
};

TEST_F(Info, TestiInItalianoEInglese)
{
    const struct {
        int16_t lingua;
        const char *versione;
    } casi[] = {{LinguaItaliano, "Interfaccia Multiprotocollo Versione 1.03"},
                {LinguaInglese, "Multiprotocol Interface Version 1.03"}};
    // A context of its own with the picture, and no main window.
    test::AmbienteProva ambiente({}, false);
    QDir().mkpath(ambiente.dir().percorso(QStringLiteral("Immagini")));
    QFile::copy(QStringLiteral(ZTR_IMMAGINI_DIR "/Ztr.bmp"), ambiente.dir().percorso(QStringLiteral("Immagini/Ztr.bmp")));
    for (const auto &c : casi) {
        // The language is loaded before the window is built, and msgInformation2 and msgOk below
        // are then read in that same language.
        CaricaMessaggi(c.lingua);
        auto *w = new frmInfo(ambiente);
        w->Apri();
        EXPECT_EQ(w->findChild<QLabel *>("lblVersione")->text(), QString::fromUtf8(c.versione));
        EXPECT_TRUE(w->findChild<QLabel *>("lblVersione")->font().bold());
        EXPECT_EQ(w->windowTitle(), msgInformation2);
        EXPECT_EQ(w->findChild<QPushButton *>("cmdOk")->text(), msgOk);
        EXPECT_TRUE(w->findChild<QPushButton *>("cmdOk")->isDefault());
        EXPECT_FALSE(w->findChild<QLabel *>("Image1")->pixmap().isNull());
        w->Sotto()->close();
    }
}

TEST_F(Info, PosizioneFissaEUnaSolaFinestra)
{
    test::Principale p{{}, test::Principale::SoloFinestra};
    Azione(*p.w, "mnuAbout")->trigger();
    auto *w = p.w->findChild<frmInfo *>();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow *sub = w->Sotto();
    // Centred across, with a quarter of the free height above: a main window of 1200 by 900 and a
    // frame of 400 by 300 give (400, 150).
    const QPoint dove((p.w->width() - sub->width()) / 2, (p.w->height() - sub->height()) / 4);
    EXPECT_EQ(sub->pos(), dove);

    // Not movable: a drag on the title bar leaves it where it is.
    test::TrascinaTitolo(sub, QPoint(-60, -40));
    EXPECT_EQ(sub->pos(), dove);
    const QSize dimensione = sub->size();
    sub->resize(dimensione + QSize(50, 50));   // fixed size
    EXPECT_EQ(sub->size(), dimensione);

    Azione(*p.w, "mnuAbout")->trigger();
    EXPECT_EQ(p.w->Area()->subWindowList().size(), 1);
    EXPECT_EQ(p.w->findChild<frmInfo *>(), w);

    w->findChild<QPushButton *>("cmdOk")->click();
    // A deferred delete waits for an event loop, and none is running here, so it is delivered by
    // hand before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.w->Area()->subWindowList().isEmpty());
}

} // namespace
