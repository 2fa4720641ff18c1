/*
 * Exercises the editing of the user registry, which happens on a working copy beside the registry
 * file. A list is opened, edited row by row, and then either saved, which puts the previous
 * registry in the backup and the working copy in its place, or cancelled, which leaves the
 * registry untouched. Hooks make a file replacement or an insert fail on purpose, to check what
 * survives. The bulk additions, consecutive codes and CSV rows, go into the working copy through
 * the context and not through the list object, so the list must be opened first and refreshed
 * afterwards. Each test builds its own temporary registry.
 */
#include "lang/messaggi.h"
#include <gtest/gtest.h>
#include "archive/file.h"
#include "registry/lista.h"
#include "registry/troncato.h"
#include "support/registro/supporto_registro.h"

#include <QFile>

using namespace ztr;
using ztr::test::Contenuto;
using ztr::test::RegistroTemp;
using ztr::test::Utente;

namespace {

// Code and type together identify a user, since one code may exist under both types.
QStringList Codici(const QVector<RigaUtente> &righe)
{
    QStringList c;
    for (const auto &r : righe)
        c << r.Codice + "/" + r.Tipo;
    return c;
}

// Two users have a surname, two have a first name, and both types occur; the counts expected from
// PerNome and PerCognome depend on this mix.
const QVector<Utente> kTre = {
    {"100", "TX", "Rossi", "Mario", "", ""},
    {"200", "TX", "Bianchi", "", "portineria", ""},
    {"300", "DKS", "", "Anna", "", ""},
};

} // namespace

// Each test gets a new fixture object and so a new registry filled with kTre. Tests that need
// other users build a second RegistroTemp of their own.
class CopiaDiLavoro : public ::testing::Test {
protected:
    RegistroTemp reg{kTre};
    QString registro() const { return reg.dir.percorso(ListaUtenti::FileRegistro()); }
    QString lavoro() const { return reg.dir.percorso(ListaUtenti::FileLavoro()); }
    // The hook is global. Clearing it here also covers a test that an ASSERT ended early, or that
    // leaves it set, so the next test can replace files again.
    void TearDown() override { test::ImpostaPrimaDelRinomina({}); }
};

TEST_F(CopiaDiLavoro, CopiaVecchiaSostituitaAllApertura)
{
    QFile f(lavoro());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("left over from a crash");
    f.close();
    ListaUtenti lista(reg.ctx, 0);
    ASSERT_TRUE(lista.Apri()) << lista.UltimoErrore().toStdString();
    EXPECT_EQ(lista.Righe(), 3);
    EXPECT_FALSE(lista.Modificato);
    // The unreadable leftover must be gone: the working copy now holds the same users as the
    // registry.
    EXPECT_EQ(Codici(reg.Utenti(ListaUtenti::FileLavoro())), Codici(reg.Utenti()));
}

TEST_F(CopiaDiLavoro, RegistroMancanteODanneggiatoNonApre)
{
    // The empty content stands for a missing registry: the file is removed and not written again.
    // Repeating an empty array still gives an empty one, so the final comparison serves both
    // cases.
    for (const QByteArray &contenuto : {QByteArray(), QByteArray("not an archive at all")}) {
        QFile::remove(registro());
        if (!contenuto.isEmpty())
            ASSERT_TRUE(ScriviFileAtomico(registro(), contenuto.repeated(200)));
        ListaUtenti lista(reg.ctx, 0);
        EXPECT_FALSE(lista.Apri());
        EXPECT_FALSE(lista.Aperta());
        EXPECT_FALSE(lista.UltimoErrore().isEmpty());
        // the registry is left as it was
        EXPECT_EQ(Contenuto(registro()), contenuto.repeated(200));
    }
}

TEST_F(CopiaDiLavoro, SalvaSenzaModificheFaIlBackup)
{
    const QByteArray prima = Contenuto(registro());
    ListaUtenti lista(reg.ctx, 0);
    ASSERT_TRUE(lista.Apri());
    ASSERT_TRUE(lista.Salva()) << lista.UltimoErrore().toStdString();
    // Saving makes a backup even when nothing was edited, byte for byte the registry as it was
    // before.
    EXPECT_EQ(Contenuto(reg.dir.percorso(ListaUtenti::FileBackup())), prima);
    EXPECT_FALSE(QFile::exists(lavoro()));
    EXPECT_EQ(Codici(reg.Utenti()), QStringList({"100/TX", "200/TX", "300/DKS"}));
}

