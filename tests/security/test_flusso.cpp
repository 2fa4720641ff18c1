// The password flow without windows: what each request and each outcome
// leads to, and what is stored.
#include "security/flusso.h"
#include "support/cartella_temp.h"
#include "support/custode_password.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>

using namespace ztr;

namespace {

using test::CustodeProva;

// Turns each signal of the flow into a short text in log, so a test can compare what happened, and
// in which order, with a plain list. The flow works on a real archive in a temporary folder.
class FlussoProva : public ::testing::Test {
protected:
    FlussoProva()
    {
        // Each test gets its own registry archive, copied from the original one in its folder, so
        // passwords set by one test don't reach the next.
        QFile::copy(cartella.percorso("Archivi/Anagraficoorg.orv"),
                    cartella.percorso("Archivi/Anagrafico.orv"));
        // Flags are logged as 0 or 1: "Menu1" is the signal with true, and "Chiedi2:0" is type 2
        // with false.
        auto b = [](bool v) { return QString::number(int(v)); };
        QObject::connect(&flusso, &FlussoPassword::MenuPrincipali, [this, b](bool v) { log << "Menu" + b(v); });
        QObject::connect(&flusso, &FlussoPassword::Anagrafica, [this, b](bool v) { log << "Anagrafica" + b(v); });
        QObject::connect(&flusso, &FlussoPassword::Diagnostica, [this, b](bool v) { log << "Diagnostica" + b(v); });
        QObject::connect(&flusso, &FlussoPassword::Voce, [this, b](int16_t t, bool r) {
            log << QStringLiteral("Voce%1:").arg(t) + b(r);
        });
        QObject::connect(&flusso, &FlussoPassword::ApriPorta, [this] { log << "Porta"; });
        QObject::connect(&flusso, &FlussoPassword::Termina, [this] { log << "Termina"; });
        QObject::connect(&flusso, &FlussoPassword::MostraListaUtenti, [this] { log << "Lista"; });
        QObject::connect(&flusso, &FlussoPassword::MostraDiagnostica, [this] { log << "Utility"; });
        QObject::connect(&flusso, &FlussoPassword::ChiediPassword, [this, b](int16_t t, bool r) {
            log << QStringLiteral("Chiedi%1:").arg(t) + b(r);
        });
        QObject::connect(&flusso, &FlussoPassword::ChiediNuovaPassword, [this](int16_t t) {
            log << QStringLiteral("Nuova%1").arg(t);
        });
    }
    // What the flow asked for since the last call.
    QStringList Preso() { return std::exchange(log, {}); }
    // Sets a password as a starting condition. The log is cleared because setting one emits a Voce
    // signal that the test is not about.
    void Imposta(int16_t tipo, const QString &password)
    {
        ASSERT_EQ(flusso.ImpostaNuova(tipo, password, password), FlussoPassword::Nuova::Impostata);
        log.clear();
    }

