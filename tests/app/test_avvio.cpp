/*
 * Exercises the start of the program on temporary folders. The first tests call PreparaAvvio
 * directly and compare the settings, the globals and the archives it leaves on disk, also when
 * something is missing or damaged. Those on FinestraPrincipale go on to the main window: Avvia
 * prepares the folder, Carica loads the window, and the timer handlers are then called by hand in
 * place of waiting for them. Language, message texts and clock belong to the whole process, so a
 * test that changes them for the window puts them back at its end.
 */
#include <gtest/gtest.h>
#include "app/avvio.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "app/ui/mdiform1.h"
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "lang/ui/frmlingua.h"
#include "link/portaseriale.h"
#include "link/ricezione.h"
#include "util/aiuti.h"
#include "util/orologio.h"
#include "link/ui/frmutility.h"
#include "support/programma/principale.h"
#include "support/archivi_prova.h"
#include "support/messaggi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRadioButton>
#include <QTest>

using namespace ztr;
using test::Azione;
using test::Menu;
using test::Timer;
using ztr::test::Contenuto;

namespace {

// Sets LC_ALL for the life of the object. The old value is read in the initializer list, before
// the body overwrites it. If the variable was unset it comes back empty, which locale lookup
// treats in the same way.
class LinguaDiSistemaTemp {
public:
    explicit LinguaDiSistemaTemp(const char *lc) : prima_(qgetenv("LC_ALL")) { qputenv("LC_ALL", lc); }
    ~LinguaDiSistemaTemp() { qputenv("LC_ALL", prima_); }
private:
    QByteArray prima_;
};

// Settings that let the program start in English. The serial device named here does not exist, so
// opening the port fails and no test depends on real hardware.
const QStringList Normali = {"COM=1", "LINGUA=2", "NUMEVOD=25", "CHECK=60", "PRN=-1",
                             "COM1=/dev/ztr-nessuna-porta"};
} // namespace

// No settings are written beforehand, so PreparaAvvio has to create them: the German locale must
// give LINGUA=4.
TEST(Avvio, PrimaEsecuzioneScriveLeCinqueRigheNellaLinguaDelSistema)
{
    test::CartellaProgramma dir;
    LinguaDiSistemaTemp de("de_DE.UTF-8");
    ASSERT_TRUE(PreparaAvvio());
    // Compares the exact bytes, so the order of the lines and their CR LF endings are part of the
    // check.
    EXPECT_EQ(dir.leggi("Impost.stp"), "COM=0\r\nLINGUA=4\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\n");
    EXPECT_EQ(PortaCom, 0);
    EXPECT_EQ(Lingua, 4);
    EXPECT_EQ(NumEventiOdierni, 25);
    EXPECT_EQ(MinutiControllo, 60);
    // The number alone is not enough: the message texts must have been loaded in that language as
    // well.
    EXPECT_EQ(msgMultiprotocolInterface, "Multiprotokoll-Schnittstelle");
    EXPECT_TRUE(EsisteCartella(dir.percorso("Archivi/Backup")));
    for (const char *f : {"Archivi/Anagrafico.orv", "Archivi/Fascie.orv", "Archivi/Ferie.orv"})
        EXPECT_TRUE(EsisteFile(dir.percorso(f))) << f;
}

// Two starts on one folder. Between them one working archive gains a record and another is
// deleted: the first must stay byte for byte the same, the second must be made again from its
// template.
TEST(Avvio, ArchivioDiLavoroPresenteMaiSovrascritto)
{
    test::CartellaProgramma dir;
    dir.impostazioni(Normali);
    ASSERT_TRUE(PreparaAvvio());
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(dir.percorso("Archivi/Fascie.orv"), dir.password()));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::FasciePerInizio, Recordset::Dynaset));
        rs.Aggiungi();
        rs.Imposta("Da", "08:00");
        ASSERT_TRUE(rs.Aggiorna());
    }
    const QByteArray fascie = Contenuto(dir.percorso("Archivi/Fascie.orv"));
    ASSERT_TRUE(EliminaFile(dir.percorso("Archivi/Ferie.orv")));
    ASSERT_TRUE(PreparaAvvio());
    EXPECT_EQ(Contenuto(dir.percorso("Archivi/Fascie.orv")), fascie);
    EXPECT_EQ(Contenuto(dir.percorso("Archivi/Ferie.orv")), Contenuto(dir.percorso("Archivi/Ferieorg.orv")));
}

