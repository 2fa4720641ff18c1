// The message table, CaricaMessaggi and the language of the system.
#include "lang/messaggi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

using namespace ztr;

namespace {

const int Lingue[] = {LinguaItaliano, LinguaInglese, LinguaFrancese, LinguaTedesco};

// A text written with \u escapes only, so that the check does not depend on
// the encoding of this file.
QString U(const char16_t *testo) { return QString::fromUtf16(testo); }

// Looks a key up by the address of its variable, not by its text, since two messages may read the
// same. Gives -1 for a string that is not in the table.
int Indice(const QString *chiave)
{
    for (int i = 0; i < NumeroMessaggi(); ++i)
        if (ChiaveMessaggio(i) == chiave)
            return i;
    return -1;
}

// Keys whose French or German text is rightly the same as the Italian or
// English one: codes, abbreviations and words spelt alike.
const QSet<QString> UgualiAmmessi = {
    "msgOk", "msgCode2", "msgCode3", "msgType", "msgDate2", "msgCh", "msgNr",
    "msgApril", "msgAugust", "msgSeptember", "msgNovember", "msgPage",
    "msgVersion", "msgHelpMenu", "msgMinutes", "msgChDis", "msgZtrDis", "msgPc",
};

class Messaggi : public ::testing::Test {
protected:
    // The tests load other languages into the global texts; Italian is put back so that no test
    // depends on the one before.
    void TearDown() override { CaricaMessaggi(LinguaItaliano); }
};

} // namespace

TEST_F(Messaggi, TabellaHa340ChiaviDistinteConNome)
{
    ASSERT_EQ(NumeroMessaggi(), 340);
    // A set of addresses: two rows that fill the same variable fall together, and the size then
    // comes out below 340.
    QSet<const QString *> chiavi;
    QSet<QString> nomi;
    for (int i = 0; i < NumeroMessaggi(); ++i) {
        ASSERT_NE(ChiaveMessaggio(i), nullptr) << i;
        chiavi.insert(ChiaveMessaggio(i));
        const QString nome = NomeMessaggio(i);
        EXPECT_TRUE(nome.startsWith("msg")) << i;
        nomi.insert(nome);
    }
    EXPECT_EQ(chiavi.size(), 340);
    EXPECT_EQ(nomi.size(), 340);
    // Two fixed points, the first row and one well inside the table, tie index, name and variable
    // together; a row added or dropped before 215 would shift the second.
    EXPECT_EQ(NomeMessaggio(0), "msgMultiprotocolInterface");
    EXPECT_EQ(ChiaveMessaggio(0), &msgMultiprotocolInterface);
    EXPECT_EQ(NomeMessaggio(215), "msgRecord");
    EXPECT_EQ(ChiaveMessaggio(215), &msgRecord);
    // The valid indexes are 0 to 339 and the valid languages 1 to 4; just outside them a null
    // pointer or an empty text is expected.
    EXPECT_EQ(ChiaveMessaggio(-1), nullptr);
    EXPECT_EQ(ChiaveMessaggio(340), nullptr);
    EXPECT_TRUE(NomeMessaggio(340).isEmpty());
    EXPECT_TRUE(TestoMessaggio(340, 1).isEmpty());
    EXPECT_TRUE(TestoMessaggio(0, 0).isEmpty());
    EXPECT_TRUE(TestoMessaggio(0, 5).isEmpty());
    // The lookup goes by address, so a string of the caller's own has no row and gives an empty
    // text.
    QString estranea;
    EXPECT_TRUE(TestoMessaggio(&estranea, 1).isEmpty());
}

TEST_F(Messaggi, OgniLinguaCaricaTuttiITesti)
{
    for (int n : Lingue) {
        CaricaMessaggi(n);
        for (int i = 0; i < NumeroMessaggi(); ++i) {
            const QString &testo = *ChiaveMessaggio(i);
            EXPECT_FALSE(testo.isEmpty()) << NomeMessaggio(i).toStdString() << " lingua " << n;
            EXPECT_EQ(testo, TestoMessaggio(i, n)) << NomeMessaggio(i).toStdString() << " lingua " << n;
            // U+FFFD is what a decoder puts in place of bytes it cannot read.
            EXPECT_FALSE(testo.contains(QChar(0xFFFD))) << NomeMessaggio(i).toStdString();
            // An accented letter in UTF-8 read as Latin-1 turns into two characters: U+00E9 is the
            // bytes C3 A9 and would show as U+00C3 followed by U+00A9.
            EXPECT_FALSE(testo.contains(QChar(0xC3))) << "mojibake in " << NomeMessaggio(i).toStdString();
        }
    }
}

