/*
 * Follows a received line from the serial characters to the day archive. The first tests feed
 * Ricezione directly under a fixed clock and check decoding, the bounded buffer, the change of day
 * and the journal mode of the files. The later ones run the program against a simulated interface,
 * where the link works on its own thread, so they wait for a condition and call Sincronizza where
 * published data must have arrived. Stored events are read back through a separate connection. The
 * last tests make storing fail and follow the waiting events to the archive, the recovery file or
 * the standard error output.
 */
#include <gtest/gtest.h>
#include "app/avvio.h"
#include "app/globali.h"
#include "app/segnali.h"
#include "ui/finestra.h"
#include "app/ui/mdiform1.h"
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "link/portaseriale.h"
#include "link/ricezione.h"
#include "link/ui/frmutility.h"
#include "support/archivi_prova.h"
#include "support/programma/principale.h"
#include "support/messaggi.h"
#include "support/simulatore.h"
#include "util/orologio.h"

#include <QLabel>
#include <QAction>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <QPointer>
#include <QLineEdit>
#include <QTest>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

using namespace ztr;
using test::Azione;

namespace {

// Reads a day archive through a connection of its own, in date, time and number order. An archive
// that does not open gives an empty list, the same as one without events. The tests index the
// columns by position: 0 is Codice, 3 Tipo, 4 Canale, 7 DataOrd.
QVector<QStringList> Eventi(const QString &archivio, const QString &password)
{
    QVector<QStringList> r;
    Archivio db;
    if (!db.Apri(archivio, password))
        return r;
    Recordset rs;
    rs.Apri(db, sql::EventiPerDataOraProg, Recordset::Snapshot);
    for (; !rs.FineSet(); rs.VaiAlSuccessivo())
        r << QStringList{rs.Campo("Codice"), rs.Campo("Data"), rs.Campo("Ora"), rs.Campo("Tipo"),
                         rs.Campo("Canale"), rs.Campo("AbCh"), rs.Campo("ZtrDis"), rs.Campo("DataOrd")};
    return r;
}

// Asks an open connection for its journal mode. If the query fails the result is empty, and
// finalizing a null statement does nothing, so one exit serves both cases.
QString ModoRegistro(Archivio &db)
{
    sqlite3_stmt *st = nullptr;
    QString modo;
    if (sqlite3_prepare_v2(db.Connessione(), sql::ModoRegistro, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        modo = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return modo;
}

// Opens the file anew, so the answer does not come from the connection the reception is using. The
// text for a failed open equals no journal mode.
QString ModoRegistro(const QString &archivio, const QString &password)
{
    Archivio db;
    return db.Apri(archivio, password) ? ModoRegistro(db) : QStringLiteral("not open");
}

// Adds the carriage return that completes the 17 characters of a valid line: 4 for R/A-, 9 for the
// code, 3 marks, then CR.
QString Riga(const char *testo)
{
    return QString::fromLatin1(testo) + QChar(13);
}

// Replaces the program's clock while it lives. The clock function reads ora through this, so a
// test moves time by assigning ora; the destructor must remove the function, or later calls would
// reach a destroyed object.
class OrologioFisso {
public:
    explicit OrologioFisso(QDateTime t) : ora(t) { ImpostaOrologio([this] { return ora; }); }
    ~OrologioFisso() { ImpostaOrologio({}); }
    QDateTime ora;
};

} // namespace

TEST(Riga, AccettateERifiutate)
{
    // The leading zeros of the nine code characters are dropped: 000012345 gives 12345, and nine
    // zeros give an empty code. R decodes as TX, K and ? as DKS. An X right after the code means
    // an enabled channel, a D in the next place a disabled interface.
    struct { QString riga; bool ok; const char *codice, *tipo, *canale; bool abilitato, disabilitata; } casi[] = {
        {Riga("R/A-000012345X.."), true, "12345", "TX", "A", true, false},
        {Riga("K/A-000012345.D."), true, "12345", "DKS", "A", false, true},
        {Riga("R/C-000000000X.."), true, "", "TX", "C", true, false},
        {Riga("?/Z-12345678aX.."), true, "12345678a", "DKS", "Z", true, false},
        {Riga("R/A-00001234X.."), false},          // 16 characters
        {Riga("R/A-0000123456X.."), false},        // 18 characters
        {Riga("R:A-000012345X.."), false},
        {Riga("R/A+000012345X.."), false},
        {Riga("R/A-000012345Y.."), false},
        {"R/A-000012345X...", false},             // no carriage return at the end
    };
    for (auto &c : casi) {
        EventoDecodificato e;
        ASSERT_EQ(DecodificaRiga(c.riga, e), c.ok) << c.riga.toStdString();
        if (!c.ok)
            continue;
        EXPECT_EQ(e.codice, c.codice);
        EXPECT_EQ(e.tipo, c.tipo);
        EXPECT_EQ(e.canale, c.canale);
        EXPECT_EQ(e.canaleAbilitato, c.abilitato);
        EXPECT_EQ(e.interfacciaDisabilitata, c.disabilitata);
    }
}

// A reception without port or window: the tests hand it characters or whole lines and read the day
// archive afterwards. One user, 12345, is registered, since an unregistered code is not stored.
class RicezioneTest : public ::testing::Test {
protected:
    test::CartellaProgramma dir;
    Ricezione r;
    QString ultimoCodice;   // last line published by the reception
    void SetUp() override
    {
        dir.impostazioni({"COM=1", "LINGUA=2"});
        ASSERT_TRUE(PreparaAvvio());
        r.ImpostaContesto(ContestoProgramma());
        r.SuRicevuto([this](const EventoDecodificato &e) { ultimoCodice = e.codice; });
        ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(dir.percorso("Archivi/Anagraficoorg.orv"),
            dir.percorso("Archivi/Anagrafico.orv"), dir.password(), {{"12345", "TX", "", ""}}));
        ASSERT_TRUE(r.ApriAnagrafica());
    }
    void Invia(const QByteArray &b)
    {
        // The cast keeps bytes above 127 positive where char is signed.
        for (char c : b)
            r.Carattere(static_cast<unsigned char>(c));
    }
};

TEST_F(RicezioneTest, UnFlussoSenzaFineRigaNonCresceERigaSuccessivaValida)
{
    OrologioFisso orologio(QDateTime(QDate(2004, 3, 5), QTime(8, 5, 9)));
    ASSERT_TRUE(r.ApriArchivioGiorno());
    // A marker that none of the lines sent here decodes to, so an unchanged value proves that
    // nothing was published.
    ultimoCodice = "prima";
    Invia(QByteArray(100000, 'R'));
    EXPECT_LE(r.BufferRicezione().size(), Ricezione::LimiteBuffer);
    // A line that was too long is dropped even if it ends like a good one.
    Invia(QByteArray(300, 'x') + "R/A-000012345X..\r\n");
    EXPECT_EQ(ultimoCodice, "prima");
    EXPECT_EQ(Eventi(PercorsoGiorno(ContestoProgramma(), "05-03-2004"), dir.password()).size(), 0);
    Invia("R/A-000012345X..\r\n");
    EXPECT_EQ(Eventi(PercorsoGiorno(ContestoProgramma(), "05-03-2004"), dir.password()).size(), 1);
    // 128 and 0 ask for an identification and leave the line being assembled alone.
    Invia("K/B-0000");
    EXPECT_EQ(r.Carattere(128), Ricezione::Identifica);
    EXPECT_EQ(r.Carattere(0), Ricezione::Identifica);
    Invia("12345.D.\r\n");
    const auto eventi = Eventi(PercorsoGiorno(ContestoProgramma(), "05-03-2004"), dir.password());
    ASSERT_EQ(eventi.size(), 2);
    EXPECT_EQ(eventi[0], (QStringList{"12345", "05-03-2004", "08:05:09", "TX", "A", "", "", "20040305"}));
    // For this line AbCh and ZtrDis hold X, where an enabled channel and an enabled interface
    // leave them empty.
    EXPECT_EQ(eventi[1], (QStringList{"12345", "05-03-2004", "08:05:09", "DKS", "B", "X", "X", "20040305"}));
}

TEST_F(RicezioneTest, IlFileDelGiornoDaSoloHaGliEventiDopoIlRinfresco)
{
    OrologioFisso orologio(QDateTime(QDate(2004, 3, 5), QTime(8, 5, 9)));
    ASSERT_TRUE(r.ApriArchivioGiorno());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));
    // A copy of the bare file, as a file manager would make it.
    const QString giorno = PercorsoGiorno(ContestoProgramma(), "05-03-2004");
    // Copies the main file alone, without its -wal, and counts what such a copy shows. The old
    // copy is removed first because QFile::copy does not overwrite.
    auto copiaNuda = [&] {
        const QString c = dir.percorso("Archivi/Copia.orv");
        QFile::remove(c);
        QFile::copy(giorno, c);
        return Eventi(c, dir.password()).size();
    };
    EXPECT_EQ(copiaNuda(), 0);   // still in the log
    // Brings the log into the main file while the archive stays open; the next event goes in as
    // before.
    r.ConsolidaGiorno();
    EXPECT_EQ(copiaNuda(), 3);
    ASSERT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));
    EXPECT_EQ(Eventi(giorno, dir.password()).size(), 4);
}

