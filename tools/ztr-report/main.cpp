// ztr-report: the event search without a window, for scheduled exports. It
// reads the day archives of a program folder (also while the program runs)
// and writes the result as .xls, .xlsx, .csv or a PDF of the search listing.
// Built twice: ztr-report loads Qt Core and the libraries of the archives and
// of the spreadsheets only, and for a PDF or the central database runs
// ztr-report-completo, built with ZTR_REPORT_COMPLETO, which also loads Qt's
// graphical side and the database client.
#include "app/globali.h"
#include "app/impostazioni.h"
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "events/esporta.h"
#include "events/esportaricerca.h"
#include "events/fogliopresenze.h"
#include "events/ricerca.h"
#include "events/righe.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"
#include "util/orologio.h"
#include "presenze.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

#ifdef ZTR_REPORT_COMPLETO
#include "events/listini.h"
#include "forward/centrale.h"
#include "print/stampa.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <optional>
#endif

using namespace ztr;

namespace {

// These are the exit statuses that scheduled jobs see; GiorniSaltati means that the file was
// written but lacks some days. The help text below names the same numbers.
enum Uscita { Fatto = 0, Fallito = 1, ArgomentiErrati = 2, GiorniSaltati = 3 };

const char Aiuto[] =
    "Writes the events of a range of days to a file, as the event search of the\n"
    "program does. The output file's extension chooses the format: .xls (Excel\n"
    "97-2003, at most 65,535 events), .xlsx, .csv (UTF-8, \";\"-separated) or .pdf\n"
    "(the event-search listing). Omitted filters take the window's defaults.\n"
    "\n"
    "Exit status: 0 written; 1 failure (unreadable folder, file not written,\n"
    "result too large for .xls); 2 bad arguments; 3 written, but the archives\n"
    "of some days could not be read (named on the standard error).\n"
    "\n"
    "With --source central the events come from the central database that the\n"
    "sites forward to (PostgreSQL), with the site as the first column; --sites\n"
    "chooses them (default all).\n"
    "\n"
    "Installed by the package, ztr-report works on the user's own program folder\n"
    "unless --home names another.\n"
    "\n"
    "Example: ztr-report --from 01/03/2024 --to 31/03/2024 \\\n"
    "           --types TX --channels AB --output marzo.xlsx\n"
    "         ztr-report --source central --central service=ztr --sites nord,sud \\\n"
    "           --from 01/03/2024 --to 31/03/2024 --output marzo.pdf\n"
    "\n"
    "With --attendance the same filters give an attendance report instead: per\n"
    "user and calendar day the first and last event and the time between\n"
    "(daily), per user and month the days present and the total time (monthly),\n"
    "or both beside the events (all). As .xlsx (one sheet each), .csv (daily or\n"
    "monthly) or .pdf (one listing each).";

// The refusal of a too large .xls on one line, in English as the other errors.
QString TroppiPerXls(qint64 righe)
{
    // The text is asked for in English whatever language is loaded, and its line breaks become
    // spaces to keep the error on one line.
    return TestoMessaggio(&msgTooManyEventsXls, LinguaInglese).arg(righe).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// Gives the code back, so that a caller can report and leave in one return statement.
int Errore(const QString &testo, int codice)
{
    std::fprintf(stderr, "ztr-report: %s\n", testo.toLocal8Bit().constData());
    return codice;
}

// The names of the registry, read in place without writing to it; a
// registry that cannot be read so (a log to bring in first) is read from a
// private copy, as the window does.
bool CaricaNomi(const Contesto &ctx, Nominativi *nomi, QString *errore)
{
    const QString anagrafico = ctx.Percorso(nomi::Registro());
    {
        // The inner block closes the registry before the copy below is tried.
        Archivio db;
        if (db.Apri(anagrafico, ctx.passwordArchivi, Archivio::Scrittura::Lettura) && nomi->Carica(db, errore))
            return true;
    }
    // The folder and the copy in it are removed when the function returns; by then the names are
    // in memory.
    QTemporaryDir lavoro;
    if (!lavoro.isValid()) {
        *errore = QStringLiteral("cannot create a temporary folder: ") + lavoro.errorString();
        return false;
    }
    const QString copia = lavoro.filePath(QStringLiteral("AnaCon.orv"));
    // Drops the message of the attempt in place, so that a failure reports the copy's own error.
    errore->clear();
    return CopiaArchivio(anagrafico, copia, ctx.passwordArchivi, errore) && nomi->Carica(copia, ctx.passwordArchivi, errore);
}

// Declared ahead because RapportoCentrale uses it before its definition.
QString TestoScritti(int lingua, qint64 eventi, const QString &file);

#ifdef ZTR_REPORT_COMPLETO
// The site column in front of the search listing's columns.
DescrizioneListino ListinoCentrale()
{
    // The width is in the listing's own units. One more is added for the rule between the site and
    // the next column, so everything after it moves by 11.
    constexpr int larghezzaSito = 10;
    DescrizioneListino d = ListinoRicercaEventi;
    d.larghezza += larghezzaSito + 1;
    d.banda = d.larghezza;
    // The existing frame positions move right, then a new one at 0 opens the site column: a
    // position of 5 becomes 16.
    for (int &c : d.cornice)
        c += larghezzaSito + 1;
    d.cornice.prepend(0);
    // The site's text does not come through the field named here: RapportoCentrale puts it in
    // front of each row's values, so this column must stay first.
    d.colonne.prepend({&msgFwdSite, nullptr, false, Regola::Centro, Campo::Note, Regola::Sinistra, larghezzaSito,
                       nullptr, 0});
    return d;
}

// The report from the central database, to a spreadsheet or a PDF.
int RapportoCentrale(const ImpostazioniPostgres &imp, const FiltriRicerca &f, const QStringList &siti,
                     const QString &file, bool pdf, FormatoFoglio formato, int lingua)
{
    // A spreadsheet is written row by row while the database is read; a PDF first gathers its rows
    // in memory and is laid out afterwards. In the first case scrittore is set, in the second it
    // stays null.
    QString errore;
    qint64 totale = 0, scritte = 0;
    const DescrizioneListino listino = ListinoCentrale();
    QVector<QStringList> righe;
    std::unique_ptr<ScrittoreFoglio> scrittore;
    bool troppe = false, fallita = false;
    if (!pdf) {
        scrittore = CreaScrittore(formato);
        // The site's header goes in front of the usual ones, in the same order as the cells added
        // below. A file that cannot be started ends the run before the database is asked.
        if (!scrittore->Inizia(file, NomeFoglioEsportazione(), QStringList{msgFwdSite} + IntestazioniEsportazione()))
            return Errore(scrittore->UltimoErrore(), Fallito);
    }
    // The function returns true to go on and false to stop. When it stops, it leaves the reason in
    // troppe or fallita, which are looked at after the call.
    const bool ok = LeggiCentrale(imp, f, siti, [&](const QString &sito, const RigaEvento &r) {
        if (pdf) {
            QStringList v = ValoriRiga(ListinoRicercaEventi, r);
            v.prepend(sito);
            righe << v;
            return true;
        }
        // A maximum of 0 means no limit. The comparison uses the total, not the rows written so
        // far, so a result that is too large can be refused without filling the sheet first.
        if (scrittore->RigheMassime() > 0 && totale > scrittore->RigheMassime()) {
            troppe = true;
            return false;
        }
        if (!scrittore->AggiungiRiga({sito, r.Cognome, r.Nome, r.Tipo, r.Canale, r.AbCh, r.Data, r.Ora, r.ZtrDis})) {
            fallita = true;
            return false;
        }
        ++scritte;
        return true;
    }, &totale, &errore);
    if (!ok)
        return Errore(errore, Fallito);
    // Leaves before Termina, so a result that is too large is never completed as a file.
    if (troppe)
        return Errore(TroppiPerXls(totale), Fallito);
    // Termina runs only if no row failed. The writer can be used in the error line because fallita
    // is set only when there is one.
    if (fallita || (scrittore && !scrittore->Termina()))
        return Errore(scrittore->UltimoErrore(), Fallito);
    if (pdf) {
        // The PDF is begun only after the query has succeeded, so a failed query leaves an
        // existing file of that name alone.
        QPdfWriter w(file);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(600);
        if (!StampaListino(&w, listino, righe, &errore))
            return Errore(errore.isEmpty() ? QStringLiteral("cannot write ") + file : errore, Fallito);
        scritte = righe.size();
    }
    std::fprintf(stderr, "ztr-report: %s\n", TestoScritti(lingua, scritte, file).toLocal8Bit().constData());
    return Fatto;
}
#else
// The same arguments to the complete tool beside this one, in this process.
int EseguiCompleto(char **argv)
{
    // On success execv does not return: the complete tool takes over this process, and its exit
    // status is the one the caller sees. Reaching the line below therefore means failure, and
    // errno says why.
    const QByteArray completo = QFile::encodeName(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/ztr-report-completo"));
    ::execv(completo.constData(), argv);
    return Errore(QStringLiteral("cannot run ") + QFile::decodeName(completo) + QStringLiteral(": ")
                      + QString::fromLocal8Bit(std::strerror(errno)),
                  Fallito);
}
#endif

// "1 event written", "2 events written".
QString TestoScritti(int lingua, qint64 eventi, const QString &file)
{
    // The singular or plural text is chosen by the number and the language, then the count and the
    // file name are filled in, in that order.
    return (Singolare(eventi, lingua) ? msgEventWrittenTo : msgEventsWrittenTo).arg(eventi).arg(file);
}

} // namespace

// Works in stages: the arguments are checked first, so that mistakes end with status 2 before an
// archive is opened; then come the program folder, the language and the user names, and last the
// search with its output.
int main(int argc, char **argv)
{
#ifdef ZTR_REPORT_COMPLETO
    // Only a PDF needs the graphical side of Qt (its platform plugin and
    // fonts); a spreadsheet is written by the core alone.
    bool grafica = false;
    // The kind of application must be known before the parser can run, so the raw arguments are
    // scanned. Any argument ending in ".pdf" counts, in capitals too; a false match only loads the
    // graphical side needlessly.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).toLower().endsWith(".pdf"))
            grafica = true;
    // Run from cron there is no session: Qt gets a private runtime folder
    // instead of warning on every start that it has none.
    std::optional<QTemporaryDir> esecuzione;
    // The folder is held by a variable declared before the application, so it is destroyed after
    // it and lasts as long as Qt may use it. A runtime folder already set in the environment is
    // left alone.
    if (grafica && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        esecuzione.emplace(QDir::tempPath() + QStringLiteral("/ztr-report-XXXXXX"));
        if (esecuzione->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(esecuzione->path()));
    }
    // Without a display the graphical application could not start. A platform or display that the
    // user has set is respected.
    if (grafica && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> applicazione(grafica ? new QGuiApplication(argc, argv)
                                                           : new QCoreApplication(argc, argv));
    QCoreApplication &app = *applicazione;
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("ztr-report"));
    // As the program: nothing written is ever writable by others.
    LimitaPermessiNuoviFile();

    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(Aiuto));
    p.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder (default: the folder of this tool)."), QStringLiteral("dir"));
    const QCommandLineOption da(QStringLiteral("from"), QStringLiteral("First day, DD/MM/YYYY (default: today)."), QStringLiteral("day"));
    const QCommandLineOption a(QStringLiteral("to"), QStringLiteral("Last day, DD/MM/YYYY (default: today)."), QStringLiteral("day"));
    const QCommandLineOption oraIn(QStringLiteral("start"), QStringLiteral("Start of the time window of every day, HH:MM:SS (default 00:00:00)."), QStringLiteral("time"));
    const QCommandLineOption oraFine(QStringLiteral("end"), QStringLiteral("End of the time window, HH:MM:SS (default 23:59:59)."), QStringLiteral("time"));
    const QCommandLineOption codice(QStringLiteral("code"), QStringLiteral("Only this code (digits; leading zeros ignored)."), QStringLiteral("digits"));
    const QCommandLineOption tipi(QStringLiteral("types"), QStringLiteral("TX, DKS or TX,DKS (default both)."), QStringLiteral("list"));
    const QCommandLineOption canali(QStringLiteral("channels"), QStringLiteral("Channel letters out of ABCD (default ABCD)."), QStringLiteral("letters"));
    const QCommandLineOption evento(QStringLiteral("event-type"), QStringLiteral("all, enabled or disabled (default all)."), QStringLiteral("type"));
    const QCommandLineOption lingua(QStringLiteral("lang"), QStringLiteral("Language of sheet name and headers: 1 Italian, 2 English, 3 French, 4 German (default: the settings file's)."), QStringLiteral("n"));
    const QCommandLineOption uscita(QStringLiteral("output"), QStringLiteral("Output file (.xls, .xlsx, .csv or .pdf)."), QStringLiteral("file"));
    const QCommandLineOption sorgente(QStringLiteral("source"), QStringLiteral("archives (the day archives of the folder, the default) or central (the central database)."), QStringLiteral("source"));
    const QCommandLineOption centrale(QStringLiteral("central"), QStringLiteral("The central database: a libpq connection string or service=NAME (default: the folder's settings). The password comes from Archivi/ztr.pgpass or ~/.pgpass."), QStringLiteral("connection"));
    const QCommandLineOption siti(QStringLiteral("sites"), QStringLiteral("With --source central: the sites, comma-separated, or all (default all)."), QStringLiteral("list"));
    
    const QCommandLineOption presenze(QStringLiteral("attendance"), QStringLiteral("An attendance report instead of the events: daily, monthly or all (.xlsx, .csv or .pdf)."), QStringLiteral("sheets"));
    
    p.addOptions({home, da, a, oraIn, oraFine, codice, tipi, canali, evento, lingua, uscita, presenze, sorgente, centrale, siti});
    // Uses parse and not process, because process would end the program itself with its own
    // status; here a bad option must give status 2.
    if (!p.parse(app.arguments()))
        return Errore(p.errorText() + QStringLiteral(" (see --help)"), ArgomentiErrati);
    // Answered before the other checks, so that help works without the required --output.
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(p.helpText().toLocal8Bit().constData(), stdout);
        return Fatto;
    }
    if (!p.positionalArguments().isEmpty())
        return Errore(QStringLiteral("unexpected argument: ") + p.positionalArguments().first(), ArgomentiErrati);

