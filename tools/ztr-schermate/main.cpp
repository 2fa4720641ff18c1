// Takes the screenshots of the software manual: runs the program's windows
// offscreen against the interface simulator and saves them as PNG files.
//   ztr-schermate OUTPUT_FOLDER ZTR_SIM IMMAGINI_FOLDER [LANGUAGES]
// LANGUAGES: comma-separated among it, en, fr, de (default it,en). Under a
// window system (QT_QPA_PLATFORM=xcb) the windows look as the operator sees them.
#include "app/avvio.h"
#include "app/globali.h"
#include "app/ui/mdiform1.h"
#include "archive/archivio.h"
#include "help/ui/frminfo.h"
#include "help/ui/frmistruzioni.h"
#include "help/ui/frmmessage.h"
#include "link/collegamento.h"
#include "link/ui/frmconfint.h"
#include "link/ui/frmimpcom.h"
#include "link/ui/frmtempochk.h"
#include "lang/ui/frmlingua.h"
#include "security/passwords.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"
#include "security/ui/password_ui.h"
#include "link/ui/frmutility.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "registry/ui/frmaddcod.h"
#include "registry/ui/frminscodice.h"
#include "registry/ui/frmlstutenti.h"
#include "registry/ui/frmrepdoppioni.h"
#include "schedule/ui/frmferie.h"
#include "schedule/ui/frmsettimana.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace ztr;

