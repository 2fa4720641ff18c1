// CSV import into the user list's working copy and export of it.
#include "supporto_lista.h"
#include "ui/frmricercapr.h"
#include "lang/messaggi.h"
#include "support/limite_file.h"

#include <QComboBox>
#include <QDir>
#include <QMdiSubWindow>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace ztr;
using namespace ztr::test;

namespace {

const QVector<Utente> kUtenti = {
    {"100", "TX", "Rossi", "Mario", "ingresso"},
    {"200", "DKS", "Bianchi", "Anna"},
};

// Writes the bytes as given, since without the Text flag line endings are not translated. A failed
// open ends just this helper, not the test that called it.
void Scrivi(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// The grid row of a code and type as "surname|name|notes"; empty when missing.
QString RigaGriglia(frmLstUtenti *l, const QString &codice, const QString &tipo)
{
    // A missing user gives an empty string, a found one with blank fields gives "||", so the
    // checks can tell them apart.
    const QAbstractItemModel *m = test::Griglia(l)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == codice && m->index(r, 1).data().toString() == tipo)
            return QStringList{m->index(r, 2).data().toString(), m->index(r, 3).data().toString(),
                               m->index(r, 4).data().toString()}
                .join('|');
    return {};
}

// Starts the import and waits for its end.
bool Importa(frmLstUtenti *l, const QString &file)
{
    // The spy must exist before the import starts. False means either that the import did not
    // start or that 60 seconds passed without its end.
    QSignalSpy fine(l, &frmLstUtenti::ImportazioneFinita);
    if (!l->Importa(file))
        return false;
    return fine.wait(60000);
}

// Reads the working copy, with changes not saved yet, unlike Registro, which reads the file.
QStringList Utenti(frmLstUtenti *l)
{
    QStringList r;
    for (const RigaUtente &u : l->Lista().Tutti())
        r << QStringList{u.Codice, u.Tipo, u.Cognome, u.Nome, u.Note}.join('|');
    return r;
}

} // namespace

// Imports a header and six rows, two good and four refused for different reasons, then cancels.
// Imported users live in the working copy until a save, so the registry file must keep its bytes.
TEST(CsvUtenti, ImportaRiassuntoGrigliaEAnnullaLasciaIlRegistro)
{
    ProgrammaConUtenti p(kUtenti);
    const QByteArray prima = Contenuto(p.dir.percorso("Archivi/Anagrafico.orv"));
    QTemporaryDir tmp;
    const QString file = tmp.filePath("utenti.csv");
    Scrivi(file, "Codice;Tipo;Cognome;Nome;Note\r\n"
                 "300;TX;Gialli;Paolo;cancello\r\n"
                 "12a;TX;X;;\r\n"
                 "100;TX;Doppio;;\r\n"
                 "251658240;TX;Grande;;\r\n"
                 "0400;DKS;Abcdefghijklmnopq;Anna;\r\n"
                 "500;XX;;;\r\n");
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    ASSERT_TRUE(Importa(l, file));
    const QString atteso = msgImportSummary.arg(2).arg(4).arg(1) + "\r\n"
                           + msgImportSkippedRow.arg(3).arg("12a", msgReasonInvalidCode) + "\r\n"
                           + msgImportSkippedRow.arg(4).arg("100", msgReasonAlreadyPresent) + "\r\n"
                           + msgImportSkippedRow.arg(5).arg("251658240", msgReasonCodeTooLarge) + "\r\n"
                           + msgImportSkippedRow.arg(7).arg("500", msgReasonUnknownType);
    EXPECT_EQ(p.Messaggi(), QStringList({atteso}));
    EXPECT_TRUE(l->Lista().Modificato);
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 4);
    EXPECT_EQ(RigaGriglia(l, "300", "TX"), "Gialli|Paolo|cancello");
    EXPECT_EQ(RigaGriglia(l, "400", "DKS"), "Abcdefghijklmno|Anna|");
    EXPECT_EQ(RigaGriglia(l, "100", "TX"), "Rossi|Mario|ingresso");
    EXPECT_GE(test::Controllo<QComboBox>(l, "dbcmbCognome")->findText("Gialli"), 0);
    // the import is an edit of the working copy: cancel leaves the registry as it was
    p.risposte.risposta = QMessageBox::Yes;
    test::Controllo<QPushButton>(l, "cmdChiudi")->click();
    EXPECT_EQ(p.Messaggi(), QStringList({msgAttentionAllChangesCancelled}));
    EXPECT_FALSE(p.w->Aperta(MDIForm1::Figlie::LstUtenti));
    EXPECT_EQ(Contenuto(p.dir.percorso("Archivi/Anagrafico.orv")), prima);
}

