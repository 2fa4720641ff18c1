// The three passwords as verifiers in the registry archive.
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "security/passwords.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

// Works directly on the functions that store, read and verify, with mem standing for the texts the
// running program holds. The helpers change mem only after the archive call has succeeded, which
// lets the failure tests check that nothing moved.
class PasswordTest : public ::testing::Test {
protected:
    PasswordTest()
    {
        // Three copies of the same archive, so a test can tell that a password goes into the first
        // and leaves the other two alone.
        for (const char *nome : {"Anagrafico.orv", "Anagrafica.evn", "Anatmp.$$$"})
            QFile::copy(cartella.percorso("Archivi/Anagraficoorg.orv"),
                        cartella.percorso(QStringLiteral("Archivi/") + nome));
    }
    // Also called by Rileggi, to make sure that what is read afterwards does not come from memory.
    void SetUp() override { mem = Verificatori{}; }
    // The verifiers as the program keeps them: what was last stored or read.
    bool Imposta(int16_t tipo, const QString &digitata, QString *errore = nullptr)
    {
        QString v;
        if (!ImpostaPassword(ctx, tipo, digitata, &v, errore))
            return false;
        mem[tipo] = v;
        return true;
    }
    bool Rimuovi(int16_t tipo, QString *errore = nullptr)
    {
        // Removing is writing an empty verifier; the row itself stays in the table.
        if (!ScriviVerificatore(ctx, tipo, QString(), errore))
            return false;
        mem[tipo].clear();
        return true;
    }
    bool Leggi() { return LeggiVerificatori(ctx, &mem); }
    bool Impostata(int16_t tipo) { return !mem[tipo].isEmpty(); }
    // The stored field, read straight from the archive.
    QString Campo(int16_t tipo, const char *file = "Anagrafico.orv") const
    {
        // Opens the archive on its own connection, past the functions under test. The checks are
        // EXPECT because ASSERT can't be used in a function that returns a value.
        Archivio db;
        EXPECT_TRUE(db.Apri(cartella.percorso(QStringLiteral("Archivi/") + file), cartella.password()));
        Recordset rs;
        EXPECT_TRUE(rs.Apri(db, sql::TabellaPassword, Recordset::Snapshot));
        rs.VaiAlPrimo();
        return rs.Campo(CampoPassword(tipo));
    }
    // Start-up reading into fresh texts.
    void Rileggi()
    {
        SetUp();
        ASSERT_TRUE(Leggi());
    }
    test::CartellaTemp cartella;
    // Built from the folder's path and password, so cartella has to be declared first.
    Contesto ctx{cartella.percorso(), cartella.password()};
    Verificatori mem;
};

TEST_F(PasswordTest, OgniTipoSiImpostaVerificaERimuoveNelRegistro)
{
    struct Caso {
        const char *digitata;
        bool accettata;
    };
    // All are tried against "  Abc 12 ". Blanks at the ends don't count, but the inner blank and
    // the case do: "Abc12" and "abc 12" are refused.
    const Caso casi[] = {
        {"Abc 12", true},       {"  Abc 12   ", true}, {"abc 12", false},
        {"ABC 12", false},      {"Abc12", false},      {"", false},
        {"Abc 123", false},
    };
    for (int16_t tipo = PassPrincipale; tipo <= PassDiagnostica; ++tipo) {
        SCOPED_TRACE(tipo);
        QString errore;
        ASSERT_TRUE(Imposta(tipo, "  Abc 12 ", &errore)) << errore.toStdString();
        Rileggi();
        // Setting one type must leave the other two unset, which also shows that each has its own
        // field.
        for (int16_t altro = PassPrincipale; altro <= PassDiagnostica; ++altro)
            EXPECT_EQ(Impostata(altro), altro == tipo);
        for (const Caso &c : casi)
            EXPECT_EQ(VerificaPassword(c.digitata, mem[tipo]), c.accettata)
                << '"' << c.digitata << '"';

        ASSERT_TRUE(Rimuovi(tipo, &errore)) << errore.toStdString();
        EXPECT_TRUE(mem[tipo].isEmpty());
        EXPECT_EQ(Campo(tipo), "");
        Rileggi();
        EXPECT_FALSE(Impostata(tipo));
    }
}