TEST_F(Messaggi, FranceseETedescoSonoTradotti)
{
    for (int i = 0; i < NumeroMessaggi(); ++i) {
        const QString nome = NomeMessaggio(i);
        // Only for these names may a translation equal the Italian or the English; a new text that
        // does so needs its name in the list.
        if (UgualiAmmessi.contains(nome))
            continue;
        const QString it = TestoMessaggio(i, LinguaItaliano);
        const QString en = TestoMessaggio(i, LinguaInglese);
        for (int n : {LinguaFrancese, LinguaTedesco}) {
            const QString t = TestoMessaggio(i, n);
            EXPECT_NE(t, it) << nome.toStdString() << " lingua " << n;
            EXPECT_NE(t, en) << nome.toStdString() << " lingua " << n;
        }
    }
    // The loop compares French and German with the other two languages only, so one sample checks
    // that they differ from each other.
    EXPECT_NE(TestoMessaggio(&msgFile, LinguaFrancese), TestoMessaggio(&msgFile, LinguaTedesco));
}

TEST_F(Messaggi, LingueFuoriIntervalloNonCambianoNulla)
{
    // English, not the Italian that the other tests go back to, so a fall back to Italian on a bad
    // number would be noticed.
    CaricaMessaggi(LinguaInglese);
    for (int n : {0, 5, -1, 100}) {
        CaricaMessaggi(n);
        for (int i = 0; i < NumeroMessaggi(); ++i)
            ASSERT_EQ(*ChiaveMessaggio(i), TestoMessaggio(i, LinguaInglese)) << NomeMessaggio(i).toStdString();
    }
    // Literal texts as well, because the loop only compares the variables with what TestoMessaggio
    // gives.
    EXPECT_EQ(msgOk, "&OK");
    EXPECT_EQ(msgCancel, "&CANCEL");
}

TEST_F(Messaggi, TestiEsattiItaliano)
{
    CaricaMessaggi(LinguaItaliano);
    EXPECT_EQ(msgMultiprotocolInterface, "Interfaccia Multiprotocollo");
    EXPECT_EQ(msgCancel, "&ANNULLA");
    EXPECT_EQ(msgPrint, "STAM&PA");
    // The blank at the end belongs to the text and is compared too, here and in msgVersion and
    // msgDay.
    EXPECT_EQ(msgDeleteUser, "Eliminare l'utente ");
    EXPECT_EQ(msgVersion, "Versione ");
    EXPECT_EQ(msgDay, "Giorno: ");
    EXPECT_EQ(msgMonday, U(u"Luned\u00EC"));
    EXPECT_EQ(msgNr, U(u"N\u00B0"));
    EXPECT_EQ(msgCodeAlreadyExists, U(u"Codice gi\u00E0 esistente!"));
    EXPECT_EQ(msgSerialPortAlreadyOpen,
              U(u"Porta seriale gi\u00E0 aperta!\r\nConfigurare un'altra porta seriale!"));
    EXPECT_EQ(msgAlreadyExistsOverwrite, U(u"' esiste gi\u00E0!\r\nSovrascriverlo ?"));
    EXPECT_EQ(msgNoVersionAcrobatReader,
              "Nessuna versione di 'Acrobat Reader' installata!\r\n"
              "Per installare 'Acrobat Reader' inserire il CDROM 'Velmor', entrare nella "
              "directory 'Acrobat\\Ita' e fare doppio click su uno dei due file '.exe'");
    EXPECT_EQ(msgRecord, "Record");
}

