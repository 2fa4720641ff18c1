// The application context and a window built with a temporary one, with no
// main window.
#include <gtest/gtest.h>

#include "archive/file.h"
#include "events/ui/frmnumevod.h"
#include "lang/messaggi.h"
#include "support/messaggi.h"
#include "support/programma/ambiente_prova.h"
#include "ui/ambiente.h"
#include "ui/finestra.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

namespace ztr {
namespace {

// There is no PRTC line, so the first test can see that a value reported by the interface does not
// reach the file.
const QStringList Righe = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=1"), QStringLiteral("NUMEVOD=25"),
                           QStringLiteral("CHECK=60"), QStringLiteral("PRN=-1")};

// Takes one context through a save that works, two that fail and a value kept in memory. After
// each step it compares the memory and the file, and the count of Cambiato signals goes to 1,
// stays there, then reaches 2.
TEST(Ambiente, ImpostaSalvaPoiDiceOppureNonCambiaNulla)
{
    test::AmbienteProva a(Righe, false);
    EXPECT_EQ(a.NumEventiOdierni(), 25);
    EXPECT_EQ(a.PortaCom(), 1);
    EXPECT_EQ(a.IndiceStampante(), -1);
    QSignalSpy cambiato(&a, &Ambiente::Cambiato);

    QString errore;
    ASSERT_TRUE(a.Imposta(Ambiente::NUMEVOD, 40, &errore)) << errore.toStdString();
    EXPECT_EQ(a.NumEventiOdierni(), 40);
    EXPECT_EQ(a.Impostazione(Ambiente::NUMEVOD), QStringLiteral("40"));
    EXPECT_EQ(a.Impostazione(Ambiente::CHECK), QStringLiteral("60"));   // the other lines stay
    ASSERT_EQ(cambiato.count(), 1);
    EXPECT_EQ(cambiato.at(0).at(0).toString(), Ambiente::NUMEVOD);

    // The file cannot be replaced: false with the reason, nothing changed, nothing told.
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    EXPECT_FALSE(a.Imposta(Ambiente::NUMEVOD, 50, &errore));
    EXPECT_FALSE(a.ImpostaStampante(0, QStringLiteral("Ufficio"), &errore));
    // Removes the hook, so that later writes can replace their files again.
    test::ImpostaPrimaDelRinomina({});
    // Both failed calls share errore, so this shows that at least one of them gave a reason.
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_EQ(a.NumEventiOdierni(), 40);
    EXPECT_EQ(a.IndiceStampante(), -1);
    EXPECT_TRUE(a.StampanteCorrente().isEmpty());
    EXPECT_EQ(a.Impostazione(Ambiente::NUMEVOD), QStringLiteral("40"));
    EXPECT_EQ(cambiato.count(), 1);

    // A value the interface reported is kept in memory only.
    a.Aggiorna(Ambiente::PRTC, 3);
    EXPECT_EQ(a.Protocollo(), 3);
    EXPECT_TRUE(a.Impostazione(Ambiente::PRTC).isEmpty());
    EXPECT_EQ(cambiato.count(), 2);
}

// The listener copies msgClose at the moment of the signal, which shows whether the new texts were
// already loaded when it was told.
TEST(Ambiente, LaLinguaNuovaECaricataQuandoSiDice)
{
    test::AmbienteProva a(Righe, false);
    CaricaMessaggi(LinguaItaliano);
    QString detto;
    QObject::connect(&a, &Ambiente::Cambiato, &a, [&](const QString &chiave) {
        if (chiave == Ambiente::LINGUA)
            detto = msgClose;
    });
    ASSERT_TRUE(a.Imposta(Ambiente::LINGUA, LinguaInglese));
    const QString inglese = msgClose;
    // Puts the Italian texts back, for the last comparison and for the tests that follow.
    CaricaMessaggi(LinguaItaliano);
    EXPECT_EQ(a.Lingua(), LinguaInglese);
    EXPECT_EQ(detto, inglese);
    // Without this, the check above would also pass if the text were the same in both languages.
    EXPECT_NE(detto, msgClose);
}

TEST(Ambiente, FinestraSenzaPrincipaleImpostaIlSuoContesto)
{
    test::AmbienteProva a(Righe, false);
    // Answers the message box that the failed save raises further on.
    test::RispostaMessaggi operatore;
    // The test does not delete f: the window goes by deferred deletion once it closes, so f is not
    // used after the save that succeeds.
    auto *f = new frmNumEvOd(a);
    f->Apri();
    // Placed in the kit's own work area.
    ASSERT_TRUE(f->Sotto());
    EXPECT_EQ(f->Sotto()->mdiArea(), AreaFinestre());
    EXPECT_FALSE(FinestraPrincipale());
    auto *numero = f->findChild<QLineEdit *>(QStringLiteral("txtNumEv"));
    ASSERT_TRUE(numero);
    EXPECT_EQ(numero->text(), QStringLiteral("25"));

    // A failed save keeps the window open with the reason.
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    numero->setText(QStringLiteral("40"));
    f->cmdOk_Click();
    test::ImpostaPrimaDelRinomina({});
    ASSERT_EQ(operatore.testi.size(), 1);
    EXPECT_TRUE(operatore.testi[0].startsWith(msgSettingsNotSaved));
    EXPECT_EQ(a.NumEventiOdierni(), 25);
    EXPECT_FALSE(f->isHidden());

    // The field still holds 40, so this click repeats the same save, now with the hook gone.
    f->cmdOk_Click();
    EXPECT_EQ(a.NumEventiOdierni(), 40);
    EXPECT_EQ(a.Impostazione(Ambiente::NUMEVOD), QStringLiteral("40"));
    // Carries out the pending deletions at once; until then the closed window could still be
    // listed in the area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(AreaFinestre()->subWindowList().isEmpty());
}

} // namespace
} // namespace ztr