// Only the first ten characters count: "0123456789X" matches "0123456789", while the nine of
// "012345678" do not.
TEST_F(PasswordTest, DieciCaratteriLUndicesimoNonConta)
{
    ASSERT_TRUE(Imposta(PassUtenti, "0123456789"));
    Rileggi();
    EXPECT_TRUE(VerificaPassword("0123456789", mem.utenti));
    EXPECT_TRUE(VerificaPassword("0123456789X", mem.utenti));   // beyond the box's limit
    EXPECT_FALSE(VerificaPassword("012345678", mem.utenti));
    // Accented letters and the euro sign must survive storing and comparing: with 'e' in place of
    // the euro sign the text is refused.
    ASSERT_TRUE(Imposta(PassUtenti, QString::fromUtf8("città€ ÄÖ")));
    EXPECT_TRUE(VerificaPassword(QString::fromUtf8(" città€ ÄÖ"), mem.utenti));
    EXPECT_FALSE(VerificaPassword(QString::fromUtf8("cittàe ÄÖ"), mem.utenti));
}

// Storing the same password twice must give two different texts, since Argon2 verifiers carry a
// random salt. Both must still accept the password.
TEST_F(PasswordTest, IlVerificatoreNonContieneLaPasswordEdECasuale)
{
    const QString pw = "Segreto9";
    ASSERT_TRUE(Imposta(PassPrincipale, pw));
    const QString primo = Campo(PassPrincipale);
    ASSERT_TRUE(Imposta(PassPrincipale, pw));
    const QString secondo = Campo(PassPrincipale);

    EXPECT_NE(primo, secondo);
    for (const QString &v : {primo, secondo}) {
        EXPECT_TRUE(v.startsWith("$argon2id$")) << v.toStdString();
        EXPECT_FALSE(v.contains(pw, Qt::CaseInsensitive));
        // The verifier format writes its binary parts as Base64 without padding, so the password
        // is searched for in that form too.
        EXPECT_FALSE(v.contains(pw.toUtf8().toBase64(QByteArray::OmitTrailingEquals)));
        EXPECT_TRUE(VerificaPassword(pw, v));
    }
    // Only the registry archive itself is written.
    EXPECT_EQ(Campo(PassPrincipale, "Anagrafica.evn"), "");
    EXPECT_EQ(Campo(PassPrincipale, "Anatmp.$$$"), "");
}

// Blanks alone are trimmed to nothing, so setting them over "Xy" clears the earlier password
// instead of storing one.
TEST_F(PasswordTest, UnaPasswordDiSoliSpaziNonEImpostata)
{
    ASSERT_TRUE(Imposta(PassDiagnostica, "Xy"));
    ASSERT_TRUE(Imposta(PassDiagnostica, "     "));
    EXPECT_EQ(Campo(PassDiagnostica), "");
    EXPECT_FALSE(Impostata(PassDiagnostica));
    // An unset password accepts only an empty text.
    EXPECT_TRUE(VerificaPassword("   ", mem.diagnostica));
    EXPECT_FALSE(VerificaPassword("Xy", mem.diagnostica));
}

// Once the archive is gone, setting, removing and reading all fail, and the verifier of "Prima"
// must stay in memory after each of them.
TEST_F(PasswordTest, SenzaRegistroNullaCambia)
{
    ASSERT_TRUE(Imposta(PassUtenti, "Prima"));
    const QString prima = mem.utenti;
    ASSERT_TRUE(QFile::remove(cartella.percorso("Archivi/Anagrafico.orv")));

    QString errore;
    EXPECT_FALSE(Imposta(PassUtenti, "Dopo", &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(Rimuovi(PassUtenti, &errore));
    EXPECT_EQ(mem.utenti, prima);
    EXPECT_FALSE(Leggi());
    EXPECT_EQ(mem.utenti, prima);
}

TEST_F(PasswordTest, TabellaVuotaNonSiLegge)
{
    {
        // The inner block closes this connection before the functions under test open the archive
        // themselves.
        Archivio db;
        ASSERT_TRUE(db.Apri(cartella.percorso("Archivi/Anagrafico.orv"), cartella.password()));
        ASSERT_TRUE(db.Esegui("DELETE FROM Password"));
    }
    // A marker that no reading could produce: if it is still there afterwards, the failed call did
    // not touch the texts.
    mem.principale = "x";
    EXPECT_FALSE(Leggi());
    EXPECT_EQ(mem.principale, "x");
    // With no row in the table there is nowhere to put the verifier, so storing reports failure
    // too.
    EXPECT_FALSE(Imposta(PassPrincipale, "Abc"));
    EXPECT_EQ(mem.principale, "x");
}

} // namespace