// After the good first line come 23 bad ones: 20 are listed and the last line of the message
// counts the other 3.
TEST(CsvUtenti, RiassuntoElencaLePrimeVentiRigheScartate)
{
    ProgrammaConUtenti p({});
    QTemporaryDir tmp;
    const QString file = tmp.filePath("scarti.csv");
    QByteArray dati = "1,TX,Uno,,\n";
    for (int i = 0; i < 23; ++i)
        dati += "x" + QByteArray::number(i) + ",TX,,,\n";
    Scrivi(file, dati);
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    ASSERT_TRUE(Importa(l, file));
    const QStringList m = p.Messaggi();
    ASSERT_EQ(m.size(), 1);
    const QStringList righe = m[0].split("\r\n");
    ASSERT_EQ(righe.size(), 3 + 20 + 1);
    EXPECT_EQ(righe[3], msgImportSkippedRow.arg(2).arg("x0", msgReasonInvalidCode));
    EXPECT_EQ(righe[22], msgImportSkippedRow.arg(21).arg("x19", msgReasonInvalidCode));
    EXPECT_EQ(righe[23], msgImportMoreSkipped.arg(3));
    EXPECT_EQ(RigaGriglia(l, "1", "TX"), "Uno||");
}

// The export's count reads right for one user, and for none in French.
TEST(CsvUtenti, IlMessaggioDellEsportazioneConcordaColNumero)
{
    // Pairs a number of users with a LINGUA setting and the opening words expected. Zero is plural
    // in English but singular in French, so one rule shared by the languages would fail here.
    const struct {
        int utenti;
        int lingua;
        const char *testo;
    } casi[] = {
        {1, 1, "1 utente scritto nel file "},
        {2, 1, "2 utenti scritti nel file "},
        {1, 2, "1 user written to the file "},
        {0, 2, "0 users written to the file "},
        {0, 3, "0 utilisateur écrit dans le fichier "},
        {2, 3, "2 utilisateurs écrits dans le fichier "},
        {1, 4, "1 Benutzer in die Datei "},
    };
    QTemporaryDir tmp;
    const QString file = tmp.filePath("utenti.csv");
    for (const auto &c : casi) {
        const char *codici[] = {"100", "101"};
        QVector<Utente> utenti;
        for (int i = 0; i < c.utenti; ++i)
            utenti.push_back(Utente(codici[i], "TX", "Rossi"));
        ProgrammaConUtenti p(utenti, {QStringLiteral("LINGUA=%1").arg(c.lingua)});
        frmLstUtenti *l = p.ApriLista();
        ASSERT_TRUE(l);
        ASSERT_TRUE(l->Esporta(file));
        const QStringList m = p.Messaggi();
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].startsWith(QString::fromUtf8(c.testo))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QDir::toNativeSeparators(file))) << m[0].toStdString();
    }
}