TEST_F(CopiaDiLavoro, SalvaPortaLeModificheNelRegistro)
{
    ListaUtenti lista(reg.ctx, 3);
    ASSERT_TRUE(lista.Apri());
    // The third argument is the code being replaced, and "-1" means there is none, so a new user
    // is added.
    ASSERT_TRUE(lista.RegistraCodice("165535", "TX", "-1", ""));
    // Trova makes the user current, and Elimina acts on the current user.
    ASSERT_TRUE(lista.Trova("100"));
    ASSERT_TRUE(lista.Elimina());
    ASSERT_TRUE(lista.Salva());
    const auto utenti = reg.Utenti();
    // Rows are ordered by code as text, not as a number, which is why 165535 comes before 200.
    EXPECT_EQ(Codici(utenti), QStringList({"165535/TX", "200/TX", "300/DKS"}));
    // The list was opened under protocol 3, where 165535 is over the limit and keeps its last five
    // digits.
    EXPECT_EQ(utenti[0].CodTronc, "65535");
    EXPECT_EQ(Codici(reg.Utenti(ListaUtenti::FileBackup())), QStringList({"100/TX", "200/TX", "300/DKS"}));
}

TEST_F(CopiaDiLavoro, AnnullaLasciaIlRegistroIdentico)
{
    const QByteArray prima = Contenuto(registro());
    // Every kind of edit is made before cancelling: refreshed truncated codes, changed texts, a
    // new code and a deletion. None of them may reach the registry file.
    ListaUtenti lista(reg.ctx, 1);
    ASSERT_TRUE(lista.Apri());
    ASSERT_TRUE(lista.AggiornaTroncati());
    ASSERT_TRUE(lista.ScriviCampi(0, "Verdi", "Luca", "x"));
    ASSERT_TRUE(lista.RegistraCodice("123456789", "TX", "-1", ""));
    ASSERT_TRUE(lista.Elimina());
    ASSERT_TRUE(lista.Annulla());
    EXPECT_EQ(Contenuto(registro()), prima);
    EXPECT_FALSE(QFile::exists(lavoro()));
    // The backup belongs to saving; cancelling must not create one.
    EXPECT_FALSE(QFile::exists(reg.dir.percorso(ListaUtenti::FileBackup())));
}

TEST_F(CopiaDiLavoro, GuastoPrimaDelRinominaLasciaVecchioONuovo)
{
    const QByteArray vecchio = Contenuto(registro());
    ListaUtenti lista(reg.ctx, 0);
    ASSERT_TRUE(lista.Apri());
    ASSERT_TRUE(lista.RegistraCodice("400", "TX", "-1", ""));
    // the crash hits the replacement of the registry (the backup goes through)
    test::ImpostaPrimaDelRinomina([](const QString &t) { return !t.contains("Anagrafico.orv"); });
    // A hook that returns false makes the replacement of that file fail, so the backup is written
    // but the registry is not.
    EXPECT_FALSE(lista.Salva());
    EXPECT_FALSE(lista.UltimoErrore().isEmpty());
    EXPECT_EQ(Contenuto(registro()), vecchio);
    // nothing of the operator's work is lost: the working copy is still open
    EXPECT_TRUE(lista.Aperta());
    EXPECT_TRUE(lista.Trova("400"));
    test::ImpostaPrimaDelRinomina({});
    // The same list object saves again once the hook is gone. The failed attempt left the working
    // copy usable, so user 400 does not have to be typed a second time.
    ASSERT_TRUE(lista.Salva());
    EXPECT_EQ(Codici(reg.Utenti()), QStringList({"100/TX", "200/TX", "300/DKS", "400/TX"}));
}

TEST_F(CopiaDiLavoro, GuastoDelBackupNonTroncaIlRegistro)
{
    const QByteArray vecchio = Contenuto(registro());
    ListaUtenti lista(reg.ctx, 0);
    ASSERT_TRUE(lista.Apri());
    ASSERT_TRUE(lista.RegistraCodice("400", "TX", "-1", ""));
    // This time only the replacement of the backup fails. The registry must then stay as it was,
    // because going on would overwrite the old data with no copy of it kept.
    test::ImpostaPrimaDelRinomina([](const QString &t) { return !t.contains("AnaBack"); });
    EXPECT_FALSE(lista.Salva());
    EXPECT_EQ(Contenuto(registro()), vecchio);
    EXPECT_TRUE(lista.Trova("400"));
}