// Each case takes away or spoils one thing, and the error must name it. The working archives must
// not exist afterwards, which shows that the checks come before the first copy.
TEST(Avvio, CosaMancaONonENumeroFermaSenzaToccareGliArchivi)
{
    struct Caso {
        const char *nome;
        QStringList impostazioni;
        // Null when the case lies in the settings alone and no file has to go.
        const char *daEliminare;
        const char *nomina;
    } casi[] = {
        {"template missing", Normali, "Archivi/Fascieorg.orv", "Fascieorg.orv"},
        {"password of the archives missing", Normali, "Archivi/Chiave.stp", "Chiave.stp"},
        {"COM not a number", {"COM=uno", "LINGUA=2"}, nullptr, "COM=uno"},
        {"LINGUA not a number", {"COM=1", "LINGUA="}, nullptr, "LINGUA="},
    };
    for (const Caso &c : casi) {
        // A new folder for each case, so that nothing made by one case can satisfy or spoil the
        // next.
        test::CartellaProgramma dir;
        dir.impostazioni(c.impostazioni);
        if (c.daEliminare)
            ASSERT_TRUE(EliminaFile(dir.percorso(c.daEliminare)));
        QString errore;
        EXPECT_FALSE(PreparaAvvio(&errore)) << c.nome;
        EXPECT_TRUE(errore.contains(c.nomina)) << c.nome << ": " << errore.toStdString();
        EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Anagrafico.orv"))) << c.nome;
        EXPECT_FALSE(EsisteFile(dir.percorso("Archivi/Fascie.orv"))) << c.nome;
    }
    // With the whole folder gone the error must give its full path.
    test::CartellaProgramma senzaArchivi;
    QDir(senzaArchivi.percorso("Archivi")).removeRecursively();
    QString errore;
    EXPECT_FALSE(PreparaAvvio(&errore));
    EXPECT_TRUE(errore.contains(senzaArchivi.percorso("Archivi")));
}