TEST_F(RicezioneTest, EventoDopoMezzanotteNellArchivioDelSuoGiorno)
{
    OrologioFisso orologio(QDateTime(QDate(2004, 3, 5), QTime(23, 59, 58)));
    ASSERT_TRUE(r.ApriArchivioGiorno());
    EXPECT_EQ(r.GiornoCorrente(), "05-03-2004");
    EXPECT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));
    // Five seconds later it is another day. RegistraEvento has to switch by itself, so the event
    // goes to the archive of 06-03 and not to the one still open.
    orologio.ora = QDateTime(QDate(2004, 3, 6), QTime(0, 0, 3));
    // Before the refresh tick notices the new day.
    EXPECT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));
    EXPECT_EQ(r.GiornoCorrente(), "06-03-2004");
    EXPECT_EQ(Eventi(PercorsoGiorno(ContestoProgramma(), "05-03-2004"), dir.password()).size(), 1);
    const auto nuovo = Eventi(PercorsoGiorno(ContestoProgramma(), "06-03-2004"), dir.password());
    ASSERT_EQ(nuovo.size(), 1);
    EXPECT_EQ(nuovo[0][1], "06-03-2004");
    EXPECT_EQ(nuovo[0][2], "00:00:03");
    EXPECT_EQ(nuovo[0][7], "20040306");
    // The clock set back switches to (and creates) that earlier day's archive.
    orologio.ora = QDateTime(QDate(2004, 3, 1), QTime(12, 0, 0));
    EXPECT_TRUE(r.CambioGiorno());
    EXPECT_EQ(r.GiornoCorrente(), "01-03-2004");
    EXPECT_TRUE(EsisteFile(PercorsoGiorno(ContestoProgramma(), "01-03-2004")));
    // The day is already current, so a second call reports no change.
    EXPECT_FALSE(r.CambioGiorno());
}

