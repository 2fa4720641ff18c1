#pragma once
// Export of a search result to a spreadsheet file: one writer interface and
// a writer per format (Excel 97-2003 .xls, .xlsx, .csv).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ztr {

enum class FormatoFoglio { Xls, Xlsx, Csv };

// The format named by the file's extension (case ignored); a name without
// an extension is given ".xls". False for any other extension.
bool FormatoDaNome(QString &percorso, FormatoFoglio *formato);
// The format of a name with a known extension; any other name is given the
// extension of the chosen format after a dot ("report.txt" becomes
// "report.txt.xls", "eventi." becomes "eventi.xls").
FormatoFoglio FormatoOScelto(QString &percorso, FormatoFoglio scelto);

// One sheet: a bold header row, then rows of text cells.
class ScrittoreFoglio {
public:
    virtual ~ScrittoreFoglio() = default;
    virtual bool Inizia(const QString &percorso, const QString &foglio, const QStringList &intestazioni) = 0;
    virtual bool AggiungiRiga(const QStringList &celle) = 0;
    // The same row as n UTF-8 texts; a writer that takes them as they are
    // saves the conversions.
    virtual bool AggiungiRigaUtf8(const QByteArray *celle, int n);
    // Completes and closes the file.
    virtual bool Termina() = 0;
    // Rows a sheet can hold below its header; 0 when unbounded.
    virtual qint64 RigheMassime() const { return 0; }
    QString UltimoErrore() const { return errore_; }
    // Column widths in characters of the sheet's digits, set before Inizia;
    // without them the columns keep the default width.
    void ImpostaLarghezze(const QList<int> &caratteri) { larghezze_ = caratteri; }

protected:
    QString errore_;
    QList<int> larghezze_;
};

std::unique_ptr<ScrittoreFoglio> CreaScrittore(FormatoFoglio formato);

// An Excel 97-2003 sheet holds 65,536 rows, the header included.
constexpr qint64 RigheMassimeXls = 65535;

enum class EsitoEsportazione { Fatto, TroppeRighe, Errore };

// Called after each row written with the rows written and the total.
using AvanzamentoEsportazione = std::function<void(qint64 scritte, qint64 totale)>;

// Writes the rows of a result archive (in its order: day, then time) as
// Cognome, Nome, Tipo, Canale, AbCh, Data, Ora, ZtrDis. A result larger
// than the writer's sheet is refused before anything is written. The file
// is replaced only once complete: after a failure or a crash the old one
// stands as it was.
EsitoEsportazione EsportaRisultati(const QString &risultati, const QString &password, ScrittoreFoglio &scrittore,
                                   const QString &percorso, const QString &foglio, const QStringList &intestazioni,
                                   const AvanzamentoEsportazione &avanzamento, QString *errore);

// Number of records of a result archive; -1 (and the error) when it cannot be read.
qint64 ContaRisultati(const QString &risultati, const QString &password, QString *errore);

// The header texts and the sheet name in the current language.
QStringList IntestazioniEsportazione();
// Widths of the export's columns: each fits its bold header, the names
// fit 15 characters in capitals, the dates and times their digits.
QList<int> LarghezzeEsportazione(const QStringList &intestazioni);
QString NomeFoglioEsportazione();

namespace test {
// The file the .xls writer opens its compound-file library from instead of
// the installed one (a missing or wrong file to simulate a broken
// installation); an empty name restores the installed one.
void ImpostaLibreriaXls(const QString &nome);
} // namespace test

} // namespace ztr