// A password that opens no template nor the registry (a lost "Chiave.stp"
// made again) stops the start before any day archive is judged; a damaged
// template alone is named.
TEST(Avvio, PasswordErrataFermaSenzaToccareIGiorni)
{
    const struct {
        const char *nome;
        bool altraPassword;
        const char *danneggiato;
        QString attesoInizio, attesoNomina;
    } casi[] = {
        {"another password", true, nullptr, msgCorruptFilePassword, "Chiave.stp"},
        {"one template damaged", false, "Archivi/Eventiorg.orv", msgMissingDamagedFileReinstall, "Eventiorg.orv"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        test::CartellaProgramma dir;
        dir.impostazioni(Normali);
        ASSERT_TRUE(PreparaAvvio());
        CaricaMessaggi(2);
        // DataDiSistema puts the month first, while day archives are named day first: "03-25-2024"
        // has to become "25-03-2024".
        const QString giorno = ScambiaGiornoMese(DataDiSistema());
        ASSERT_NO_FATAL_FAILURE(test::CreaGiorno(dir.percorso(), dir.password(), giorno, {{"1", "10:00:00"}}));
        const QString file = PercorsoGiorno(dir.contesto(), giorno);
        const QByteArray prima = Contenuto(file);
        // From here on the password on file no longer matches the one the archives were made with,
        // so none of them opens. The message must then point at the password file and not at a
        // single archive.
        if (c.altraPassword)
            ASSERT_TRUE(ScriviFileAtomico(dir.percorso("Archivi/Chiave.stp"), "Abcdefghijkm\r\n"));
        if (c.danneggiato)
            ASSERT_TRUE(ScriviFileAtomico(dir.percorso(c.danneggiato), "not an archive"));
        QString errore;
        EXPECT_FALSE(PreparaAvvio(&errore));
        EXPECT_TRUE(errore.startsWith(c.attesoInizio)) << errore.toStdString();
        EXPECT_TRUE(errore.contains(c.attesoNomina)) << errore.toStdString();
        // Unreadable with the wrong password does not mean damaged: today's archive must keep its
        // bytes.
        EXPECT_EQ(Contenuto(file), prima);
        // Also rules out a copy set aside under a longer name. The underscore in the pattern keeps
        // the template "Eventiorg.orv" out of the list.
        EXPECT_EQ(QDir(dir.percorso("Archivi")).entryList({"Eventi_*"}), QStringList{QFileInfo(file).fileName()});
    }
}

// Shared by the window tests. The references point into p, which therefore has to be declared
// first, since members are initialized in order of declaration. w refers to the pointer and not to
// the window, so it stays valid when a load fills it.
class FinestraPrincipale : public ::testing::Test {
protected:
    test::Principale p{{}, test::Principale::Cartella};
    test::CartellaProgramma &dir = *p.dir;
    test::RispostaMessaggi &messaggi = p.operatore;
    std::unique_ptr<MDIForm1> &w = p.w;

    // A failed ASSERT inside these helpers leaves only the helper; the failure is recorded and the
    // test body continues.
    void Avvia(const QStringList &impostazioni = Normali) { ASSERT_TRUE(p.Prepara(impostazioni)); }
    void Carica() { ASSERT_TRUE(p.Carica()); }
};

TEST_F(FinestraPrincipale, CopiaDiRicezioneRifattaAOgniAvvio)
{
    Avvia();
    // Written between preparation and load, so only the load can have replaced it.
    QFile vecchia(dir.percorso("Archivi/Anagrafica.evn"));
    vecchia.open(QIODevice::WriteOnly);
    vecchia.write("left over by an earlier run");
    vecchia.close();
    Carica();
    EXPECT_EQ(Contenuto(dir.percorso("Archivi/Anagrafica.evn")), Contenuto(dir.percorso("Archivi/Anagrafico.orv")));
    EXPECT_TRUE(w->Link().AnagraficaAperta());
    EXPECT_FALSE(w->isEnabled());     // under the splash window
    // Calls the timer's handler directly, which avoids waiting for the splash to time out.
    w->tmrShow_Timer();
    EXPECT_TRUE(w->isEnabled());
}

// Two failures found only when the splash ends, each with its own message: first the registry file
// is deleted after the load, then the registry opens but its Password table is empty. In both
// cases the window must be gone after a single message.
TEST_F(FinestraPrincipale, ArchivioUtentiMancanteOPasswordVuotaChiudonoIlProgramma)
{
    Avvia();
    Carica();
    ASSERT_TRUE(EliminaFile(dir.percorso("Archivi/Anagrafico.orv")));
    w->tmrShow_Timer();
    ASSERT_EQ(messaggi.testi.size(), 1);
    EXPECT_EQ(messaggi.testi[0], msgMissingDamagedFileReinstall);
    EXPECT_FALSE(w->isVisible());

    // Emptied so that the size check below counts only the messages of the second run.
    messaggi.testi.clear();
    Avvia();
    {
        Archivio db;
        ASSERT_TRUE(db.Apri(dir.percorso("Archivi/Anagrafico.orv"), dir.password()));
        ASSERT_TRUE(db.Esegui("DELETE FROM Password"));
    }
    Carica();
    w->tmrShow_Timer();
    ASSERT_EQ(messaggi.testi.size(), 1);
    EXPECT_EQ(messaggi.testi[0], msgCorruptFilePassword);
    EXPECT_FALSE(w->isVisible());
}

// A damaged day archive of today is set aside and replaced; the registry,
// band and holiday archives that cannot be opened are named once the splash
// has gone; unreadable bands leave the interface enabled as it was.
TEST_F(FinestraPrincipale, ArchiviDanneggiatiAllAvvioSiDiconoENienteSiPerde)
{
    Avvia();
    const QString oggi = PercorsoGiorno(ContestoProgramma(), ScambiaGiornoMese(DataDiSistema()));
    // All three files still exist but are no longer databases, which is a different case from a
    // missing file.
    for (const QString &f : {oggi, dir.percorso("Archivi/Fascie.orv"), dir.percorso("Archivi/Ferie.orv")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not an archive");
    }
    Carica();
    // Waits with the event loop running, so a message posted during the load can arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggi.testi.size() >= 1; }, 5000));
    ASSERT_TRUE(messaggi.testi[0].startsWith(msgDamagedArchiveSetAside)) << messaggi.testi[0].toStdString();
    // The message has the path on its second line; section from 1 takes everything after the first
    // CR LF.
    const QString accantonato = messaggi.testi[0].section("\r\n", 1);
    // The path begins with the archive's own, so the damaged file stays beside it with something
    // added to its name.
    EXPECT_TRUE(accantonato.startsWith(oggi));
    EXPECT_EQ(Contenuto(accantonato), "not an archive");
    // A usable archive for today must already be open in place of the damaged one.
    EXPECT_TRUE(w->Link().GiornoAperto());
    // In the schedule test below RTS is true while the interface is disabled, so false here means
    // that it stays enabled.
    EXPECT_FALSE(w->Link().RTS());
    EXPECT_TRUE(w->Immagine(3).isEmpty());

    messaggi.testi.clear();
    w->tmrShow_Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggi.testi.size() >= 3; }, 5000));
    // Other messages may come in the same stretch, so only those about archives are counted: one
    // for the bands and one for the holidays.
    const QStringList archivi = messaggi.testi.filter(msgArchiveCannotOpen);
    ASSERT_EQ(archivi.size(), 2) << messaggi.testi.join('|').toStdString();
    // Boxes that do not stop the program may be answered in any order.
    EXPECT_EQ(archivi.filter(dir.percorso("Archivi/Fascie.orv")).size(), 1);
    EXPECT_EQ(archivi.filter(dir.percorso("Archivi/Ferie.orv")).size(), 1);
    // A later refresh meets the same unreadable bands and must not disable the interface either.
    w->tmrRefresh_Timer();
    EXPECT_FALSE(w->Link().RTS());
}