TEST_F(RicezioneTest, IlGiornoLasciatoHaUnRegistroDiRitornoEOggiScriveNelLog)
{
    OrologioFisso orologio(QDateTime(QDate(2004, 3, 5), QTime(23, 0, 0)));
    const QString ieri = PercorsoGiorno(ContestoProgramma(), "05-03-2004");
    const QString oggi = PercorsoGiorno(ContestoProgramma(), "06-03-2004");
    ASSERT_TRUE(r.ApriArchivioGiorno());
    EXPECT_EQ(ModoRegistro(r.ArchivioGiorno()), "wal");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));

    // Change of day: yesterday is a plain file holding every event.
    orologio.ora = QDateTime(QDate(2004, 3, 6), QTime(0, 0, 5));
    ASSERT_TRUE(r.CambioGiorno());
    EXPECT_EQ(ModoRegistro(r.ArchivioGiorno()), "wal");
    // Leaving WAL mode on the last connection folds the log in and deletes it, so the file can be
    // copied alone.
    EXPECT_FALSE(EsisteFile(ieri + "-wal"));
    EXPECT_EQ(ModoRegistro(ieri, dir.password()), "delete");
    EXPECT_EQ(Eventi(ieri, dir.password()).size(), 3);
    ASSERT_TRUE(r.RegistraEvento(Riga("R/A-000012345X..")));

    // End of the program, then a restart on the same day: WAL again.
    r.ChiudiArchivioGiorno();
    EXPECT_EQ(ModoRegistro(oggi, dir.password()), "delete");
    {
        // A second reception stands for the restarted program. The scope ends it before the final
        // count.
        Ricezione dopo;
        dopo.ImpostaContesto(ContestoProgramma());
        ASSERT_TRUE(dopo.ApriAnagrafica());
        ASSERT_TRUE(dopo.ApriArchivioGiorno());
        EXPECT_EQ(ModoRegistro(dopo.ArchivioGiorno()), "wal");
        ASSERT_TRUE(dopo.RegistraEvento(Riga("R/A-000012345X..")));
        // A reader holding the archive at the change of day: the switch
        // gives way, the archive stays in WAL mode and keeps every event.
        Archivio lettore;
        ASSERT_TRUE(lettore.Apri(oggi, dir.password(), Archivio::Scrittura::Lettura));
        Recordset rs;
        ASSERT_TRUE(rs.Apri(lettore, sql::EventiPerDataOraProg, Recordset::Snapshot));
        EXPECT_EQ(rs.NumeroRecord(), 2);
        orologio.ora = QDateTime(QDate(2004, 3, 7), QTime(0, 0, 1));
        ASSERT_TRUE(dopo.RegistraEvento(Riga("R/A-000012345X..")));
        EXPECT_EQ(dopo.GiornoCorrente(), "07-03-2004");
        EXPECT_EQ(Eventi(oggi, dir.password()).size(), 2);
        EXPECT_EQ(Eventi(PercorsoGiorno(ContestoProgramma(), "07-03-2004"), dir.password()).size(), 1);
    }
    EXPECT_EQ(Eventi(oggi, dir.password()).size(), 2);
}