// What the export writes, the import must read back unchanged. The users carry a semicolon,
// quotes, a comma, accents, empty fields and one code under both types, values that can break a
// CSV line or a lookup.
TEST(CsvUtenti, EsportaPoiImportaInUnRegistroVuotoDaGliStessiUtenti)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("registro.csv");
    QStringList esportati;
    {
        ProgrammaConUtenti p({
            {"100", "TX", "Rossi", "Mario", "ingresso"},
            {"100", "DKS", "D'Angelo", "José", "a;b \"c\""},
            {"251658239", "TX", "Müller", "", ""},
            {"999999", "DKS", "", "Zoë", "notte, giorno"},
        });
        frmLstUtenti *l = p.ApriLista();
        ASSERT_TRUE(l);
        // an edit not yet saved is exported as the grid shows it
        ASSERT_TRUE(l->Lista().ScriviCampi(0, "Neri", "Mario", "ingresso"));
        ASSERT_TRUE(l->Esporta(file));
        EXPECT_EQ(p.Messaggi(), QStringList({msgExportedUsers.arg(4).arg(QDir::toNativeSeparators(file))}));
        // Copied out as text because the list goes away with this program at the end of the block.
        esportati = Utenti(l);
        ASSERT_EQ(esportati.size(), 4);
        EXPECT_TRUE(esportati.contains("100|TX|Neri|Mario|ingresso")) << esportati.join(' ').toStdString();
    }
    ProgrammaConUtenti p({});
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    ASSERT_TRUE(Importa(l, file));
    EXPECT_EQ(p.Messaggi(), QStringList({msgImportSummary.arg(4).arg(0).arg(0)}));
    EXPECT_EQ(Utenti(l), esportati);
    test::Controllo<QPushButton>(l, "cmdSalva")->click();
    QStringList registro = p.Registro();
    // Code order does not settle which of the two users with code 100 comes first, so the list is
    // sorted before the comparison.
    registro.sort();
    EXPECT_EQ(registro, QStringList({"100/DKS", "100/TX", "251658239/TX", "999999/DKS"}));
}

TEST(CsvUtenti, RiassuntoDiMisuraFissaEFileNonDiTestoRifiutato)
{
    ProgrammaConUtenti p(kUtenti);
    QTemporaryDir tmp;
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    // A code of a million digits and a quote never closed.
    const QString file = tmp.filePath("lungo.csv");
    // The unclosed quote spoils its own line and no more: 500 on the next line is still imported,
    // making two added and two skipped.
    Scrivi(file, "300;TX;Gialli\n" + QByteArray(1000000, '7') + ";TX\n\"400;TX;Neri\n500;DKS\n");
    ASSERT_TRUE(Importa(l, file));
    const QStringList m = p.Messaggi();
    ASSERT_EQ(m.size(), 1);
    // The million digits are shown as 23 digits and an ellipsis, 24 characters, which keeps the
    // message short.
    EXPECT_EQ(m[0], msgImportSummary.arg(2).arg(2).arg(0) + "\r\n"
                        + msgImportSkippedRow.arg(2).arg(QString(23, '7') + QChar(0x2026), msgReasonCodeTooLarge)
                        + "\r\n" + msgImportSkippedRow.arg(3).arg("\"400", msgReasonUnbalancedQuote));
    EXPECT_EQ(RigaGriglia(l, "500", "DKS"), "||");
    // A file that is no text: refused as a whole, nothing added.
    const QString binario = tmp.filePath("foto.csv");
    // The explicit length carries the zero byte inside the surname; without it the text would end
    // there.
    Scrivi(binario, QByteArray("600;TX;Ro\0ssi\n", 15));
    // The refusal comes by the time of the end signal, so Importa still returns true, unlike with
    // a file that cannot be opened.
    ASSERT_TRUE(Importa(l, binario));
    EXPECT_EQ(p.Messaggi(), QStringList{msgImportNotText.arg(QDir::toNativeSeparators(binario))});
    EXPECT_EQ(RigaGriglia(l, "600", "TX"), "");
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 4);
}