// The events a killed run left in the recovery file are stored at the load,
// before reception starts, and the operator is told how many.
TEST_F(FinestraPrincipale, EventiDelFileDiRecuperoRegistratiAllAvvioEDetti)
{
    Avvia();
    const QString recupero = dir.percorso("Archivi/EventiNonRegistrati.txt");
    // Two events on two different past days, so that each has to find its own day archive.
    ASSERT_TRUE(ScriviFileAtomico(recupero, "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n"
                                            "7;02-01-2024;23:59:59;TX;A;;;20240102\r\n"
                                            "8;03-01-2024;00:00:01;DKS;B;X;;20240103\r\n"));
    Carica();
    w->tmrShow_Timer();
    // The count is filled into the message when it is shown, so the message is found by a piece
    // from further inside its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messaggi.testi.filter(msgEventsRecovered.mid(3, 20)).isEmpty(); }, 5000))
        << messaggi.testi.join('|').toStdString();
    const QString testo = messaggi.testi.filter(msgEventsRecovered.mid(3, 20)).value(0);
    EXPECT_TRUE(testo.startsWith(msgEventsRecovered.arg(2).left(12))) << testo.toStdString();
    // The file is renamed and not deleted. With the old name gone, the next start does not store
    // the same events again.
    EXPECT_TRUE(testo.contains(recupero + ".recuperato-"));
    EXPECT_FALSE(QFile::exists(recupero));
    for (const char *giorno : {"02-01-2024", "03-01-2024"}) {
        Archivio db;
        ASSERT_TRUE(db.Apri(PercorsoGiorno(ContestoProgramma(), giorno), dir.password()));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sql::EventiPerDataOra, Recordset::Snapshot));
        EXPECT_EQ(rs.NumeroRecord(), 1) << giorno;
    }
    // Storing events of past days must not leave the link on one of those archives: the day in use
    // has to be today's.
    EXPECT_TRUE(w->Link().PercorsoGiorno().endsWith(ScambiaGiornoMese(DataDiSistema()) + ".orv"));
}

