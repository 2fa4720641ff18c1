/*
 * Builds user texts in one of four languages: a warning that lists unreadable days, a message for
 * a result too large for an .xls sheet, and two file filters for a save dialog. The functions pass
 * their four translations, in the order Italian, English, French, German, to one helper that picks
 * by language number. They share no state, so they can be called in any order.
 */
#include "events/testi.h"

namespace ztr {

namespace {
QString InLingua(int lingua, const char16_t *it, const char16_t *en, const char16_t *fr, const char16_t *de)
{
    const char16_t *t[] = {it, en, fr, de};
    // Language 3 picks index 2, French; a number outside 1 to 4, such as 0 or 7, falls back to
    // index 1, English.
    return QString::fromUtf16(t[lingua >= 1 && lingua <= 4 ? lingua - 1 : 1]);
}
} // namespace

QString TestoGiorniIlleggibili(int lingua, const QStringList &giorni)
{
    return InLingua(lingua, u"Archivi dei giorni non leggibili, saltati nella ricerca:",
                    u"The archives of these days could not be read and were skipped:",
                    u"Les archives de ces jours sont illisibles et ont été ignorées :",
                    u"Die Archive dieser Tage sind nicht lesbar und wurden übersprungen:")
        + QStringLiteral("\r\n") + giorni.join(QStringLiteral("\r\n"));
}

// The count replaces %1 after the language is picked, so the placeholder has to stay in all four
// translations.
QString TestoTroppeRigheXls(int lingua, qint64 righe)
{
    return InLingua(lingua,
                    u"Il risultato ha %1 eventi: un foglio Excel 97-2003 (.xls) ne contiene al massimo 65535.\r\n"
                    u"Nessun file scritto. Esportare in formato .xlsx o .csv.",
                    u"The result holds %1 events: an Excel 97-2003 sheet (.xls) holds at most 65535.\r\n"
                    u"No file was written. Export to .xlsx or .csv instead.",
                    u"Le résultat contient %1 événements : une feuille Excel 97-2003 (.xls) en contient au plus 65535.\r\n"
                    u"Aucun fichier écrit. Exporter au format .xlsx ou .csv.",
                    u"Das Ergebnis enthält %1 Ereignisse: ein Excel-97-2003-Blatt (.xls) fasst höchstens 65535.\r\n"
                    u"Keine Datei geschrieben. Bitte als .xlsx oder .csv exportieren.")
        .arg(righe);
}

QString FiltroXlsx(int lingua)
{
    return InLingua(lingua, u"Cartella di lavoro Excel (*.xlsx)", u"Excel workbook (*.xlsx)",
                    u"Classeur Excel (*.xlsx)", u"Excel-Arbeitsmappe (*.xlsx)");
}

QString FiltroCsv(int lingua)
{
    // Qt splits filters at a double semicolon, so the single one in these labels does not break
    // the filter in two.
    return InLingua(lingua, u"Testo separato da ; (*.csv)", u"Text separated by ; (*.csv)",
                    u"Texte séparé par ; (*.csv)", u"Durch ; getrennter Text (*.csv)");
}

} // namespace ztr