TEST_F(Messaggi, TestiEsattiInglese)
{
    CaricaMessaggi(LinguaInglese);
    EXPECT_EQ(msgPrint, "PRINT");
    EXPECT_EQ(msgLastEvents, "Last events ");
    EXPECT_EQ(msgIncorrectTimeFormatHh, " Incorrect time format! (hh:mm:ss)");
    EXPECT_EQ(msgTruncatedCode2, " Truncated code ");
    // The two blanks after "changes" are part of the expected text; the comparison is exact, so
    // tidying one side alone would fail.
    EXPECT_EQ(msgSaveChangesUserList, "Save the changes  to the user list?");
    EXPECT_EQ(msgAttentionAllChangesCancelled,
              "Attention: all changes will be cancelled!\r\nContinue ?");
    EXPECT_EQ(msgConnectionTest, "Connection &Test");
    EXPECT_EQ(msgNr, "Nr.");
    EXPECT_EQ(msgYes, "YES");
    EXPECT_EQ(msgFrom, "from");
}

TEST_F(Messaggi, TestiEsattiFrancese)
{
    CaricaMessaggi(LinguaFrancese);
    EXPECT_EQ(msgMultiprotocolInterface, "Interface Multiprotocole");
    EXPECT_EQ(msgCancel, "&ANNULER");
    EXPECT_EQ(msgIncorrectDateFormatDd, "Introduction date incorrecte! (jj/mm/aaaa)");
    EXPECT_EQ(msgIncorrectTimeFormatHh, "Introduction heure incorrecte ! (hh:mm:ss)");
    EXPECT_EQ(msgTo, U(u"\u00C0"));
    EXPECT_EQ(msgEnabled2, U(u"VALID\u00C9E"));
    EXPECT_EQ(msgFebruary, U(u"F\u00E9vrier"));
    EXPECT_EQ(msgAugust, U(u"Ao\u00FBt"));
    EXPECT_EQ(msgNr, U(u"N\u00B0"));
    EXPECT_EQ(msgChooseLanguage, "Selectionner la langue");
    EXPECT_EQ(msgLanguage2, "&Langue");
    EXPECT_EQ(msgDeleteUser, "Supprimer l'utilisateur ");
    EXPECT_EQ(msgAlreadyExistsOverwrite, U(u"' existe d\u00E9j\u00E0 !\r\nL'\u00E9craser ?"));
}

TEST_F(Messaggi, TestiEsattiTedesco)
{
    CaricaMessaggi(LinguaTedesco);
    EXPECT_EQ(msgMultiprotocolInterface, "Multiprotokoll-Schnittstelle");
    EXPECT_EQ(msgCancel, "&ABBRECHEN");
    EXPECT_EQ(msgIncorrectTimeFormatHh2, "Stundenformat nicht korrekt! (SS:MM)");
    EXPECT_EQ(msgMarch, U(u"M\u00E4rz"));
    EXPECT_EQ(msgNr, "Nr");
    EXPECT_EQ(msgYes, "JA");
    EXPECT_EQ(msgNo, "NEIN");
    EXPECT_EQ(msgDisabled2, "GESPERRT");
    EXPECT_EQ(msgChooseLanguage, "Wahl der Sprache");
    EXPECT_EQ(msgVersion, "Version ");
    EXPECT_EQ(msgDay, "Tag: ");
    EXPECT_TRUE(msgNumberEventsMustGreater.contains(U(u"gr\u00F6\u00DFer"))) << msgNumberEventsMustGreater.toStdString();
    EXPECT_EQ(msgAttentionAllChangesCancelled.count("\r\n"), 1);
}

TEST_F(Messaggi, AcceleratoreInOgniLinguaDoveLItalianoNeHaUno)
{
    for (int i = 0; i < NumeroMessaggi(); ++i) {
        const QString nome = NomeMessaggio(i);
        // In Qt the ampersand marks the letter used as shortcut, and the Italian text sets how
        // many each translation must have: none or one.
        const int perItaliano = TestoMessaggio(i, LinguaItaliano).count(u'&');
        ASSERT_LE(perItaliano, 1) << nome.toStdString();
        for (int n : Lingue) {
            const QString t = TestoMessaggio(i, n);
            // The English PRINT is the one text without the accelerator.
            const int atteso = (nome == "msgPrint" && n == LinguaInglese) ? 0 : perItaliano;
            EXPECT_EQ(t.count(u'&'), atteso) << nome.toStdString() << " lingua " << n;
            if (t.contains(u'&')) {
                EXPECT_FALSE(t.endsWith(u'&')) << nome.toStdString() << " lingua " << n;
            }
        }
    }
    EXPECT_EQ(TestoMessaggio(&msgPrint, LinguaInglese), "PRINT");
    EXPECT_EQ(TestoMessaggio(&msgPrint, LinguaFrancese).count(u'&'), 1);
    EXPECT_EQ(TestoMessaggio(&msgPrint, LinguaTedesco).count(u'&'), 1);
}

