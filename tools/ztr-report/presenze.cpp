/*
 * Writes the attendance report to a file and turns every outcome into an exit status.
 * FogliDaOpzione maps the option text to the sheets, which ReportPresenze hands to the writer's
 * Inizia(). Calcola() then feeds that same writer, and Termina() completes the file; a failure in
 * any of these three steps ends the run with status 1. Progress, errors and the final counts go to
 * standard error.
 */
#include "presenze.h"

#include "events/fogliopresenze.h"
#include "events/presenze.h"
#ifdef ZTR_REPORT_COMPLETO
#include "events/pdfpresenze.h"
#endif

#include <cstdio>
#include <unistd.h>

namespace ztr {

int FogliDaOpzione(const QString &valore)
{
    const QString v = valore.toLower();
    return v == QLatin1String("daily") ? FoglioGiorni
         : v == QLatin1String("monthly") ? FoglioMesi
         : v == QLatin1String("all") ? int(TuttiIFogli)
                                     : 0;
}

int ReportPresenze(const Contesto &ctx, const FiltriRicerca &f, const Nominativi &nomi, const QString &file,
                   bool pdf, FormatoFoglio formato, int fogli, QChar decimale)
{
    const auto errore = [](const QString &testo, int codice) {
        std::fprintf(stderr, "ztr-report: %s\n", testo.toLocal8Bit().constData());
        return codice;
    };
#ifdef ZTR_REPORT_COMPLETO
    std::unique_ptr<FilePresenze> uscita = pdf ? CreaPdfPresenze(decimale) : CreaFilePresenze(formato, decimale);
#else
    // A PDF is written by the complete tool.
    Q_ASSERT(!pdf);
    std::unique_ptr<FilePresenze> uscita = CreaFilePresenze(formato, decimale);
#endif
    if (!uscita->Inizia(file, fogli))
        return errore(uscita->UltimoErrore(), 1);
    CalcoloPresenze calcolo(ctx);
    const bool terminale = isatty(fileno(stderr));
    QString giorno;
    const bool ok = calcolo.Calcola(f, nomi, *uscita, [&](const Avanzamento &av) {
        // Redraws only when the day changes, and not at all when standard error is redirected, so
        // a log stays free of carriage returns.
        if (terminale && av.giorno != giorno) {
            giorno = av.giorno;
            std::fprintf(stderr, "\r%s", av.giorno.toLocal8Bit().constData());
        }
        return true;
    });
    // Twenty spaces cover the last day shown; the final \r puts the cursor back for the next
    // message.
    if (terminale)
        std::fprintf(stderr, "\r%s\r", QByteArray(20, ' ').constData());
    if (!ok)
        return errore(calcolo.UltimoErrore(), 1);
    if (!uscita->Termina())
        return errore(uscita->UltimoErrore(), 1);
    std::fprintf(stderr, "ztr-report: %lld events, %lld rows per day, %lld rows per month written to %s\n",
                 static_cast<long long>(calcolo.Eventi()), static_cast<long long>(calcolo.RigheGiorno()),
                 static_cast<long long>(calcolo.RigheMese()), file.toLocal8Bit().constData());
    if (calcolo.Scartati() > 0)
        std::fprintf(stderr, "ztr-report: %lld events without a readable time left out\n",
                     static_cast<long long>(calcolo.Scartati()));
    // Checked after Termina(), so with status 3 the file exists but lacks the days listed.
    if (!calcolo.GiorniIlleggibili().isEmpty())
        return errore(QStringLiteral("the archives of these days could not be read: ")
                          + calcolo.GiorniIlleggibili().join(QStringLiteral(", ")), 3);
    return 0;
}

} // namespace ztr
