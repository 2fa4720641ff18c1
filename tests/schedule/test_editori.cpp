/*
 * Exercises the editors of the weekly time bands and of the holiday periods on real archive files
 * in a temporary folder. Apri makes a working copy of the archive and edits go to that copy;
 * Conferma renames it over the archive, Scarta deletes it, and Chiudi leaves it behind for the
 * next Apri to replace. The tests look at both sides, the editor's list and the stored archive,
 * and cover the failures in between: a leftover copy, an unreadable archive and a rename that does
 * not happen. Small helpers turn the lists into text, so that order and content are compared at
 * once.
 */
#include "schedule/editori.h"

#include "archive/file.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "support/cartella_temp.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace ztr;
using test::CartellaTemp;
using test::Contenuto;

// Joins the seven weekday marks, Monday first, X for a day that is on and a space for one that is
// off: Monday to Friday gives "XXXXX  ", with two spaces at the end.
QString Giorni(const Fascia &f)
{
    QString s;
    for (const QString &g : f.giorni)
        s += g;
    return s;
}

// "Da-A giorni" of every band, in the list's order.
QStringList Elenco(const QVector<Fascia> &fasce)
{
    QStringList r;
    for (const Fascia &f : fasce)
        r << f.Da + QLatin1Char('-') + f.A + QLatin1Char(' ') + Giorni(f);
    return r;
}

// Shows the days as typed and in their sortable form, as in "01/08/2004-15/08/2004
// 20040801-20040815", so a change to one without the other is noticed.
QStringList Elenco(const QVector<Periodo> &ferie)
{
    QStringList r;
    for (const Periodo &p : ferie)
        r << p.DalGiorno + QLatin1Char('-') + p.AlGiorno + QLatin1Char(' ') + p.DalGiornoOrd
                + QLatin1Char('-') + p.AlGiornoOrd;
    return r;
}

// A file renamed over the path brings its own inode, while rewriting in place keeps the old one. 0
// means that the file could not be examined.
ino_t Inode(const QString &percorso)
{
    struct stat st {};
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 ? st.st_ino : 0;
}

// The bands stored in the archive itself (as the schedule test reads them).
QStringList FasceInArchivio(const CartellaTemp &dir)
{
    // A connection of its own reads what is stored on disk, independent of the state of an open
    // editor.
    Archivio db;
    Recordset rs;
    // The word returned on failure matches none of the expected lists, so an unreadable archive is
    // not taken for an empty one.
    if (!db.Apri(dir.percorso("Archivi/Fascie.orv"), dir.password())
        || !rs.Apri(db, sql::FasciePerInizio, Recordset::Snapshot))
        return {QStringLiteral("unreadable")};
    return Elenco(LeggiFasce(rs));
}

// The working archives as start-up restores them from their templates.
class Editori : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Fascieorg.orv"), archivio));
        ASSERT_TRUE(CopiaFile(dir.percorso("Archivi/Ferieorg.orv"), dir.percorso("Archivi/Ferie.orv")));
    }
    // dir has to stay the first member: ctx, archivio and copia are initialised from it, and
    // members are built in the order of declaration.
    CartellaTemp dir;
    Contesto ctx{dir.percorso(), dir.password()};
    QString archivio = dir.percorso("Archivi/Fascie.orv");
    // The working copy of an open editor, beside the archive so that a rename can put it in place.
    QString copia = dir.percorso("Archivi/Fascie.$$$");
};