TEST_F(CopiaDiLavoro, EliminaRiposiziona)
{
    struct Caso {
        const char *nome;
        QVector<Utente> utenti;
        const char *elimina;
        const char *corrente;   // empty: no user left
    } casi[] = {
        {"the next becomes current", kTre, "100", "200"},
        {"deleting the last moves to the new last", kTre, "300", "200"},
        {"deleting the only user leaves an empty list", {{"7", "TX"}}, "7", ""},
    };
    for (const auto &c : casi) {
        // A registry for each case, so a deletion does not affect the next one.
        RegistroTemp r(c.utenti);
        ListaUtenti lista(r.ctx, 0);
        ASSERT_TRUE(lista.Apri());
        ASSERT_TRUE(lista.Trova(c.elimina));
        ASSERT_TRUE(lista.Elimina()) << c.nome;
        EXPECT_TRUE(lista.Modificato);
        // On an empty list the current row has an empty code, which matches the "" of the last
        // case.
        EXPECT_EQ(lista.Corrente().Codice, QString(c.corrente)) << c.nome;
        EXPECT_EQ(lista.Righe(), c.utenti.size() - 1) << c.nome;
        EXPECT_FALSE(lista.Esiste(c.elimina, c.utenti[0].tipo)) << c.nome;
    }
}

TEST_F(CopiaDiLavoro, CampiTagliatiA15ESoloSeCambiano)
{
    ListaUtenti lista(reg.ctx, 0);
    ASSERT_TRUE(lista.Apri());
    // These are the values already stored for user 100, so nothing is marked as modified.
    ASSERT_TRUE(lista.ScriviCampi(0, "Rossi", "Mario", ""));
    EXPECT_FALSE(lista.Modificato);
    ASSERT_TRUE(lista.ScriviCampi(0, "Abcdefghijklmnopq", "Mario", ""));
    EXPECT_TRUE(lista.Modificato);
    // Seventeen characters go in and the first fifteen are kept.
    EXPECT_EQ(lista.Riga(0).Cognome, "Abcdefghijklmno");
    // the combos see the change at once
    EXPECT_EQ(lista.CognomeDi("100"), "Abcdefghijklmno");
    EXPECT_EQ(lista.NomeDi("200"), "");
    // Mario and Anna: user 200 has no first name and is left out.
    EXPECT_EQ(lista.PerNome().size(), 2);
}

TEST_F(CopiaDiLavoro, CodiceNuovoOCambiatoConIlSuoTipo)
{
    RegistroTemp r({{"500", "TX", "Tx"}, {"500", "DKS", "Tastiera"}, {"600", "TX", "Altro"}});
    ListaUtenti lista(r.ctx, 15);
    ASSERT_TRUE(lista.Apri());
    EXPECT_TRUE(lista.Esiste("500", "DKS"));
    EXPECT_FALSE(lista.Esiste("600", "DKS"));
    // the keypad row of code 500 changes, the transmitter row stays
    ASSERT_TRUE(lista.RegistraCodice("501", "DKS", "500", "DKS"));
    EXPECT_EQ(lista.Corrente().Codice, "501");
    EXPECT_EQ(lista.Corrente().Cognome, "Tastiera");
    // Under protocol 15 the truncated code is hexadecimal, padded to five digits: 501 is 1F5. It
    // is worked out again when the code changes, while the surname stays with the row.
    EXPECT_EQ(lista.Corrente().CodTronc, "001F5");
    // a new code of an existing number, other type
    ASSERT_TRUE(lista.RegistraCodice("600", "DKS", "-1", ""));
    EXPECT_EQ(lista.Corrente().Tipo, "DKS");
    // The new row starts with empty texts; it does not take "Altro" from the 600 of the other
    // type.
    EXPECT_EQ(lista.Corrente().Cognome, "");
    EXPECT_TRUE(lista.Modificato);
    ASSERT_TRUE(lista.Salva());
    const auto utenti = r.Utenti();
    // Rows with the same code are ordered by type, so DKS comes before TX.
    EXPECT_EQ(Codici(utenti), QStringList({"500/TX", "501/DKS", "600/DKS", "600/TX"}));
    EXPECT_EQ(utenti[0].Cognome, "Tx");
    EXPECT_FALSE(lista.RegistraCodice("1", "TX", "999", "TX"));
}