#ifdef ZTR_SIM_PATH
TEST(RicezioneDalSimulatore, RigheDallInterfacciaFinoAllArchivio)
{
    test::ProgrammaConSimulatore programma({{"12345", "TX", "", ""}, {"4711", "DKS", "", ""}});
    ASSERT_NO_FATAL_FAILURE(programma.Avvia());
    test::Simulatore &sim = programma.sim;
    test::CartellaProgramma &dir = programma.dir;
    test::RispostaMessaggi &messaggi = programma.operatore;
    MDIForm1 &w = programma.w();
    EXPECT_EQ(StatoInterfaccia, 0);
    EXPECT_EQ(w.Immagine(6), "Immagini/Led_V.bmp");
    w.MostraDiagnostica();
    auto *diag = w.findChild<frmUtility *>();
    ASSERT_TRUE(diag);
    const auto mostrato = [diag](const char *nome) {
        return diag->findChild<QLineEdit *>(QLatin1String(nome))->text();
    };

    // Stored events, read as another reader of today's archive would.
    struct {
        // Counts through a new connection at each call, so a wait sees what the link's thread has
        // committed meanwhile.
        MDIForm1 &w;
        QString password;
        int NumeroRecord() const { return int(Eventi(PercorsoGiorno(ContestoProgramma(), w.Link().GiornoCorrente()), password).size()); }
    } eventi{w, dir.password()};
    // The last code the link published.
    bool NuovoEvento = false;
    QString UltimoCodice, UltimoTipo;
    // With w as context the slot runs on the window's thread, so these variables are not shared
    // with the link's thread.
    QObject::connect(&w.Link(), &Collegamento::CodiceRicevuto, &w, [&](const EventoDecodificato &e) {
        NuovoEvento = true;
        UltimoCodice = e.codice;
        UltimoTipo = e.tipo;
    });
    // NuovoEvento must be cleared before the command is sent; otherwise an earlier event with the
    // same code would end the wait at once.
    auto attendiCodice = [&](const QString &c) {
        return QTest::qWaitFor([&] { return NuovoEvento && UltimoCodice == c; }, 5000);
    };
    NuovoEvento = false;
    sim.comando("R A 12345 X .");
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventi.NumeroRecord() == 1; }, 5000));
    // Stored on the link's thread: what it told meanwhile is delivered first.
    w.Link().Sincronizza();
    EXPECT_EQ(UltimoTipo, "TX");

    // A keypad code equal to a registered transmitter code is stored.
    sim.comando("K C 12345 . D");
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventi.NumeroRecord() == 2; }, 5000));
    w.Link().Sincronizza();
    EXPECT_EQ(mostrato("txtCodice"), "12345");
    EXPECT_EQ(mostrato("txtCanale"), "C - " + msgDisabled.toUpper());
    EXPECT_EQ(mostrato("txtTipo"), "DKS");

    // Unregistered: published and shown, not stored.
    NuovoEvento = false;
    sim.comando("R B 999 X .");
    ASSERT_TRUE(attendiCodice("999"));
    EXPECT_EQ(mostrato("txtCanale"), "B - " + msgEnabled.toUpper());
    EXPECT_EQ(eventi.NumeroRecord(), 2);

    // Malformed lines change nothing; the marker after them shows they were read.
    NuovoEvento = false;
    sim.comando(R"(raw R/A-00001234X..\r\n)");
    sim.comando(R"(raw R/A-0000123456X..\r\n)");
    sim.comando(R"(raw R:A-000012345X..\r\n)");
    sim.comando("R A 0 X .");
    ASSERT_TRUE(attendiCodice(""));
    EXPECT_EQ(eventi.NumeroRecord(), 2);

    // A stream without line feeds is bounded and the next line still counts.
    sim.comando("raw " + QString(20000, 'R'));
    // Ends the overlong line, so that the next command starts a new one.
    sim.comando(R"(raw \r\n)");
    NuovoEvento = false;
    sim.comando("R A 555 X .");
    ASSERT_TRUE(attendiCodice("555"));
    EXPECT_LE(w.Link().LunghezzaRiga(), Ricezione::LimiteBuffer);

    // A 128 between lines asks for an identification; reception goes on.
    sim.comando("char 128");
    // IC from the simulator shows that the program has answered the 128.
    ASSERT_TRUE(sim.attendi("IC"));
    sim.comando(R"(raw R/D-000004711X..\r\n)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventi.NumeroRecord() == 3; }, 5000));

    const auto memorizzati = Eventi(PercorsoGiorno(ContestoProgramma(), w.Link().GiornoCorrente()), dir.password());
    ASSERT_EQ(memorizzati.size(), 3);
    EXPECT_EQ(memorizzati[0].mid(3, 4), (QStringList{"TX", "A", "", ""}));
    EXPECT_EQ(memorizzati[1].mid(3, 4), (QStringList{"DKS", "C", "X", "X"}));
    EXPECT_EQ(memorizzati[2][0], "4711");
    EXPECT_EQ(memorizzati[2][4], "D");
    EXPECT_TRUE(messaggi.testi.isEmpty());
}