TEST_F(FinestraPrincipale, CambioDiLinguaCambiaSubitoTitoloMenuDataEStato)
{
    Avvia();
    Carica();
    w->tmrShow_Timer();   // COM1 cannot be opened: "not available" state
    EXPECT_EQ(w->windowTitle(), "Multiprotocol Interface - V1.03");
    EXPECT_EQ(Menu(*w, "mnuFile")->title(), "&File");
    EXPECT_EQ(Azione(*w, "mnuNumEvOdVis")->text(), msgNumberDailyEventsDisplay + " (25)");
    EXPECT_EQ(w->StatoMostrato(), msgConfiguredSerialPortNot.toUpper());
    EXPECT_TRUE(messaggi.testi.contains(msgSerialPortAlreadyOpen));
    w->MostraDiagnostica();
    auto *diagnostica = w->findChild<frmUtility *>();
    ASSERT_TRUE(diagnostica);
    // Kept from before the change, to show below that a window already open does not change its
    // title.
    const QString titoloDiagnostica = diagnostica->windowTitle();

    auto *lingua = w->Unica<frmLingua>(w->Amb());
    lingua->Apri();
    // The buttons are numbered one below the language: optLingua1 stands for 2 and optLingua3,
    // chosen next, for 4.
    EXPECT_TRUE(lingua->findChild<QRadioButton *>("optLingua1")->isChecked());
    lingua->findChild<QRadioButton *>("optLingua3")->setChecked(true);
    lingua->cmdOk_Click();

    EXPECT_EQ(Lingua, 4);
    // The choice must reach the settings file too, or the next start would return to the old
    // language.
    EXPECT_EQ(LeggiImpostazione("LINGUA"), "4");
    EXPECT_EQ(w->windowTitle(), "Multiprotokoll-Schnittstelle - V1.03");
    EXPECT_EQ(Menu(*w, "mnuFile")->title(), msgFile);
    EXPECT_EQ(Menu(*w, "mnuStrumenti")->title(), msgTools);
    EXPECT_EQ(Azione(*w, "mnuLingua")->text(), "&Sprache");
    // The test can run on any day, so any weekday name in the new language will do.
    EXPECT_TRUE(w->Pannello(1)->text().contains(msgMonday) || w->Pannello(1)->text().contains(msgTuesday)
                || w->Pannello(1)->text().contains(msgWednesday) || w->Pannello(1)->text().contains(msgThursday)
                || w->Pannello(1)->text().contains(msgFriday) || w->Pannello(1)->text().contains(msgSaturday)
                || w->Pannello(1)->text().contains(msgSunday));
    EXPECT_EQ(w->StatoMostrato(), msgConfiguredSerialPortNot.toUpper());
    EXPECT_EQ(diagnostica->windowTitle(), titoloDiagnostica);   // open windows keep their texts
    // The message texts are shared by the whole process; later tests expect those of language 2
    // again.
    CaricaMessaggi(2);
}

TEST_F(FinestraPrincipale, StatoVuotoRestaVuotoEChiusuraRifiutataConMenuDisabilitati)
{
    Avvia();
    Carica();
    // tmrShow_Timer has not been called here, so no port state has been shown yet.
    EXPECT_EQ(w->StatoMostrato(), "");
    // Writing the texts again must not invent a state where there was none.
    w->ImpostaTestiPrincipale();
    EXPECT_EQ(w->StatoMostrato(), "");
    w->AbilitaMenuPrincipali(false);
    // close() returns false when the window refuses the event; with the menus enabled again the
    // same call succeeds.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    w->AbilitaMenuPrincipali(true);
    EXPECT_TRUE(w->close());
}