namespace {

// Keeps the event loop turning for ms milliseconds, so that timers, painting and the serial link
// go on working while the caller waits; a plain sleep would freeze the windows about to be
// photographed. With 0 it returns without handling any event.
void Attendi(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Saves one window as a picture. A null pointer counts as a failure, so the result of Trova can be
// passed straight in.
bool Salva(QWidget *w, const QString &file)
{
    if (!w)
        return false;
    // For a child form the widget returned by Sotto() is grabbed in place of the form. The main
    // window is not a FinestraFiglia, so the cast gives null and it is grabbed itself. grab()
    // renders the widget rather than copying the screen, which is why it also works offscreen.
    QWidget *cornice = w;
    if (auto *f = qobject_cast<FinestraFiglia *>(w); f && f->Sotto())
        cornice = f->Sotto();
    const bool ok = cornice->grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    return ok;
}

// Finds the first form of type W below the main window, skipping those that are hidden. isHidden()
// looks at the widget's own state, so a form still counts while one of its parents is not shown.
template <class W> W *Trova(MDIForm1 &m)
{
    for (W *w : m.findChildren<W *>())
        if (!w->isHidden())
            return w;
    return nullptr;
}

// Presses the button with this object name. click() runs directly connected slots before it
// returns. A missing form or button is passed over silently, so a misspelt name shows up only as a
// window that stays open.
void Clicca(QWidget *w, const char *nome)
{
    if (w)
        if (auto *b = w->findChild<QPushButton *>(QString::fromLatin1(nome)))
            b->click();
}

// Takes the whole set of pictures for one language in a temporary program folder, with its own
// simulator process. Returns false at once if the preparation fails; after that, a picture that
// cannot be saved only makes the final result false.
bool Schermate(const QString &uscita, const QString &sim, const QString &immagini, const QString &manuali,
               int lingua, const QString &sigla)
{
    QTemporaryDir dir;
    const QString archivi = dir.path() + QLatin1Char('/') + nomi::Archivi();
    QDir().mkpath(archivi);
    QDir().mkpath(dir.path() + QStringLiteral("/Immagini"));
    for (const QString &f : QDir(immagini).entryList(QDir::Files))
        QFile::copy(immagini + QLatin1Char('/') + f, dir.path() + QStringLiteral("/Immagini/") + f);
    QDir().mkpath(dir.path() + QStringLiteral("/Istruzioni"));
    for (const QString &f : QDir(manuali).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        QFile::copy(manuali + QLatin1Char('/') + f, dir.path() + QStringLiteral("/Istruzioni/") + f);
    // The password has to exist before the models are created with it; the nested call guarantees
    // that order.
    CreaModelli(archivi, CreaPasswordArchivi(archivi));

    QProcess p;
    p.start(sim, {});
    // The simulator starts before the settings are written because they need the device name,
    // which it prints as its first output line. Up to five seconds are allowed for that line.
    if (!p.waitForStarted() || !p.waitForReadyRead(5000))
        return false;
    const QString dispositivo = QString::fromUtf8(p.readLine()).trimmed();
    // Sends one command line to the simulator's standard input and waits until it is written, not
    // until it is carried out. Callers follow it with Attendi() where the effect must be visible.
    auto comando = [&](const char *c) {
        p.write(QByteArray(c) + '\n');
        p.waitForBytesWritten();
    };

    QFile impost(dir.path() + QLatin1Char('/') + nomi::Impostazioni());
    impost.open(QIODevice::WriteOnly);
    // The first arg() fills the language number and the second the device: Italian gives LINGUA=1,
    // and COM1 receives the pseudo-terminal's path.
    impost.write(QStringLiteral("COM=1\r\nLINGUA=%1\r\nNUMEVOD=25\r\nCHECK=60\r\nPRN=-1\r\nCOM1=%2\r\n")
                     .arg(lingua).arg(dispositivo).toUtf8());
    // Closing flushes the text to disk, so the settings are complete before PreparaAvvio() runs on
    // this folder.
    impost.close();
    ImpostaCartellaProgramma(dir.path());
    if (!PreparaAvvio())
        return false;
    {
        // A few users, two of them colliding once truncated.
        Archivio db;
        // Declared after the archive, so it is destroyed before it. The enclosing block ends the
        // use of both before the main window is created.
        Recordset rs;
        if (!db.Apri(Percorso(nomi::Registro()), PasswordArchivi)
            || !rs.Apri(db, QString::fromLatin1(sql::UtentiPerCodice), Recordset::Dynaset))
            return false;
        // The codes 165535 and 265535 share their last five digits, 65535, which gives the
        // duplicates window a pair to show.
        const char *utenti[][5] = {
            {"12345", "TX", "Rossi", "Mario", "Portineria"},
            {"165535", "TX", "Bianchi", "Anna", ""},
            {"265535", "TX", "Verdi", "Luca", "Magazzino"},
            {"4711", "DKS", "Neri", "Paola", "Ufficio 2"},
            {"70001", "TX", "Gallo", "Carlo", ""},
        };
        for (const auto &u : utenti) {
            rs.Aggiungi();
            // Same order as the columns of utenti, since the index i is used for both.
            const char *campi[] = {"Codice", "Tipo", "Cognome", "Nome", "Note"};
            for (int i = 0; i < 5; ++i)
                rs.Imposta(QString::fromLatin1(campi[i]), QString::fromUtf8(u[i]));
            rs.Aggiorna();
        }
    }

    // Collected with &=, which does not short-circuit: after a failed picture the later ones are
    // still taken.
    bool ok = true;
    {
        MDIForm1 w;
        w.Carica();
        // A fixed size keeps the pictures alike from one language to the next.
        w.setGeometry(0, 0, 1000, 640);
        Attendi(300);
        // Calls the timer's handler directly instead of depending on when the timer fires.
        w.tmrShow_Timer();
        Attendi(300);

        // The diagnostics window is opened before the event is sent, so that it is there to
        // receive it. The event carries 12345, the code of the first sample user. The window stays
        // open for the main picture too and is closed only afterwards.
        w.MostraDiagnostica();
        comando("R A 12345 X .");
        Attendi(500);
        ok &= Salva(Trova<frmUtility>(w), uscita + QStringLiteral("/diagnostica_") + sigla + QStringLiteral(".png"));
        ok &= Salva(&w, uscita + QStringLiteral("/principale_") + sigla + QStringLiteral(".png"));
        Trova<frmUtility>(w)->ChiudiFinestra();

        w.mnuLetConfInt_Click();
        Attendi(800);
        ok &= Salva(Trova<frmConfInt>(w), uscita + QStringLiteral("/configurazione_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmConfInt>(w), "cmdOk");

        w.mnuImpCom_Click();
        Attendi(600);
        ok &= Salva(Trova<frmImpCom>(w), uscita + QStringLiteral("/porta_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmImpCom>(w), "cmdAnnulla");
        Attendi(300);

        // Provokes the warning without a real wait: the simulator stops answering, the check
        // interval is set to one minute and its beat is called by hand.
        comando("silent on");
        Attendi(200);
        w.Link().ImpostaMinutiControllo(1);
        w.Link().BattitoControllo();
        Attendi(300);
        ok &= Salva(Trova<frmMessage>(w), uscita + QStringLiteral("/avviso_") + sigla + QStringLiteral(".png"));
        // The simulator answers again before byte 128 is sent. No button is pressed on the warning
        // here; the link gets a second and a half before the next window opens.
        comando("silent off");
        comando("char 128");
        Attendi(1500);

        w.mnuAbout_Click();
        Attendi(300);
        ok &= Salva(Trova<frmInfo>(w), uscita + QStringLiteral("/informazioni_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmInfo>(w), "cmdOk");

        w.mnuImpContZtr_Click();
        Attendi(200);
        ok &= Salva(Trova<frmTempochk>(w), uscita + QStringLiteral("/controllo_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmTempochk>(w), "cmdAnnulla");
        w.mnuLingua_Click();
        Attendi(200);
        ok &= Salva(Trova<frmLingua>(w), uscita + QStringLiteral("/lingua_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmLingua>(w), "cmdAnnulla");
        w.mnuAttPass_Click(PassUtenti);
        Attendi(200);
        ok &= Salva(Trova<frmInsPass>(w), uscita + QStringLiteral("/inspass_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmInsPass>(w), "cmdAnnulla");
        w.ApriPassProg(PassDiagnostica, false);
        Attendi(200);
        ok &= Salva(Trova<frmPassProg>(w), uscita + QStringLiteral("/passprog_") + sigla + QStringLiteral(".png"));
        Clicca(Trova<frmPassProg>(w), "cmdAnnulla");

        // Two manuals open together, as the operator sees the work area.
        w.findChild<QAction *>(QStringLiteral("mnuIstrZTR"))->trigger();
        w.findChild<QAction *>(QStringLiteral("mnuIstrSwZTR"))->trigger();
        Attendi(800);
        ok &= Salva(&w, uscita + QStringLiteral("/istruzioni_") + sigla + QStringLiteral(".png"));
        // Either pointer may be null if its manual did not open. Both windows are closed so that
        // they do not lie over the following ones.
        for (FinestraFiglia *f : {w.Figlia(MDIForm1::Figlie::Istr710), w.Figlia(MDIForm1::Figlie::IstrSW)})
            if (f)
                f->ChiudiFinestra();
        Attendi(200);

        // The user list (truncated codes of protocol 3) and its child windows.
        Protocollo = 3;
        w.mnuUtenti_Click();
        Attendi(600);
        // This pointer is used until cmdChiudi is pressed, because the three windows below are
        // opened from the list's own buttons. Without the list there is nothing to open them from,
        // so the run ends here.
        auto *lista = Trova<frmLstUtenti>(w);
        if (!lista)
            return false;
        ok &= Salva(lista, uscita + QStringLiteral("/lista_utenti_") + sigla + QStringLiteral(".png"));
        Clicca(lista, "cmdNuovo");
        Attendi(300);
        if (auto *codice = Trova<frmInsCodice>(w)) {
            // The code is typed only for the picture; cmdAnnulla then leaves without confirming
            // it.
            codice->findChild<QLineEdit *>(QStringLiteral("txtCodice"))->setText(QStringLiteral("4242"));
            ok &= Salva(codice, uscita + QStringLiteral("/codice_") + sigla + QStringLiteral(".png"));
            Clicca(codice, "cmdAnnulla");
        }
        Clicca(lista, "cmdPrecod");
        Attendi(300);
        if (auto *precod = Trova<frmAddCod>(w)) {
            precod->findChild<QLineEdit *>(QStringLiteral("txtNumTrasm"))->setText(QStringLiteral("50"));
            precod->findChild<QLineEdit *>(QStringLiteral("txtCodPart"))->setText(QStringLiteral("300000"));
            ok &= Salva(precod, uscita + QStringLiteral("/precodificati_") + sigla + QStringLiteral(".png"));
            Clicca(precod, "cmdAnnulla");
        }
        Clicca(lista, "cmdDoppioni");
        Attendi(300);
        if (auto *doppioni = Trova<frmRepDoppioni>(w)) {
            ok &= Salva(doppioni, uscita + QStringLiteral("/doppioni_") + sigla + QStringLiteral(".png"));
            Clicca(doppioni, "cmdOk");
        }
        Clicca(lista, "cmdChiudi");
        Attendi(200);

        // The two schedule editors with a few entries, the last one chosen.
        auto compila = [](QWidget *f, const char *primo, const char *secondo,
                          std::initializer_list<std::pair<const char *, const char *>> righe) {
            // For each pair, fills the two fields and presses cmdAggiungi, so the entries are
            // added in the order given.
            for (const auto &r : righe) {
                f->findChild<QLineEdit *>(QString::fromLatin1(primo))->setText(QString::fromLatin1(r.first));
                f->findChild<QLineEdit *>(QString::fromLatin1(secondo))->setText(QString::fromLatin1(r.second));
                Clicca(f, "cmdAggiungi");
            }
        };
        w.mnuFascieOr_Click();
        auto *settimana = Trova<frmSettimana>(w);
        compila(settimana, "txtOraIn", "txtOraFine", {{"07:30", "12:30"}, {"14:00", "19:00"}, {"08:00", "12:00"}});
        settimana->dbgrdSettimana_DblClick(2, 5);
        // Cells count from zero: row 2 is the third row, matching the three time ranges entered
        // above.
        settimana->findChild<QTableWidget *>()->setCurrentCell(2, 7);
        Attendi(300);
        ok &= Salva(settimana, uscita + QStringLiteral("/settimana_") + sigla + QStringLiteral(".png"));
        w.mnuProgFerie_Click();
        auto *ferie = Trova<frmFerie>(w);
        // The second period runs across the end of the year, from December 2004 into January 2005.
        compila(ferie, "txtDalGiorno", "txtAlGiorno", {{"01/08/2004", "22/08/2004"}, {"24/12/2004", "06/01/2005"}});
        Attendi(300);
        ok &= Salva(ferie, uscita + QStringLiteral("/ferie_") + sigla + QStringLiteral(".png"));

        w.ChiudiDaProgramma();
    }
    // The simulator is stopped only after the main window has been destroyed, so the device stays
    // present while the program closes. If it has not ended within three seconds, the QProcess
    // destructor kills it.
    p.terminate();
    p.waitForFinished(3000);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which reads the variable when it is constructed. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted after QApplication has removed the options it recognises from argc and argv.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: ztr-schermate OUTPUT_FOLDER ZTR_SIM IMMAGINI_FOLDER [it,en,fr,de]\n");
        return 2;
    }
    const QString uscita = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(uscita);
    const QString immagini = QString::fromLocal8Bit(argv[3]);
    // The manuals are built beside the pictures.
    const QString manuali = QDir(immagini).absoluteFilePath(QStringLiteral("../Istruzioni"));
    const QStringList sigle = {QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")};
    const QStringList scelte = QString::fromLocal8Bit(argc == 5 ? argv[4] : "it,en").split(QLatin1Char(','));
    bool ok = true;
    for (const QString &sigla : scelte) {
        // Language numbers start at 1: "fr" is at index 2 and becomes 3. An unknown name gives -1
        // and so 0, which the next test refuses. Names are not trimmed, so a space after a comma
        // makes one unknown.
        const int lingua = int(sigle.indexOf(sigla)) + 1;
        if (lingua < 1) {
            // The names are checked one at a time, so with "it,xx" the Italian pictures are
            // already saved when the tool stops with status 2.
            std::fprintf(stderr, "unknown language %s\n", qPrintable(sigla));
            return 2;
        }
        ok &= Schermate(uscita, QString::fromLocal8Bit(argv[2]), immagini, manuali, lingua, sigla);
    }
    return ok ? 0 : 1;
}