// Storing fails while the program runs: the operator is told once, without
// reception stopping; the status bar counts the waiting events; they are
// stored with their own time at the next refresh once storing works.
TEST(RicezioneDalSimulatore, UnGuastoDellArchivioSiDiceUnaVoltaEGliEventiAspettano)
{
    test::Simulatore sim;
    ASSERT_TRUE(sim.avviato());
    test::Principale p({"COM1=" + sim.dispositivo()});
    ASSERT_TRUE(sim.attendi("IC"));
    ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(p.dir->percorso("Archivi/Anagraficoorg.orv"),
        p.dir->percorso("Archivi/Anagrafico.orv"), p.dir->password(), {{"12345", "TX", "", ""}}));
    MDIForm1 &w = *p.w;
    w.objLstUtenti_Chiudi(1);
    ASSERT_TRUE(p.operatore.prendi().isEmpty());
    // The operator stops answering, so the message box stays open while further lines arrive.
    p.operatore.sospendi(true);
    // Only inserting fails; an empty text lets an operation go ahead. Appending still works, so
    // the events can reach the recovery file.
    test::ImpostaGuasto([](test::Operazione o, const QString &) {
        return o == test::Operazione::Inserisci ? QStringLiteral("database or disk is full") : QString();
    });
    auto inAttesa = [&](int n) {
        return QTest::qWaitFor([&] { return w.Pannello(4)->text() == msgEventsPending + QString::number(n); },
                               5000);
    };
    sim.comando("R A 12345 X .");
    ASSERT_TRUE(inAttesa(1));
    // The box is open and the next line is still received.
    sim.comando("R B 12345 X .");
    ASSERT_TRUE(inAttesa(2));
    QList<QPointer<QMessageBox>> aperti;   // the box deletes itself when answered
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(t); b && b->isVisible())
            aperti << b;
    // Two events have failed, but one box is open: the second failure is not told again.
    ASSERT_EQ(aperti.size(), 1);
    const QString testo = aperti[0]->text();
    EXPECT_TRUE(testo.startsWith(msgEventsNotStored));
    EXPECT_TRUE(testo.contains(w.Link().PercorsoGiorno()));
    EXPECT_TRUE(testo.contains("disk is full"));
    EXPECT_TRUE(testo.contains(w.Link().PercorsoRecupero()));
    p.operatore.sospendi(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aperti[0] || !aperti[0]->isVisible(); }, 5000));

    test::ImpostaGuasto({});
    // The timer's slot is called directly, to retry the waiting events now instead of at its next
    // tick.
    w.tmrRefresh_Timer();
    EXPECT_TRUE(w.Pannello(4)->text().isEmpty());
    const auto memorizzati = Eventi(PercorsoGiorno(ContestoProgramma(), w.Link().GiornoCorrente()), p.dir->password());
    ASSERT_EQ(memorizzati.size(), 2);
    EXPECT_EQ(memorizzati[0][4], "A");
    EXPECT_EQ(memorizzati[1][4], "B");
    EXPECT_EQ(p.operatore.prendi().size(), 1);
}