TEST_F(Editori, FasceAggiuntaModificaGiorniEliminazione)
{
    EditorFasce ed(ctx);
    ASSERT_TRUE(ed.Apri()) << ed.UltimoErrore().toStdString();
    EXPECT_EQ(ed.NumeroRecord(), 0);
    EXPECT_FALSE(ed.Modificato());

    // The later band goes in first, so that the position after the second call shows the sorting
    // and not the order of entry.
    EXPECT_EQ(ed.Aggiungi("14:00", "18:00"), Esito::Fatto);
    EXPECT_EQ(ed.Aggiungi("08:00", "12:00"), Esito::Fatto);
    EXPECT_EQ(ed.Posizione(), 0);   // listed by start time
    EXPECT_TRUE(ed.Modificato());
    EXPECT_EQ(Elenco(ed.Fasce()), QStringList({"08:00-12:00 XXXXX  ", "14:00-18:00 XXXXX  "}));

    // The same pair is refused, by ADD and by MODIFY (also of the band itself).
    EXPECT_EQ(ed.Aggiungi("08:00", "12:00"), Esito::GiaPresente);
    EXPECT_EQ(ed.Modifica(0, "08:00", "12:00"), Esito::GiaPresente);
    EXPECT_EQ(ed.Modifica(1, "08:00", "12:00"), Esito::GiaPresente);
    // The end is before the start; like the refusals above it must leave both bands as they were.
    EXPECT_EQ(ed.Modifica(0, "18:00", "07:00"), Esito::FinePrimaInizio);
    EXPECT_EQ(ed.NumeroRecord(), 2);

    // Sunday twice: on, then off again; the change is in the copy at once.
    ASSERT_TRUE(ed.CambiaGiorno(1, 6));
    EXPECT_EQ(Giorni(ed.Fasce()[1]), "XXXXX X");
    ASSERT_TRUE(ed.CambiaGiorno(1, 0));
    EXPECT_EQ(Giorni(ed.Fasce()[1]), " XXXX X");
    ASSERT_TRUE(ed.CambiaGiorno(1, 6));
    EXPECT_EQ(Giorni(ed.Fasce()[1]), " XXXX  ");
    // The weekdays are numbered 0 to 6, so 7 is refused.
    EXPECT_FALSE(ed.CambiaGiorno(1, 7));

    // New times keep the weekdays; the list is ordered again.
    EXPECT_EQ(ed.Modifica(1, "06:00", "07:30"), Esito::Fatto);
    EXPECT_EQ(ed.Posizione(), 0);
    EXPECT_EQ(Elenco(ed.Fasce()), QStringList({"06:00-07:30  XXXX  ", "08:00-12:00 XXXXX  "}));

    // After the first removal the remaining band moves up to position 0, so the same index deletes
    // both.
    EXPECT_TRUE(ed.Elimina(0));
    EXPECT_TRUE(ed.Elimina(0));
    EXPECT_EQ(ed.NumeroRecord(), 0);
    EXPECT_FALSE(ed.Elimina(0));
    // The times are valid, so Errore here comes from the position, which the empty list does not
    // have.
    EXPECT_EQ(ed.Modifica(0, "09:00", "10:00"), Esito::Errore);
}

TEST_F(Editori, ConfermaSostituisceAncheSenzaModifiche)
{
    const ino_t prima = Inode(archivio);
    EditorFasce ed(ctx);
    ASSERT_TRUE(ed.Apri());
    // Opening alone creates the copy, before anything is edited.
    ASSERT_TRUE(QFile::exists(copia));
    ASSERT_TRUE(ed.Conferma());
    EXPECT_NE(Inode(archivio), prima);   // the copy was renamed over it
    EXPECT_FALSE(QFile::exists(copia));
    EXPECT_EQ(FasceInArchivio(dir), QStringList());

    // The same editor can be opened again after a confirmation, and starts from the archive just
    // replaced.
    ASSERT_TRUE(ed.Apri());
    ASSERT_EQ(ed.Aggiungi("08:00", "18:00"), Esito::Fatto);
    // Day 5 is Saturday, which turns "XXXXX  " into "XXXXXX ".
    ASSERT_TRUE(ed.CambiaGiorno(0, 5));
    ASSERT_TRUE(ed.Conferma());
    EXPECT_EQ(FasceInArchivio(dir), QStringList({"08:00-18:00 XXXXXX "}));
}

