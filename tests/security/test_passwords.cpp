// The three passwords as verifiers in the registry archive.
#include "app/globali.h"
#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "security/passwords.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

class PasswordTest : public ::testing::Test {
protected:
    PasswordTest()
    {
        for (const char *nome : {"Anagrafico.orv", "Anagrafica.evn", "Anatmp.$$$"})
            QFile::copy(cartella.percorso("Archivi/Anagraficoorg.orv"),
                        cartella.percorso(QStringLiteral("Archivi/") + nome));
    }
    void SetUp() override
    {
        PasswordPrincipale.clear();
        PasswordUtenti.clear();
        PasswordDiagnostica.clear();
    }
    // The stored field, read straight from the archive.
    QString Campo(int16_t tipo, const char *file = "Anagrafico.orv") const
    {
        Archivio db;
        EXPECT_TRUE(db.Apri(cartella.percorso(QStringLiteral("Archivi/") + file), cartella.password()));
        Recordset rs;
        EXPECT_TRUE(rs.Apri(db, sql::TabellaPassword, Recordset::Snapshot));
        rs.VaiAlPrimo();
        return rs.Campo(CampoPassword(tipo));
    }
    // Start-up reading into fresh process-wide texts.
    void Rileggi()
    {
        SetUp();
        ASSERT_TRUE(LeggiPasswordArchivio());
    }
    test::CartellaTemp cartella;
};

TEST_F(PasswordTest, OgniTipoSiImpostaVerificaERimuoveNelRegistro)
{
    struct Caso {
        const char *digitata;
        bool accettata;
    };
    const Caso casi[] = {
        {"Abc 12", true},       {"  Abc 12   ", true}, {"abc 12", false},
        {"ABC 12", false},      {"Abc12", false},      {"", false},
        {"Abc 123", false},
    };
    for (int16_t tipo = PassPrincipale; tipo <= PassDiagnostica; ++tipo) {
        SCOPED_TRACE(tipo);
        QString errore;
        ASSERT_TRUE(ImpostaPassword(tipo, "  Abc 12 ", &errore)) << errore.toStdString();
        Rileggi();
        for (int16_t altro = PassPrincipale; altro <= PassDiagnostica; ++altro)
            EXPECT_EQ(PasswordImpostata(altro), altro == tipo);
        for (const Caso &c : casi)
            EXPECT_EQ(VerificaPassword(c.digitata, VerificatoreInMemoria(tipo)), c.accettata)
                << '"' << c.digitata << '"';

        ASSERT_TRUE(RimuoviPassword(tipo, &errore)) << errore.toStdString();
        EXPECT_TRUE(VerificatoreInMemoria(tipo).isEmpty());
        EXPECT_EQ(Campo(tipo), "");
        Rileggi();
        EXPECT_FALSE(PasswordImpostata(tipo));
    }
}

TEST_F(PasswordTest, DieciCaratteriLUndicesimoNonConta)
{
    ASSERT_TRUE(ImpostaPassword(PassUtenti, "0123456789"));
    Rileggi();
    EXPECT_TRUE(VerificaPassword("0123456789", PasswordUtenti));
    EXPECT_TRUE(VerificaPassword("0123456789X", PasswordUtenti));   // beyond the box's limit
    EXPECT_FALSE(VerificaPassword("012345678", PasswordUtenti));
    ASSERT_TRUE(ImpostaPassword(PassUtenti, QString::fromUtf8("città€ ÄÖ")));
    EXPECT_TRUE(VerificaPassword(QString::fromUtf8(" città€ ÄÖ"), PasswordUtenti));
    EXPECT_FALSE(VerificaPassword(QString::fromUtf8("cittàe ÄÖ"), PasswordUtenti));
}

TEST_F(PasswordTest, IlVerificatoreNonContieneLaPasswordEdECasuale)
{
    const QString pw = "Segreto9";
    ASSERT_TRUE(ImpostaPassword(PassPrincipale, pw));
    const QString primo = Campo(PassPrincipale);
    ASSERT_TRUE(ImpostaPassword(PassPrincipale, pw));
    const QString secondo = Campo(PassPrincipale);

    EXPECT_NE(primo, secondo);
    for (const QString &v : {primo, secondo}) {
        EXPECT_TRUE(v.startsWith("$argon2id$")) << v.toStdString();
        EXPECT_FALSE(v.contains(pw, Qt::CaseInsensitive));
        EXPECT_FALSE(v.contains(pw.toUtf8().toBase64(QByteArray::OmitTrailingEquals)));
        EXPECT_TRUE(VerificaPassword(pw, v));
    }
    // Only the registry archive itself is written.
    EXPECT_EQ(Campo(PassPrincipale, "Anagrafica.evn"), "");
    EXPECT_EQ(Campo(PassPrincipale, "Anatmp.$$$"), "");
}

TEST_F(PasswordTest, UnaPasswordDiSoliSpaziNonEImpostata)
{
    ASSERT_TRUE(ImpostaPassword(PassDiagnostica, "Xy"));
    ASSERT_TRUE(ImpostaPassword(PassDiagnostica, "     "));
    EXPECT_EQ(Campo(PassDiagnostica), "");
    EXPECT_FALSE(PasswordImpostata(PassDiagnostica));
    // An unset password accepts only an empty text.
    EXPECT_TRUE(VerificaPassword("   ", PasswordDiagnostica));
    EXPECT_FALSE(VerificaPassword("Xy", PasswordDiagnostica));
}

TEST_F(PasswordTest, SenzaRegistroNullaCambia)
{
    ASSERT_TRUE(ImpostaPassword(PassUtenti, "Prima"));
    const QString prima = PasswordUtenti;
    ASSERT_TRUE(QFile::remove(cartella.percorso("Archivi/Anagrafico.orv")));

    QString errore;
    EXPECT_FALSE(ImpostaPassword(PassUtenti, "Dopo", &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(RimuoviPassword(PassUtenti, &errore));
    EXPECT_EQ(PasswordUtenti, prima);
    EXPECT_FALSE(LeggiPasswordArchivio());
    EXPECT_EQ(PasswordUtenti, prima);
}

TEST_F(PasswordTest, TabellaVuotaNonSiLegge)
{
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(cartella.percorso("Archivi/Anagrafico.orv"), cartella.password()));
        ASSERT_TRUE(db.Esegui("DELETE FROM Password"));
    }
    PasswordPrincipale = "x";
    EXPECT_FALSE(LeggiPasswordArchivio());
    EXPECT_EQ(PasswordPrincipale, "x");
    EXPECT_FALSE(ImpostaPassword(PassPrincipale, "Abc"));
    EXPECT_EQ(PasswordPrincipale, "x");
}

} // namespace