    // ---- arguments
    FiltriRicerca f;
    // The system date comes month first with dashes; the conversion gives the DD/MM/YYYY form that
    // the options use, for example "01-05-2004" becomes "05/01/2004".
    const QString oggi = DataConBarre(DataDiSistema());
    f.dataOrig = p.isSet(da) ? p.value(da) : oggi;
    f.dataFine = p.isSet(a) ? p.value(a) : oggi;
    if (!DataValida(f.dataOrig) || !DataValida(f.dataFine))
        return Errore(QStringLiteral("a day must be DD/MM/YYYY"), ArgomentiErrati);
    // Compared as YYYYMMDD text, which sorts by date: 31/03/2024 gives "20240331", before
    // "20240401", although "31" is greater than "01".
    if (DataOrdinabile(f.dataOrig) > DataOrdinabile(f.dataFine))
        return Errore(QStringLiteral("--from must not come after --to"), ArgomentiErrati);
    if (p.isSet(oraIn))
        f.oraIn = p.value(oraIn);
    if (p.isSet(oraFine))
        f.oraFine = p.value(oraFine);
    if (!OraValida(f.oraIn) || !OraValida(f.oraFine))
        return Errore(QStringLiteral("a time must be HH:MM:SS"), ArgomentiErrati);
    if (p.isSet(codice)) {
        f.codice = p.value(codice);
        // Removing everything but digits must leave the code unchanged: "a12" would become "12"
        // and is refused.
        if (f.codice.isEmpty() || f.codice.size() > 9 || SoloCifre(f.codice) != f.codice)
            return Errore(QStringLiteral("--code takes 1 to 9 digits"), ArgomentiErrati);
        f.perCodice = true;
    }
    if (p.isSet(tipi)) {
        // Naming types replaces the default of both: the two flags are cleared, then the list sets
        // them again. Spaces around a name are accepted, but an empty item, as in "TX,", is an
        // unknown type.
        f.tx = f.dks = false;
        for (const QString &t : p.value(tipi).toUpper().split(QLatin1Char(','))) {
            if (t.trimmed() == QLatin1String("TX"))
                f.tx = true;
            else if (t.trimmed() == QLatin1String("DKS"))
                f.dks = true;
            else
                return Errore(QStringLiteral("unknown type: ") + t, ArgomentiErrati);
        }
    }
    if (p.isSet(canali)) {
        const QString c = p.value(canali).toUpper();
        // As with the types, the given letters replace the default. An empty list is refused
        // below, since it would leave every channel off.
        for (bool &k : f.canali)
            k = false;
        if (c.isEmpty())
            return Errore(QStringLiteral("--channels needs at least one of A, B, C, D"), ArgomentiErrati);
        for (QChar ch : c) {
            if (ch < QLatin1Char('A') || ch > QLatin1Char('D'))
                return Errore(QStringLiteral("unknown channel: ") + ch, ArgomentiErrati);
            // The letter gives the index, so C sets entry 2; a repeated letter changes nothing.
            f.canali[ch.unicode() - 'A'] = true;
        }
    }
    if (p.isSet(evento)) {
        const QStringList valori{QStringLiteral("all"), QStringLiteral("enabled"), QStringLiteral("disabled")};
        // The position in the list is the filter's value: all is 0, enabled 1, disabled 2. A word
        // that is not in the list gives -1.
        f.tipoEvento = int(valori.indexOf(p.value(evento).toLower()));
        if (f.tipoEvento < 0)
            return Errore(QStringLiteral("--event-type is all, enabled or disabled"), ArgomentiErrati);
    }
    if (!p.isSet(uscita))
        return Errore(QStringLiteral("--output is required (see --help)"), ArgomentiErrati);
    const QString file = QFileInfo(p.value(uscita)).absoluteFilePath();
    const QString estensione = QFileInfo(file).suffix().toLower();
    const bool pdf = estensione == QLatin1String("pdf");
    // For a PDF this value stays as it is and means nothing, which is why the checks below ask for
    // !pdf before they look at the format.
    FormatoFoglio formato = FormatoFoglio::Xls;
    QString nome = file;
    if (!pdf && (estensione.isEmpty() || !FormatoDaNome(nome, &formato)))
        return Errore(QStringLiteral("the output file must end in .xls, .xlsx, .csv or .pdf"), ArgomentiErrati);
    // 0 stands both for no attendance report and for a word that is not known; the next check
    // tells them apart by whether the option was given.
    const int fogli = p.isSet(presenze) ? FogliDaOpzione(p.value(presenze)) : 0;
    if (p.isSet(presenze) && fogli == 0)
        return Errore(QStringLiteral("--attendance is daily, monthly or all"), ArgomentiErrati);
    if (fogli && !pdf && formato == FormatoFoglio::Xls)
        return Errore(QStringLiteral("an attendance report is written as .xlsx, .csv or .pdf"), ArgomentiErrati);
    if (fogli == TuttiIFogli && !pdf && formato == FormatoFoglio::Csv)
        return Errore(QStringLiteral("a .csv holds one sheet: --attendance daily or monthly"), ArgomentiErrati);
#ifndef ZTR_REPORT_COMPLETO
    // Handed over only now, when the checks above have passed, and before the program folder is
    // read. The complete tool gets the original arguments and parses them again.
    if (pdf || (p.isSet(sorgente) && p.value(sorgente) == QLatin1String("central")))
        return EseguiCompleto(argv);
#endif