    // The order of these members matters: the keeper is built from the folder's context and the
    // flow from the keeper.
    test::CartellaTemp cartella;
    CustodeProva custode{cartella.contesto()};
    FlussoPassword flusso{custode};
    QStringList log;
};

// A cancelled main password ends the program, while cancelling either of the others only gives its
// menu back. A cancelled removal and the unknown types 0 and 4 lead to nothing, yet Esito still
// returns true.
TEST_F(FlussoProva, OgniEsitoPortaAlSuoSeguito)
{
    struct Caso {
        int16_t tipo, modo;
        QStringList seguito;
    } casi[] = {
        {PassPrincipale, FlussoPassword::Accesso, {"Menu1", "Porta"}},
        {PassPrincipale, FlussoPassword::AccessoAnnullato, {"Termina"}},
        {PassUtenti, FlussoPassword::Accesso, {"Anagrafica1", "Lista"}},
        {PassUtenti, FlussoPassword::AccessoAnnullato, {"Anagrafica1"}},
        {PassDiagnostica, FlussoPassword::Accesso, {"Diagnostica1", "Utility"}},
        {PassDiagnostica, FlussoPassword::AccessoAnnullato, {"Diagnostica1"}},
        {PassUtenti, FlussoPassword::RimozioneAnnullata, {}},
        {0, FlussoPassword::Accesso, {}},
        {4, FlussoPassword::Rimozione, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.tipo << "/" << c.modo);
        EXPECT_TRUE(flusso.Esito(c.tipo, c.modo));
        EXPECT_EQ(Preso(), c.seguito);
    }
}

// With no password set, start-up goes straight to opening the port and both requests open their
// window. Once set, the same calls first switch the menu off and then ask; "Porta" and the windows
// have to wait for the outcome.
TEST_F(FlussoProva, SenzaPasswordSiEntraSubitoConLaPasswordLaSiChiede)
{
    flusso.Avvio();
    EXPECT_EQ(Preso(), QStringList({"Voce1:0", "Voce2:0", "Voce3:0", "Porta"}));
    flusso.RichiestaListaUtenti();
    flusso.RichiestaDiagnostica();
    EXPECT_EQ(Preso(), QStringList({"Lista", "Utility"}));

    for (int16_t t : {PassPrincipale, PassUtenti, PassDiagnostica})
        Imposta(t, QStringLiteral("Pw%1").arg(t));
    flusso.Avvio();
    // The 0 in "Chiedi1:0" marks a prompt for access; a prompt for removal is logged with 1.
    EXPECT_EQ(Preso(), QStringList({"Voce1:1", "Voce2:1", "Voce3:1", "Menu0", "Chiedi1:0"}));
    flusso.RichiestaListaUtenti();
    flusso.RichiestaDiagnostica();
    EXPECT_EQ(Preso(), QStringList({"Anagrafica0", "Chiedi2:0", "Diagnostica0", "Chiedi3:0"}));
    // The prompt expects the verifier in use.
    EXPECT_TRUE(VerificaPassword("Pw2", flusso.Verificatore(PassUtenti)));
    // "Pw1" belongs to the main password, so each prompt must get the verifier of its own type.
    EXPECT_FALSE(VerificaPassword("Pw1", flusso.Verificatore(PassUtenti)));
}

// Takes each type through a full round: choose the entry, set a password, choose it again, remove
// it. The same entry asks for a new password when none is set and for the present one when there
// is.
TEST_F(FlussoProva, LaVoceOffreDImpostareOTogliereEdEConservato)
{
    for (int16_t t : {PassPrincipale, PassUtenti, PassDiagnostica}) {
        SCOPED_TRACE(t);
        flusso.VoceScelta(t);
        EXPECT_EQ(Preso(), QStringList(QStringLiteral("Nuova%1").arg(t)));

        // A confirmation that differs stores nothing.
        EXPECT_EQ(flusso.ImpostaNuova(t, "Uno", "uno"), FlussoPassword::Nuova::Diverse);
        EXPECT_TRUE(Preso().isEmpty());
        EXPECT_FALSE(custode.Impostata(t));

        // Typed with blanks around it and verified below as "Uno", so the outer blanks are not
        // part of the password.
        EXPECT_EQ(flusso.ImpostaNuova(t, " Uno ", " Uno "), FlussoPassword::Nuova::Impostata);
        EXPECT_EQ(Preso(), QStringList(QStringLiteral("Voce%1:1").arg(t)));
        EXPECT_TRUE(flusso.OffreRimozione(t));
        flusso.VoceScelta(t);
        EXPECT_EQ(Preso(), QStringList(QStringLiteral("Chiedi%1:1").arg(t)));

        // What is stored is read back at the next start.
        CustodeProva riletto(cartella.contesto());
        ASSERT_TRUE(riletto.Leggi());
        EXPECT_TRUE(VerificaPassword("Uno", riletto.Verificatore(t)));

        EXPECT_TRUE(flusso.Esito(t, FlussoPassword::Rimozione));
        EXPECT_EQ(Preso(), QStringList(QStringLiteral("Voce%1:0").arg(t)));
        EXPECT_FALSE(custode.Impostata(t));
        // Read again because riletto still holds the verifier from before the removal.
        ASSERT_TRUE(riletto.Leggi());
        EXPECT_FALSE(riletto.Impostata(t));
    }
    // A password set empty is not set, yet its entry offers removal.
    EXPECT_EQ(flusso.ImpostaNuova(PassUtenti, "  ", "  "), FlussoPassword::Nuova::Impostata);
    EXPECT_FALSE(custode.Impostata(PassUtenti));
    EXPECT_TRUE(flusso.OffreRimozione(PassUtenti));
    // Setting the blank text left the entry offering removal. Refreshing works the offer out again
    // from what is set, which gives Voce2:0.
    flusso.AggiornaVoci();
    EXPECT_FALSE(flusso.OffreRimozione(PassUtenti));
    flusso.VoceScelta(0);
    flusso.VoceScelta(4);
    // Voce2:1 comes from setting the blank text and the other three from the refresh; types 0 and
    // 4 add nothing.
    EXPECT_EQ(Preso(), QStringList({"Voce2:1", "Voce1:0", "Voce2:0", "Voce3:0"}));
}

// With the registry archive deleted, removing, setting and reading must each fail with an error
// text and leave everything in memory as it was, without a signal.
TEST_F(FlussoProva, UnRegistroIllegibileLasciaTuttoComEra)
{
    Imposta(PassPrincipale, "Princ");
    const QString prima = custode.Verificatore(PassPrincipale);
    const int conservati = custode.conservati;
    ASSERT_TRUE(QFile::remove(cartella.percorso("Archivi/Anagrafico.orv")));

    QString errore;
    EXPECT_FALSE(flusso.Esito(PassPrincipale, FlussoPassword::Rimozione, &errore));
    EXPECT_FALSE(errore.isEmpty());
    // Cleared between the calls, so that each one has to supply its own error text.
    errore.clear();
    EXPECT_EQ(flusso.ImpostaNuova(PassUtenti, "Ute", "Ute", &errore), FlussoPassword::Nuova::Errore);
    EXPECT_FALSE(errore.isEmpty());
    errore.clear();
    EXPECT_FALSE(flusso.Leggi(&errore));
    EXPECT_FALSE(errore.isEmpty());

    EXPECT_TRUE(Preso().isEmpty());
    // The count must not move either: a failed write may not be taken for a stored password.
    EXPECT_EQ(custode.conservati, conservati);
    EXPECT_EQ(custode.Verificatore(PassPrincipale), prima);
    // The entries still match the passwords in memory: type 1 is set and offers removal, type 2
    // was not stored and does not.
    EXPECT_TRUE(flusso.OffreRimozione(PassPrincipale));
    EXPECT_FALSE(flusso.OffreRimozione(PassUtenti));
}

} // namespace