TEST_F(Messaggi, InterruzioniDiRigaEBlanchiCoerenti)
{
    for (int i = 0; i < NumeroMessaggi(); ++i) {
        const QString nome = NomeMessaggio(i);
        const QString it = TestoMessaggio(i, LinguaItaliano);
        const QString en = TestoMessaggio(i, LinguaInglese);
        // The final blank is settled by Italian and English together: if both have one the
        // translations need it, if neither has they must not, and if the two differ neither flag
        // is set and nothing is asked. For msgCancel, &ANNULLA and &CANCEL both end in a letter,
        // so &ANNULER must too.
        const bool finaleComune = it.endsWith(u' ') && en.endsWith(u' ');
        const bool senzaFinale = !it.endsWith(u' ') && !en.endsWith(u' ');
        for (int n : Lingue) {
            const QString t = TestoMessaggio(i, n);
            // Every line break is CR LF, as many as in the Italian text.
            EXPECT_EQ(t.count("\r\n"), it.count("\r\n")) << nome.toStdString() << " lingua " << n;
            // With the CR LF pairs counted above, an equal count of LF means that none stands
            // alone; the next line does the same for CR.
            EXPECT_EQ(t.count(u'\n'), t.count("\r\n")) << nome.toStdString() << " lingua " << n;
            EXPECT_EQ(t.count(u'\r'), t.count("\r\n")) << nome.toStdString() << " lingua " << n;
            // Italian and English are left out because the flags come from them, and an English
            // text may begin with a blank, as msgIncorrectTimeFormatHh does.
            if (n == LinguaFrancese || n == LinguaTedesco) {
                if (finaleComune) {
                    EXPECT_TRUE(t.endsWith(u' ')) << nome.toStdString() << " lingua " << n;
                }
                if (senzaFinale) {
                    EXPECT_FALSE(t.endsWith(u' ')) << nome.toStdString() << " lingua " << n;
                }
                EXPECT_FALSE(t.startsWith(u' ')) << nome.toStdString() << " lingua " << n;
            }
        }
    }
}

TEST_F(Messaggi, ITestiDiQtSeguonoLaLingua)
{
    const struct {
        int lingua;
        const char16_t *si, *cerca;
    } casi[] = {
        {LinguaTedesco, u"&Ja", u"Suchen in:"},
        {LinguaFrancese, u"&Oui", u"Voir dans :"},
        {LinguaItaliano, u"&S\u00ec", u"Cerca in:"},
        {LinguaInglese, u"&Yes", u"Look in:"},
    };
    // English comes after the other three, and its expected texts are the source strings: a Qt
    // translation left installed from the language before would show here.
    for (const auto &c : casi) {
        CaricaMessaggi(c.lingua);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), U(c.si)) << c.lingua;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), U(c.cerca)) << c.lingua;
    }
}

TEST_F(Messaggi, TestoPerChiave)
{
    // The texts are read from the table directly; none of these calls loads the language it asks
    // for.
    EXPECT_EQ(TestoMessaggio(&msgOk, LinguaTedesco), "&OK");
    EXPECT_EQ(TestoMessaggio(&msgLanguage3, LinguaFrancese), "Langue");
    EXPECT_EQ(TestoMessaggio(&msgLanguage3, LinguaTedesco), "Sprache");
    EXPECT_EQ(TestoMessaggio(&msgSunday, LinguaTedesco), "Sonntag");
    EXPECT_EQ(TestoMessaggio(&msgDecember, LinguaFrancese), U(u"D\u00E9cembre"));
    EXPECT_EQ(Indice(&msgOk), 29);
}