    const QString cartella = QDir(p.isSet(home) ? p.value(home) : QCoreApplication::applicationDirPath()).absolutePath();
    // Must come before the settings are read, because LeggiImpostazione is given only a key and no
    // folder.
    ImpostaCartellaProgramma(cartella);
    int n = ValoreIntero(LeggiImpostazione(QStringLiteral("LINGUA")));
    // The option wins over the settings file. A wrong number on the command line is an error,
    // while a missing or out-of-range setting falls back to the system's language.
    if (p.isSet(lingua)) {
        bool ok = false;
        n = p.value(lingua).toInt(&ok);
        if (!ok || n < 1 || n > 4)
            return Errore(QStringLiteral("--lang is 1, 2, 3 or 4"), ArgomentiErrati);
    } else if (n < 1 || n > 4) {
        n = LinguaDiSistema();
    }
    // The key's derivation is most of a short run's own work: it is done
    // first, with the cipher's setup beside it on a thread of its own, and
    // the first open finds both done.
    const Contesto ctx{cartella, LeggiPasswordArchivi(cartella + QLatin1Char('/') + nomi::Archivi())};
    // Skipped for the central database, whose report opens no day archive, and when there is no
    // password to derive a key from.
    if (!ctx.passwordArchivi.isEmpty() && !(p.isSet(sorgente) && p.value(sorgente) == QLatin1String("central"))) {
        // A jthread joins when it is destroyed, so the end of this block waits for the
        // preparation, and no archive is opened before both halves are done.
        const std::jthread preparazione(PreparaArchivi);
        DerivaChiave(ctx.Percorso(nomi::Registro()), ctx.passwordArchivi);
    }
    // Sheet names, column headers and the closing message come from this table, so it is loaded
    // before any output begins.
    CaricaMessaggi(n);

#ifdef ZTR_REPORT_COMPLETO
    if (p.isSet(sorgente) && p.value(sorgente) != QLatin1String("archives")) {
        if (p.value(sorgente) != QLatin1String("central"))
            return Errore(QStringLiteral("--source is archives or central"), ArgomentiErrati);
        if (p.isSet(presenze))
            return Errore(QStringLiteral("--attendance reads the day archives: not with --source central"), ArgomentiErrati);
        ImpostazioniPostgres imp;
        // The option goes before the folder's setting; if both are empty there is nothing to
        // connect to, and the run ends as a bad argument.
        imp.connessione = p.isSet(centrale) ? p.value(centrale) : LeggiImpostazione(QStringLiteral("INOLTRO_PGCONN"));
        if (imp.connessione.isEmpty())
            return Errore(QStringLiteral("--central is required: no central database in the settings"), ArgomentiErrati);
        if (EsisteFile(cartella + QStringLiteral("/Archivi/ztr.pgpass")))
            imp.filePassword = cartella + QStringLiteral("/Archivi/ztr.pgpass");
        QStringList elenco;
        // An empty list stands for all sites, so "all" and a missing option leave it empty. Empty
        // items are skipped and spaces trimmed: "nord, sud," gives nord and sud.
        if (p.isSet(siti) && p.value(siti) != QLatin1String("all"))
            for (const QString &s : p.value(siti).split(QLatin1Char(','), Qt::SkipEmptyParts))
                elenco << s.trimmed();
        return RapportoCentrale(imp, f, elenco, file, pdf, formato, n);
    }
#else
    // A central source has already gone to the complete tool above, so anything other than
    // "archives" here is a wrong word.
    if (p.isSet(sorgente) && p.value(sorgente) != QLatin1String("archives"))
        return Errore(QStringLiteral("--source is archives or central"), ArgomentiErrati);
#endif