// Events wait while the disk is full and are in the recovery file at once.
// Space freed and SIGTERM at the same moment: the program ends as its own
// end does, every event stored, nothing beside today's archive, the port
// closed. With nowhere to write them, the menu's end asks the operator and
// a signal's end writes them to the standard error output.
class FineConEventiInAttesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.avviato());
        p = std::make_unique<test::Principale>(QStringList{"COM1=" + sim.dispositivo()});
        ASSERT_TRUE(sim.attendi("IC"));
        ASSERT_NO_FATAL_FAILURE(test::CreaAnagrafica(p->dir->percorso("Archivi/Anagraficoorg.orv"),
            p->dir->percorso("Archivi/Anagrafico.orv"), p->dir->password(), {{"12345", "TX", "", ""}}));
        p->w->objLstUtenti_Chiudi(1);
        // A raised SIGTERM reaches the window through this connection; without it TerminaDaSegnale
        // would not run.
        QObject::connect(&fine, &FineDaSegnale::Richiesta, p->w.get(), &MDIForm1::TerminaDaSegnale);
    }
    void TearDown() override
    {
        // Both settings outlive the test, so they are reset here for the tests that follow, even
        // when an assertion stopped the body early.
        test::ImpostaGuasto({});
        NessunaDomanda(false);
    }
    // With false, inserting fails and the recovery file still takes the events; with true,
    // appending fails as well and neither file can take them.
    static void Pieno(bool ancheIlRecupero)
    {
        test::ImpostaGuasto([ancheIlRecupero](test::Operazione o, const QString &) {
            return o == test::Operazione::Inserisci || (ancheIlRecupero && o == test::Operazione::Accoda)
                ? QStringLiteral("No space left on device") : QString();
        });
    }
    bool InAttesa(int n)
    {
        return QTest::qWaitFor([&] { return p->w->Pannello(4)->text() == msgEventsPending + QString::number(n); },
                               5000);
    }
    QString Oggi() const { return PercorsoGiorno(ContestoProgramma(), p->w->Link().GiornoCorrente()); }

    // Members are destroyed in reverse order: the signal object, then the program, then the
    // simulator, whose device must outlast the open port.
    test::Simulatore sim;
    std::unique_ptr<test::Principale> p;
    FineDaSegnale fine;
};