TEST_F(CopiaDiLavoro, AggiornaTroncatiAllApertura)
{
    // Expected truncated codes for each protocol. Under 3, the codes 100 and 200 fit and get none,
    // while 165535 and 265535 both end in 65535. Under 15 every code has one: 165535 is 2869F and
    // 265535 is 40D3F. Protocol 13 has no rule, so the old values must be blanked, not kept.
    struct Caso {
        int protocollo;
        QStringList troncati;   // of 100, 165535, 200, 265535
    } casi[] = {
        {3, {"", "65535", "", "65535"}},
        {15, {"00064", "2869F", "000C8", "40D3F"}},
        {13, {"", "", "", ""}},
    };
    for (const auto &c : casi) {
        // stale values stored under another protocol
        RegistroTemp r({{"100", "TX", "", "", "", "0100"},
                        {"165535", "TX"},
                        {"200", "TX", "", "", "", "stale"},
                        {"265535", "TX", "", "", "", "65535"}});
        ListaUtenti lista(r.ctx, c.protocollo);
        ASSERT_TRUE(lista.Apri());
        int ultimo = 0;
        // The callback receives the rows done and the total, and its last call must report all
        // four.
        ASSERT_TRUE(lista.AggiornaTroncati([&](int fatti, int totale) {
            EXPECT_EQ(totale, 4);
            ultimo = fatti;
        }));
        EXPECT_EQ(ultimo, 4);
        // The refresh is not an edit by the operator, so it must not mark the list as modified;
        // the current row stays the first one too.
        EXPECT_FALSE(lista.Modificato);
        EXPECT_EQ(lista.Posizione(), 0);
        QStringList troncati;
        for (int i = 0; i < lista.Righe(); ++i)
            troncati << lista.Riga(i).CodTronc;
        EXPECT_EQ(troncati, c.troncati) << c.protocollo;
        // only in the working copy
        EXPECT_EQ(r.Utenti()[2].CodTronc, "stale");
    }
}

// A stop during the refresh leaves every code as it was, and is no failure.
TEST_F(CopiaDiLavoro, AggiornaTroncatiFermatoLasciaICodici)
{
    RegistroTemp r({{"165535", "TX", "", "", "", "x"}, {"265535", "TX", "", "", "", "y"}, {"300000", "TX"}});
    ListaUtenti lista(r.ctx, 3);
    ASSERT_TRUE(lista.Apri());
    std::atomic<bool> fermo{false};
    // The flag is raised from inside the progress callback, after the second of three rows. The
    // call returns false with an empty error text, which is how a caller tells a stop from a
    // failure.
    EXPECT_FALSE(lista.AggiornaTroncati([&](int fatti, int) { fermo = fatti == 2; }, &fermo));
    EXPECT_TRUE(lista.UltimoErrore().isEmpty()) << lista.UltimoErrore().toStdString();
    QStringList troncati;
    for (int i = 0; i < lista.Righe(); ++i)
        troncati << lista.Riga(i).CodTronc;
    // 165535 had already been passed when the stop came, yet it still shows "x": the refresh is
    // applied as a whole or not at all.
    EXPECT_EQ(troncati, QStringList({"x", "y", ""}));
    fermo = false;
    // With the flag lowered the same list can be refreshed, and an empty callback is accepted.
    ASSERT_TRUE(lista.AggiornaTroncati({}, &fermo));
    EXPECT_EQ(lista.Riga(1).CodTronc, "65535");
}