TEST_F(Editori, AnnullaLasciaLArchivioIdentico)
{
    {
        // Stores one band first, so that there is content for the cancelled changes to spare.
        EditorFasce ed(ctx);
        ASSERT_TRUE(ed.Apri());
        ASSERT_EQ(ed.Aggiungi("08:00", "18:00"), Esito::Fatto);
        ASSERT_TRUE(ed.Conferma());
    }
    const QByteArray prima = Contenuto(archivio);
    EditorFasce ed(ctx);
    ASSERT_TRUE(ed.Apri());
    // One band is added and the stored one, first in the list, is deleted: both kinds of change
    // must be dropped.
    ASSERT_EQ(ed.Aggiungi("19:00", "20:00"), Esito::Fatto);
    ASSERT_TRUE(ed.Elimina(0));
    ASSERT_TRUE(ed.Scarta());
    EXPECT_EQ(Contenuto(archivio), prima);
    EXPECT_FALSE(QFile::exists(copia));
}

TEST_F(Editori, CopiaRimastaSostituitaAllApertura)
{
    {
        // The program ended with the editor open: the copy stays, the archive is untouched.
        EditorFasce ed(ctx);
        ASSERT_TRUE(ed.Apri());
        ASSERT_EQ(ed.Aggiungi("08:00", "18:00"), Esito::Fatto);
        // Chiudi neither confirms nor discards, so it leaves the files as an abrupt end would.
        ed.Chiudi();
    }
    EXPECT_TRUE(QFile::exists(copia));
    EXPECT_EQ(FasceInArchivio(dir), QStringList());

    EditorFasce ed(ctx);
    ASSERT_TRUE(ed.Apri());
    // The band of 08:00 was in the old copy alone; 0 records show that the new copy was made from
    // the archive.
    EXPECT_EQ(ed.NumeroRecord(), 0);
    ed.Chiudi();

    // A damaged leftover is replaced as well.
    ASSERT_TRUE(ScriviFileAtomico(copia, "rubbish"));
    ASSERT_TRUE(ed.Apri()) << ed.UltimoErrore().toStdString();
    EXPECT_EQ(ed.NumeroRecord(), 0);
}

TEST_F(Editori, ArchivioMancanteODanneggiato)
{
    // German is chosen to show that the message follows the language loaded. The texts are shared
    // by the whole process, so Italian is loaded again below.
    CaricaMessaggi(LinguaTedesco);
    EditorFasce ed(ctx);
    ASSERT_TRUE(QFile::remove(archivio));
    EXPECT_FALSE(ed.Apri());
    // The message in the operator's language, the file and the system's description.
    EXPECT_TRUE(ed.UltimoErrore().startsWith(msgCannotReadFile.arg(archivio))) << ed.UltimoErrore().toStdString();
    EXPECT_TRUE(ed.UltimoErrore().contains(QString::fromLocal8Bit(std::strerror(ENOENT))));
    CaricaMessaggi(LinguaItaliano);
    // A failed opening must not leave a new, empty archive in place of the absent one.
    EXPECT_FALSE(QFile::exists(archivio));

    ASSERT_TRUE(ScriviFileAtomico(archivio, QByteArray(4096, 'x')));
    EXPECT_FALSE(ed.Apri());
    EXPECT_TRUE(ed.UltimoErrore().contains(archivio)) << ed.UltimoErrore().toStdString();
    // The unreadable file is kept as it was, neither repaired nor overwritten.
    EXPECT_EQ(Contenuto(archivio), QByteArray(4096, 'x'));
}