TEST_F(FineConEventiInAttesa, SpazioLiberatoESigtermInsiemeNienteSiPerde)
{
    Pieno(false);
    sim.comando("R A 12345 X .");
    sim.comando("R B 12345 X .");
    ASSERT_TRUE(InAttesa(2));
    const QString recupero = p->w->Link().PercorsoRecupero();
    // Both events are in the recovery file while storing still fails, one line per event starting
    // with its code.
    EXPECT_EQ(QString::fromUtf8(test::Contenuto(recupero)).count("12345;"), 2);
    const QString oggi = Oggi();

    // The test calls no refresh after lifting the fault, so storing the two events is left to the
    // end of the program.
    test::ImpostaGuasto({});
    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->w->isVisible(); }, 5000));
    EXPECT_FALSE(p->w->Link().PortaAperta());
    const auto memorizzati = Eventi(oggi, p->dir->password());
    ASSERT_EQ(memorizzati.size(), 2);
    EXPECT_EQ(memorizzati[0][4], "A");
    EXPECT_EQ(memorizzati[1][4], "B");
    // A leftover of these would mean the archive was not closed in rollback mode with its log
    // folded in.
    for (const char *accanto : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(oggi + accanto)) << accanto;
    EXPECT_FALSE(QFile::exists(recupero));
}

TEST_F(FineConEventiInAttesa, SenzaUnPostoDoveScriverliIlMenuChiedeEIlSegnaleLiScrive)
{
    Pieno(true);
    sim.comando("R A 12345 X .");
    ASSERT_TRUE(InAttesa(1));
    // Empties the list of messages, so that the one counted below is the question about leaving.
    p->operatore.prendi();
    // No keeps the program open: the window must still be visible afterwards.
    p->operatore.risposta = QMessageBox::No;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p->w->MenuPrincipaliAbilitati() && Azione(*p->w, "mnuExit")->isEnabled(); }, 5000));
    Azione(*p->w, "mnuExit")->trigger();   // the question is answered before it returns
    const QStringList testi = p->operatore.prendi();
    const QString domanda = testi.value(0);
    ASSERT_EQ(testi.size(), 1) << testi.join("|").toStdString();
    EXPECT_TRUE(domanda.startsWith(msgEventsWouldBeLost.arg(1).left(10))) << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(Oggi()));
    EXPECT_TRUE(p->w->isVisible());

    // The signal asks nothing; the lines go to the standard error output.
    const QString uscita = p->dir->percorso("stderr.txt");
    // The descriptor itself is redirected, which catches output written through stderr as well as
    // straight to descriptor 2. The copy in salvato brings it back.
    const int salvato = ::dup(2);
    const int fd = ::open(QFile::encodeName(uscita).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    ::raise(SIGTERM);
    // The result is kept and asserted after the descriptor is restored, otherwise a failure would
    // return with standard error still going to the file.
    const bool chiusa = QTest::qWaitFor([&] { return !p->w->isVisible(); }, 5000);
    // Text still buffered has to go out before descriptor 2 changes back, or it would miss the
    // file.
    std::fflush(stderr);
    ::dup2(salvato, 2);
    ::close(salvato);
    ASSERT_TRUE(chiusa);
    const QString testo = QString::fromUtf8(test::Contenuto(uscita));
    EXPECT_TRUE(testo.startsWith("Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n12345;")) << testo.toStdString();
}
#endif