TEST_F(CopiaDiLavoro, DoppioniDallaCopiaDiLavoro)
{
    // Under protocol 3 the codes 165535 and 265535 share the truncated code 65535. The real code
    // 65535 fits, has no truncated code and stays out of the group.
    RegistroTemp r({{"65535"}, {"165535"}, {"265535"}, {"1000"}});
    ListaUtenti lista(r.ctx, 3);
    ASSERT_TRUE(lista.Apri());
    ASSERT_TRUE(lista.AggiornaTroncati());
    QStringList righe;
    ASSERT_TRUE(lista.CercaDoppioni("Codice Reale", "Codice Troncato", righe));
    // Heading, rule and the two colliding codes.
    ASSERT_EQ(righe.size(), 4);
    EXPECT_TRUE(righe[2].startsWith(QString(14, ' ') + "165535 |"));
    ASSERT_TRUE(ScriviReportDoppioni(r.ctx, righe));
    // Each line of the stored report ends in CR LF, the last one included.
    EXPECT_EQ(LeggiReportDoppioni(r.ctx), righe.join("\r\n") + "\r\n");
    // a report that cannot be written says so and leaves the last one whole
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    QString errore;
    EXPECT_FALSE(ScriviReportDoppioni(r.ctx, {"x"}, &errore));
    EXPECT_TRUE(errore.contains("RepDoppioni.txt"));
    test::ImpostaPrimaDelRinomina({});
    EXPECT_EQ(LeggiReportDoppioni(r.ctx), righe.join("\r\n") + "\r\n");
    // an unsaved deletion counts
    ASSERT_TRUE(lista.Trova("265535"));
    // The deletion exists only in the working copy, and it leaves 165535 alone in its group. The
    // search must also empty the list, which still holds the earlier report.
    ASSERT_TRUE(lista.Elimina());
    ASSERT_TRUE(lista.CercaDoppioni("Codice Reale", "Codice Troncato", righe));
    EXPECT_TRUE(righe.isEmpty());
}

TEST(Precodificati, CorsaDiCodiciConsecutivi)
{
    // A run of numero codes starting at primo, and what must come of it. In the second case the
    // run is 100 to 103: 100 and 102 are taken, the latter as DKS, so 101 and 103 are added. In
    // the last case first code plus count is exactly 251658239, and the next test shows that one
    // more is refused.
    struct Caso {
        const char *nome;
        QVector<Utente> registrati;
        qint64 primo;
        int numero;
        const char *primoAggiunto;
        int aggiunti;
        bool saltati;
    } casi[] = {
        {"three new codes", {}, 100, 3, "100", 3, false},
        {"registered codes of either type are skipped",
         {{"100", "TX"}, {"102", "DKS"}}, 100, 4, "101", 2, true},
        {"every code registered", {{"5", "TX"}, {"6", "DKS"}}, 5, 2, "", 0, true},
        {"the last possible run", {}, 251658229, 10, "251658229", 10, false},
    };
    for (const auto &c : casi) {
        RegistroTemp r(c.registrati);
        ListaUtenti lista(r.ctx, 1);
        ASSERT_TRUE(lista.Apri());
        EsitoPrecodificati esito;
        QString errore;
        // The codes go into the working copy that lista has just opened, but the list object does
        // not know of them until DopoPrecodificati is called with the first one added.
        ASSERT_TRUE(AggiungiPrecodificati(r.ctx, 1, c.primo, c.numero, esito, {}, &errore))
            << c.nome << errore.toStdString();
        EXPECT_EQ(esito.primoAggiunto, QString(c.primoAggiunto)) << c.nome;
        EXPECT_EQ(esito.aggiunti, c.aggiunti) << c.nome;
        EXPECT_EQ(esito.saltati, c.saltati) << c.nome;
        lista.DopoPrecodificati(esito.primoAggiunto);
        // Holds also for the case in which every code was registered and nothing was added.
        EXPECT_TRUE(lista.Modificato) << c.nome;
        EXPECT_EQ(lista.Righe(), c.registrati.size() + c.aggiunti) << c.nome;
        if (c.aggiunti) {
            EXPECT_EQ(lista.Corrente().Codice, QString(c.primoAggiunto)) << c.nome;
            EXPECT_EQ(lista.Corrente().Tipo, "TX");
            EXPECT_EQ(lista.Corrente().CodTronc, CodiceTroncato(c.primoAggiunto, 1));
        }
    }
}

TEST(Precodificati, FuoriLimitiOSenzaCopiaDiLavoro)
{
    CaricaMessaggi(LinguaFrancese);
    RegistroTemp r;
    EsitoPrecodificati esito;
    // The first run passes the limit by one, 251658230 + 10 being 251658240; the others have a
    // count of zero and one of 10000. No working copy is open here either, yet the message is
    // about the limit, so the limits are checked first.
    for (const auto &[primo, numero] : {std::pair<qint64, int>{251658230, 10}, {1, 0}, {1, 10000}}) {
        QString errore;
        EXPECT_FALSE(AggiungiPrecodificati(r.ctx, 1, primo, numero, esito, {}, &errore));
        EXPECT_EQ(errore, msgMaximumNumberCodesExceeded.trimmed()) << primo;   // the operator's language
    }
    CaricaMessaggi(LinguaItaliano);
    QString errore;
    EXPECT_FALSE(AggiungiPrecodificati(r.ctx, 1, 1, 5, esito, {}, &errore));   // no working copy
    EXPECT_FALSE(errore.isEmpty());
}