// Follows one Monday through the schedule: disabled before the band begins, enabled at its first
// minute, unchanged while editors are open, and disabled by a holiday once the last editor closes.
TEST_F(FinestraPrincipale, OrarioApplicatoAllAvvioAOgniScattoEAllaChiusuraDegliEditor)
{
    Avvia();
    // Opens and closes the archive on each call, so the record is committed and the file free
    // before the program reads it again.
    auto aggiungi = [&](const char *archivio, const char *sqlTesto, QVector<std::pair<QString, QString>> campi) {
        Archivio db;
        ASSERT_TRUE(db.Apri(dir.percorso(archivio), dir.password()));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(db, sqlTesto, Recordset::Dynaset));
        rs.Aggiungi();
        for (auto &[c, v] : campi)
            rs.Imposta(c, v);
        ASSERT_TRUE(rs.Aggiorna());
    };
    aggiungi("Archivi/Fascie.orv", sql::FasciePerInizio, {{"Lunedi", "X"}, {"Da", "08:00"}, {"A", "18:00"}});
    QDateTime adesso(QDate(2004, 12, 20), QTime(7, 59, 0));   // a Monday
    // The clock reads the local variable by reference, so assigning to adesso moves the program's
    // time.
    ImpostaOrologio([&] { return adesso; });
    Carica();
    // 07:59 is one minute before the band, so the load itself must already apply the schedule.
    EXPECT_EQ(w->Immagine(3), "Immagini/Time_Dis.bmp");
    EXPECT_TRUE(w->Link().RTS());
    // Exactly the start of the band: the first minute counts as inside.
    adesso = QDateTime(QDate(2004, 12, 20), QTime(8, 0, 0));
    w->tmrRefresh_Timer();
    EXPECT_EQ(w->Immagine(3), "Immagini/Time_En.bmp");
    EXPECT_FALSE(w->Link().RTS());

    // While an editor is open the refresh leaves the schedule alone; the
    // editors' archives are closed meanwhile.
    Azione(*w, "mnuProgFerie")->trigger();
    Azione(*w, "mnuFascieOr")->trigger();
    ASSERT_TRUE(w->Aperta(MDIForm1::Figlie::Ferie) && w->Aperta(MDIForm1::Figlie::Settimana));
    // A holiday of a single day. The two Ord fields carry the same date as YYYYMMDD, the form
    // DataOrdinabile gives for "20/12/2004".
    aggiungi("Archivi/Ferie.orv", sql::GiorniPerInizio,
             {{"DalGiorno", "20/12/2004"}, {"AlGiorno", "20/12/2004"},
              {"DalGiornoOrd", "20041220"}, {"AlGiornoOrd", "20041220"}});
    w->tmrRefresh_Timer();
    EXPECT_EQ(w->Immagine(3), "Immagini/Time_En.bmp");
    // Closing one of two editors is not enough; the schedule is applied again only when neither is
    // open.
    w->objFerie_Chiudi();          // the band editor is still open
    EXPECT_EQ(w->Immagine(3), "Immagini/Time_En.bmp");
    w->objSettimana_Chiudi();      // now the holiday applies
    EXPECT_EQ(w->Immagine(3), "Immagini/Time_Dis.bmp");
    EXPECT_TRUE(w->Link().RTS());
    // Restores the system clock before adesso goes out of scope; the function left in place would
    // read a variable that no longer exists.
    ImpostaOrologio({});
}

TEST_F(FinestraPrincipale, LeRigheNonRimandanoIlRinfresco)
{
    Avvia();
    Carica();
    ASSERT_TRUE(Timer(*w, "tmrRefresh")->isActive());
    // Lets some of the interval pass, so that a restarted timer would show more time left than the
    // value read next.
    QTest::qWait(30);
    const int prima = Timer(*w, "tmrRefresh")->remainingTime();
    for (int i = 0; i < 3; ++i) {
        for (char c : QByteArray("R/A-000012345X..\r"))
            w->ConOrv_Carattere(c);
        // The line feed completes the line, so three whole lines reach the window, not just loose
        // characters.
        w->ConOrv_Carattere('\n');
    }
    EXPECT_TRUE(Timer(*w, "tmrRefresh")->isActive());
    // Equality is allowed because the lines may be handled within the same millisecond. A restart
    // would bring the remaining time back to the full interval, above prima.
    EXPECT_LE(Timer(*w, "tmrRefresh")->remainingTime(), prima);
}