TEST(Lingua, DaCodice)
{
    struct Caso {
        const char *codice;
        int16_t lingua;
    };
    // Only the part before the first separator counts, without regard to case or outer blanks, and
    // it must match whole: deu and ita_ are recognised, while d, dee and french are not. Whatever
    // is not German, French or Italian gives English, the empty code included.
    const Caso casi[] = {
        {"de", LinguaTedesco},     {"de_DE", LinguaTedesco},   {"de_AT", LinguaTedesco},
        {"de_CH.UTF-8", LinguaTedesco}, {"de-DE", LinguaTedesco}, {"DE", LinguaTedesco},
        {"deu", LinguaTedesco},
        {"fr", LinguaFrancese},    {"fr_FR", LinguaFrancese},  {"fr_CA", LinguaFrancese},
        {"fr_BE.UTF-8@euro", LinguaFrancese},
        {"it", LinguaItaliano},    {"it_IT", LinguaItaliano},  {"it_CH", LinguaItaliano},
        {"it_IT.UTF-8", LinguaItaliano}, {"it-CH", LinguaItaliano}, {" it_IT ", LinguaItaliano},
        {"en", LinguaInglese},     {"en_US", LinguaInglese},   {"en_GB.UTF-8", LinguaInglese},
        {"es", LinguaInglese},     {"es_ES", LinguaInglese},   {"ja_JP", LinguaInglese},
        {"pt_BR", LinguaInglese},  {"C", LinguaInglese},       {"C.UTF-8", LinguaInglese},
        {"POSIX", LinguaInglese},  {"", LinguaInglese},        {"d", LinguaInglese},
        {"dee", LinguaInglese},    {"ita_", LinguaItaliano},   {"french", LinguaInglese},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(LinguaDaCodice(QString::fromLatin1(c.codice)), c.lingua) << c.codice;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// Sets LC_ALL, LC_MESSAGES and LANG for the life of the object.
class Ambiente {
public:
    // A null argument removes the variable and an empty string sets it to nothing; the old values
    // are saved first, before Imposta overwrites them.
    Ambiente(const char *lcAll, const char *lcMessages, const char *lang)
    {
        for (int i = 0; i < 3; ++i) {
            // qgetenv gives an empty array both for an empty variable and for a missing one, so
            // the existence is kept apart.
            vecchi[i] = qgetenv(nomi[i]);
            esistevano[i] = qEnvironmentVariableIsSet(nomi[i]);
        }
        Imposta("LC_ALL", lcAll);
        Imposta("LC_MESSAGES", lcMessages);
        Imposta("LANG", lang);
    }
    ~Ambiente()
    {
        for (int i = 0; i < 3; ++i) {
            if (esistevano[i])
                qputenv(nomi[i], vecchi[i]);
            else
                qunsetenv(nomi[i]);
        }
    }

private:
    static void Imposta(const char *nome, const char *valore)
    {
        if (valore)
            qputenv(nome, valore);
        else
            qunsetenv(nome);
    }
    const char *nomi[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray vecchi[3];
    bool esistevano[3] = {};
};

} // namespace

TEST(Lingua, DiSistemaDallAmbiente)
{
    {
        // Each case has a block of its own, so the destructor restores the environment before the
        // next one saves it.
        Ambiente a(nullptr, nullptr, "de_DE.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaTedesco);
    }
    {
        Ambiente a(nullptr, nullptr, "it_CH.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaItaliano);
    }
    {
        Ambiente a(nullptr, nullptr, "es_ES.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaInglese);
    }
    {
        Ambiente a(nullptr, nullptr, "ja_JP.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaInglese);
    }
    {
        // LC_MESSAGES goes before LANG, and in the next case LC_ALL goes before both.
        Ambiente a(nullptr, "fr_FR.UTF-8", "de_DE.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaFrancese);
    }
    {
        Ambiente a("it_IT.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaItaliano);
    }
    {
        // C is a value like the others: it wins over the German LANG and gives English.
        Ambiente a("C", nullptr, "de_DE.UTF-8");
        EXPECT_EQ(LinguaDiSistema(), LinguaInglese);
    }
    {
        // Empty variables count as missing, so the search goes on to LANG.
        Ambiente a("", "", "fr_CA");
        EXPECT_EQ(LinguaDiSistema(), LinguaFrancese);
    }
}
#endif

TEST(Lingua, DiSistemaDaUnNumeroValido)
{
    // Runs with whatever environment the machine has, so only the range can be checked, with
    // Italian as the lowest number and German as the highest.
    const int16_t n = LinguaDiSistema();
    EXPECT_GE(n, LinguaItaliano);
    EXPECT_LE(n, LinguaTedesco);
}