TEST_F(Editori, CadutaPrimaDelRinominaLasciaIlVecchioArchivio)
{
    const QByteArray prima = Contenuto(archivio);
    EditorFasce ed(ctx);
    ASSERT_TRUE(ed.Apri());
    ASSERT_EQ(ed.Aggiungi("08:00", "18:00"), Esito::Fatto);

    // The function is called just before the rename, and returning false keeps it from happening.
    // It has to be cleared afterwards, or the second Conferma would fail too.
    test::ImpostaPrimaDelRinomina([](const QString &) { return false; });
    EXPECT_FALSE(ed.Conferma());
    test::ImpostaPrimaDelRinomina({});
    EXPECT_TRUE(ed.UltimoErrore().contains(archivio)) << ed.UltimoErrore().toStdString();
    EXPECT_EQ(Contenuto(archivio), prima);
    EXPECT_EQ(FasceInArchivio(dir), QStringList());

    // Nothing edited is lost: the copy is open again and can still be confirmed.
    EXPECT_EQ(Elenco(ed.Fasce()), QStringList({"08:00-18:00 XXXXX  "}));
    ASSERT_EQ(ed.Aggiungi("19:00", "20:00"), Esito::Fatto);
    ASSERT_TRUE(ed.Conferma());
    EXPECT_EQ(FasceInArchivio(dir), QStringList({"08:00-18:00 XXXXX  ", "19:00-20:00 XXXXX  "}));
}

TEST_F(Editori, FerieOrdinateSulTestoDelPrimoGiorno)
{
    EditorFerie ed(ctx);
    ASSERT_TRUE(ed.Apri());
    // Aggiungi may fill in the last day, so it takes a variable and not a literal; al is set anew
    // before most calls.
    QString al = QStringLiteral("31/07/2004");
    EXPECT_EQ(ed.Aggiungi("15/07/2004", al), Esito::Fatto);
    al = QStringLiteral("15/08/2004");
    EXPECT_EQ(ed.Aggiungi("01/08/2004", al), Esito::Fatto);
    EXPECT_EQ(ed.Posizione(), 0);
    // An empty last day means a single day: the call writes the first day into al.
    al.clear();
    EXPECT_EQ(ed.Aggiungi("24/12/2004", al), Esito::Fatto);
    EXPECT_EQ(al, "24/12/2004");
    // The list is sorted on the text as typed, day first, so "01/08/2004" comes before
    // "15/07/2004" although August follows July.
    EXPECT_EQ(Elenco(ed.Periodi()),
              QStringList({"01/08/2004-15/08/2004 20040801-20040815",
                           "15/07/2004-31/07/2004 20040715-20040731",
                           "24/12/2004-24/12/2004 20041224-20041224"}));

    // Equal periods are refused, overlapping ones accepted.
    al = QStringLiteral("15/08/2004");
    EXPECT_EQ(ed.Aggiungi("01/08/2004", al), Esito::GiaPresente);
    EXPECT_EQ(ed.Modifica(0, "01/08/2004", al), Esito::GiaPresente);
    al = QStringLiteral("10/08/2004");
    EXPECT_EQ(ed.Aggiungi("01/08/2004", al), Esito::Fatto);
    al = QStringLiteral("09/08/2004");
    EXPECT_EQ(ed.Aggiungi("10/08/2004", al), Esito::FinePrimaInizio);
    EXPECT_EQ(ed.NumeroRecord(), 4);

    // New days rewrite the sortable fields too.
    al = QStringLiteral("06/01/2005");
    // Position 3 is the period of 24/12/2004, last in text order after the two of 01/08 and the
    // one of 15/07.
    EXPECT_EQ(ed.Modifica(3, "28/12/2004", al), Esito::Fatto);
    EXPECT_EQ(ed.Periodi()[ed.Posizione()].DalGiornoOrd + ed.Periodi()[ed.Posizione()].AlGiornoOrd,
              "2004122820050106");
    EXPECT_EQ(ed.NumeroRecord(), 4);
    ASSERT_TRUE(ed.Conferma());

    Archivio db;
    Recordset rs;
    ASSERT_TRUE(db.Apri(dir.percorso("Archivi/Ferie.orv"), dir.password()));
    // This query sorts on the sortable field, so July now comes before the two August periods,
    // unlike in the editor's list.
    ASSERT_TRUE(rs.Apri(db, sql::GiorniPerInizioOrd, Recordset::Snapshot));
    QStringList ord;
    for (const Periodo &p : LeggiFerie(rs))
        ord << p.DalGiornoOrd;
    EXPECT_EQ(ord, QStringList({"20040715", "20040801", "20040801", "20041228"}));
}

} // namespace