TEST(CsvUtenti, ImportazioneInSottofondo)
{
    ProgrammaConUtenti p(kUtenti);
    QTemporaryDir tmp;
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    const QString file = tmp.filePath("molti.csv");
    QByteArray dati;
    for (int i = 0; i < 20000; ++i)
        dati += QByteArray::number(1000 + i) + ";TX;Cognome" + QByteArray::number(i) + "\n";
    Scrivi(file, dati);
    // The window's thread stays free: a timer set after the start fires
    // before the import ends.
    QStringList ordine;
    QSignalSpy fine(l, &frmLstUtenti::ImportazioneFinita);
    QObject::connect(l, &frmLstUtenti::ImportazioneFinita, [&] { ordine << "fine"; });
    ASSERT_TRUE(l->Importa(file));
    // The timer can fire just if the event loop runs while the import is under way; an import
    // blocking this thread would put "fine" first.
    QTimer::singleShot(0, [&] { ordine << "timer"; });
    ASSERT_TRUE(fine.wait(60000));
    EXPECT_EQ(ordine, QStringList({"timer", "fine"}));
    EXPECT_EQ(p.Messaggi(), QStringList({msgImportSummary.arg(20000).arg(0).arg(0)}));
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 20002);
    // The last row, i = 19999, has code 1000 + 19999 = 20999; with the two registered users the
    // grid holds 20002 rows.
    EXPECT_EQ(RigaGriglia(l, "20999", "TX"), "Cognome19999||");
    EXPECT_TRUE(l->isEnabled() && (!l->Sotto() || l->Sotto()->isEnabled()));

    // Stopped from the progress window: nothing added.
    QByteArray altri;
    // Codes 50000 to 69999 are new to the list, so a single one added by the stopped import would
    // change the row count.
    for (int i = 0; i < 20000; ++i)
        altri += QByteArray::number(50000 + i) + ";DKS\n";
    Scrivi(file, altri);
    // The first import's progress window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(l->Importa(file));
    // The deferred deletions had to run first: findChild could otherwise return the finished
    // import's window, and the click would stop nothing.
    auto *pr = p.w->findChild<frmRicercapr *>();
    ASSERT_TRUE(pr);
    pr->findChild<QPushButton *>("cmdAnnulla")->click();
    // A stopped import also signals its end, but adds no users and shows no summary.
    ASSERT_TRUE(fine.wait(60000));
    EXPECT_TRUE(p.Messaggi().isEmpty());
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 20002);
}

TEST(CsvUtenti, FileIlleggibileOScrivibileSegnalatoSenzaCambiare)
{
    ProgrammaConUtenti p(kUtenti);
    QTemporaryDir tmp;
    frmLstUtenti *l = p.ApriLista();
    ASSERT_TRUE(l);
    const QString mancante = tmp.filePath("manca.csv");
    const QString cartella = tmp.path();
    for (const QString &file : {mancante, cartella}) {
        EXPECT_FALSE(Importa(l, file)) << file.toStdString();
        const QStringList m = p.Messaggi();
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].startsWith(msgCannotReadFile.arg(QDir::toNativeSeparators(file)) + "\r\n"))
            << m[0].toStdString();
        // Beyond the opening text and the two characters of the line break at least two more must
        // follow, so an empty reason fails.
        EXPECT_GT(m[0].size(), msgCannotReadFile.arg(file).size() + 3) << "the system's reason";
    }
    EXPECT_FALSE(l->Lista().Modificato);
    EXPECT_EQ(test::Griglia(l)->model()->rowCount(), 2);
    const QString senzaCartella = tmp.filePath("non/esiste/utenti.csv");
    EXPECT_FALSE(l->Esporta(senzaCartella));
    const QStringList m = p.Messaggi();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(msgCannotWriteFile.arg(senzaCartella))) << m[0].toStdString();
    EXPECT_FALSE(QFile::exists(senzaCartella));
    // A disk that fills up: the system's words, the old file as it was.
    const QString vecchio = tmp.filePath("vecchio.csv");
    Scrivi(vecchio, "1;TX");
    {
        // The limit ends with this block, before the checks that follow. The message must close
        // with the system's text for EFBIG, the error for a file grown too large.
        const LimiteFile limite(16);
        EXPECT_FALSE(l->Esporta(vecchio));
    }
    const QStringList pieno = p.Messaggi();
    ASSERT_EQ(pieno.size(), 1);
    EXPECT_TRUE(pieno[0].endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << pieno[0].toStdString();
    EXPECT_EQ(Contenuto(vecchio), "1;TX");
    // Hidden files are listed too, so a partial file left behind by the failed export would be
    // noticed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vecchio.csv"});
}