TEST(ImportazioneCsvLista, AggiuntiContatiFermoEGuasto)
{
    RegistroTemp r(kTre);
    // Against kTre, the first row repeats 100 as TX and is rejected. 100 as DKS is a different
    // user and goes in, as do 400 and 500, which makes three additions.
    const QByteArray file = "100;TX;Doppio\n100;DKS;Altro\n400;TX;Neri;Luca;x\n500;DKS\n";
    {
        ListaUtenti lista(r.ctx, 1);
        ASSERT_TRUE(lista.Apri());
        EsitoImportazioneCsv esito;
        QString errore;
        ASSERT_TRUE(ImportaCsv(r.ctx, 1, file, esito, {}, nullptr, &errore)) << errore.toStdString();
        EXPECT_EQ(esito.aggiunti, 3);
        EXPECT_EQ(esito.primoAggiunto, "100");
        ASSERT_EQ(esito.esame.scartate.size(), 1);
        EXPECT_EQ(esito.esame.scartate[0].motivo, Scarto::GiaPresente);
        ListaUtenti::Insiemi nuovi;
        // ImportaCsv changes only the stored working copy. Reading the new sets and putting them
        // in the list are two separate steps, and the second also moves to the first added code.
        ASSERT_TRUE(lista.LeggiInsiemi(nuovi));
        lista.MettiInsiemi(nuovi, esito.primoAggiunto);
        EXPECT_TRUE(lista.Modificato);
        EXPECT_EQ(lista.Righe(), 6);
        // primoAggiunto is a code without its type. Two rows now have code 100, and the one
        // expected as current is the TX row.
        EXPECT_EQ(lista.Corrente().Codice + "/" + lista.Corrente().Tipo, "100/TX");
        ASSERT_TRUE(lista.Trova("400"));
        EXPECT_EQ(lista.Corrente().Cognome + "|" + lista.Corrente().Nome + "|" + lista.Corrente().Note, "Neri|Luca|x");
        EXPECT_EQ(lista.Corrente().CodTronc, CodiceTroncato("400", 1));
        // Rossi, Bianchi, Altro and Neri; users 300 and 500 have no surname.
        EXPECT_EQ(lista.PerCognome().size(), 4);
        // Drops the working copy, so the next block starts again from the three users of the
        // registry.
        lista.Annulla();
    }
    // Stopped: nothing added.
    {
        ListaUtenti lista(r.ctx, 1);
        ASSERT_TRUE(lista.Apri());
        const std::atomic<bool> fermo{true};
        EsitoImportazioneCsv esito;
        // The flag is already up before the call. Here a stop still returns true and is reported
        // in fermato, unlike AggiornaTroncati, which returns false.
        ASSERT_TRUE(ImportaCsv(r.ctx, 1, file, esito, {}, &fermo));
        EXPECT_TRUE(esito.fermato);
        EXPECT_EQ(esito.aggiunti, 0);
        EXPECT_EQ(r.Utenti(ListaUtenti::FileLavoro()).size(), 3);
        lista.Annulla();
    }
    // An insert that fails: the rows before it stay, the failure is told.
    {
        ListaUtenti lista(r.ctx, 1);
        ASSERT_TRUE(lista.Apri());
        int inserimenti = 0;
        // The counter moves only on inserts, because && skips it for other operations. The second
        // insert gets an error text, and an empty string lets an operation through. The lambda
        // holds a reference to the local counter, so the hook has to be cleared before the block
        // ends.
        test::ImpostaGuasto([&](test::Operazione op, const QString &) {
            return op == test::Operazione::Inserisci && ++inserimenti == 2 ? QStringLiteral("disk I/O error") : QString();
        });
        EsitoImportazioneCsv esito;
        QString errore;
        EXPECT_FALSE(ImportaCsv(r.ctx, 1, file, esito, {}, nullptr, &errore));
        test::ImpostaGuasto({});
        EXPECT_EQ(errore, "disk I/O error");
        EXPECT_EQ(esito.aggiunti, 1);
        // Three original users plus the one inserted before the failure.
        EXPECT_EQ(r.Utenti(ListaUtenti::FileLavoro()).size(), 4);
        lista.Annulla();
    }
}