    // ---- the folder
    if (ctx.passwordArchivi.isEmpty())
        return Errore(QStringLiteral("not a program folder, or unreadable: ") + cartella, Fallito);
    Nominativi nomi;
    QString errore;
    // The names are loaded once, before the search, and serve the attendance report as well as the
    // event outputs.
    if (!CaricaNomi(ctx, &nomi, &errore))
        return Errore(QStringLiteral("cannot read the user archive of ") + cartella
                          + (errore.isEmpty() ? QString() : QStringLiteral(": ") + errore), Fallito);
    // The attendance report takes over the whole output. English gets a decimal point, the other
    // languages a comma.
    if (fogli)
        return ReportPresenze(ctx, f, nomi, file, pdf, formato, fogli, n == LinguaInglese ? QLatin1Char('.') : QLatin1Char(','));

    // ---- search and output in one pass, with a progress line on a terminal
    RicercaEventi ricerca(ctx);
    // Progress is shown only on a terminal, so the log of a scheduled run holds no
    // half-overwritten lines.
    const bool terminale = isatty(fileno(stderr));
    QString giorno;
    // Redraws the line only when the day changes, not at each call, and returns true throughout:
    // this tool never cancels a search.
    const Richiamo avanzamento = [&](const Avanzamento &av) {
        if (terminale && av.giorno != giorno) {
            giorno = av.giorno;
            std::fprintf(stderr, "\r%s %s  %lld", msgDay.toLocal8Bit().constData(),
                         av.giorno.toLocal8Bit().constData(), static_cast<long long>(av.trovati));
        }
        return true;
    };
    // Covers the progress line with 60 spaces and returns to its start, so that the next message
    // begins on a clean line.
    const auto fineAvanzamento = [&] {
        if (terminale)
            std::fprintf(stderr, "\r%s\r", QByteArray(60, ' ').constData());
    };
#ifdef ZTR_REPORT_COMPLETO
    if (pdf) {
        QVector<RigaEvento> righe;
        // The listing needs all its rows at once, so they are collected here, unlike the
        // spreadsheet branch, which writes them during the search.
        const bool ok = CercaRighe(ricerca, f, nomi, &righe, avanzamento);
        fineAvanzamento();
        if (!ok)
            return Errore(ricerca.UltimoErrore(), Fallito);
        // Made in memory, then put in place of the file in one step.
        QByteArray documento;
        {
            // The buffer and the writer live in this inner block so that both are finished before
            // the document's bytes are used. A listing that fails here never touches the output
            // file.
            QBuffer b(&documento);
            b.open(QIODevice::WriteOnly);
            QPdfWriter w(&b);
            ImpostaPdfListino(w, ListinoRicercaEventi);
            if (!StampaListino(&w, ListinoRicercaEventi, ValoriRighe(ListinoRicercaEventi, righe), &errore))
                return Errore(errore.isEmpty() ? QStringLiteral("cannot write ") + file : errore, Fallito);
        }
        if (!ScriviFileAtomico(file, documento, &errore))
            return Errore(errore, Fallito);
    } else
#endif
    {
        auto scrittore = CreaScrittore(formato);
        // Searches and writes in one pass. The outcome separates a result too large for the
        // format, which has its own message with the count, from other errors, whose text arrives
        // in errore.
        const EsitoEsportazione esito = EsportaRicerca(ricerca, f, nomi, *scrittore, file, NomeFoglioEsportazione(),
                                                       IntestazioniEsportazione(), avanzamento, &errore);
        fineAvanzamento();
        switch (esito) {
        case EsitoEsportazione::Fatto:
            break;
        case EsitoEsportazione::TroppeRighe:
            return Errore(TroppiPerXls(ricerca.Trovati()), Fallito);
        case EsitoEsportazione::Errore:
            return Errore(errore, Fallito);
        }
    }
    std::fprintf(stderr, "ztr-report: %s\n", TestoScritti(n, ricerca.Trovati(), file).toLocal8Bit().constData());
    // Comes after the success message because the file is complete for the days that could be
    // read; status 3 and the list of days tell a scheduled job what is absent.
    if (!ricerca.GiorniIlleggibili().isEmpty())
        return Errore(QStringLiteral("the archives of these days could not be read: ")
                          + ricerca.GiorniIlleggibili().join(QStringLiteral(", ")), GiorniSaltati);
    return Fatto;
}
