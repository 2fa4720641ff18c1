/*
 * Exports the search results to a spreadsheet file in one of three formats behind a common writer
 * interface. EsportaRisultati counts the rows, reads them in date and time order and hands each to
 * the writer: Inizia with the headings first, then one call per row, then Termina. The CSV and
 * XLSX writers pass rows on as they come, while the XLS one gathers them and builds the whole
 * workbook in Termina. The writers work on a temporary file, which takes the final name only after
 * Termina has succeeded. The one state shared between exports is the table of loaded compound-file
 * libraries, guarded by a mutex.
 */
#include "events/esporta.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <type_traits>

#include <dlfcn.h>

namespace ztr {

// Completes a name without a suffix and tells its format: "report" and "report." both become
// "report.xls". With an unknown suffix it gives false and leaves both percorso and *formato as
// they were.
bool FormatoDaNome(QString &percorso, FormatoFoglio *formato)
{
    const QString suffisso = QFileInfo(percorso).suffix().toLower();
    if (suffisso.isEmpty()) {
        if (!percorso.endsWith(QLatin1Char('.')))
            percorso += QLatin1Char('.');
        percorso += QStringLiteral("xls");
        *formato = FormatoFoglio::Xls;
        return true;
    }
    if (suffisso == QLatin1String("xls"))
        *formato = FormatoFoglio::Xls;
    else if (suffisso == QLatin1String("xlsx"))
        *formato = FormatoFoglio::Xlsx;
    else if (suffisso == QLatin1String("csv"))
        *formato = FormatoFoglio::Csv;
    else
        return false;
    return true;
}

// A known suffix wins over the choice: "a.xlsx" with Csv chosen gives Xlsx. An unknown one is
// taken as part of the name, so "eventi.bak" with Csv becomes "eventi.bak.csv".
FormatoFoglio FormatoOScelto(QString &percorso, FormatoFoglio scelto)
{
    FormatoFoglio f = scelto;
    // FormatoDaNome is asked only when there is a suffix, because without one it would append
    // "xls" whatever the choice.
    if (!QFileInfo(percorso).suffix().isEmpty() && FormatoDaNome(percorso, &f))
        return f;
    if (!percorso.endsWith(QLatin1Char('.')))
        percorso += QLatin1Char('.');
    percorso += scelto == FormatoFoglio::Xlsx ? QStringLiteral("xlsx")
        : scelto == FormatoFoglio::Csv        ? QStringLiteral("csv")
                                              : QStringLiteral("xls");
    return scelto;
}

QStringList IntestazioniEsportazione()
{
    // The order is that of the fields read in EsportaRisultati and of the widths in
    // LarghezzeEsportazione; a column added or moved here has to be changed in all three.
    return {msgUserSurname, msgUserFirstName, msgType, msgCh, msgChDis, msgDate2, msgTime, msgZtrDis};
}

QList<int> LarghezzeEsportazione(const QStringList &intestazioni)
{
    // The widest values: 15 capitals of a name, "DKS", a letter, "DD-MM-YYYY", "HH:MM:SS".
    static const int contenuti[] = {19, 19, 4, 2, 2, 11, 9, 2};
    QList<int> l;
    // The wider of heading plus two and content wins: a heading of 4 characters over the fourth
    // column gives max(6, 2) = 6. Columns past the eighth have no known content and get at least
    // 10.
    for (qsizetype c = 0; c < intestazioni.size(); ++c)
        l << std::max(int(intestazioni[c].size()) + 2, c < qsizetype(std::size(contenuti)) ? contenuti[c] : 10);
    return l;
}

QString NomeFoglioEsportazione()
{
    return msgEvents2;
}

namespace {

// ------------------------------------------------------------------- CSV

// UTF-8 with a byte-order mark, ";" between fields, CR LF after each row,
// a field quoted when it holds ";", a quote or a line break, one that a
// spreadsheet would take for a formula written after an apostrophe.
class ScrittoreCsv : public ScrittoreFoglio {
public:
    bool Inizia(const QString &percorso, const QString &, const QStringList &intestazioni) override
    {
        f_.setFileName(percorso);
        // Rows are gathered here; unbuffered, a failed write is seen at once
        // with the system's text.
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            errore_ = f_.errorString();
            return false;
        }
        // The byte-order mark goes into the row buffer ahead of the headings, so it leaves with
        // the first write and appears once.
        riga_ = "\xEF\xBB\xBF";
        return AggiungiRiga(intestazioni);
    }
    bool AggiungiRiga(const QStringList &celle) override
    {
        for (int i = 0; i < celle.size(); ++i) {
            if (i)
                riga_ += ';';
            Cella(celle[i].toUtf8());
        }
        return FineRiga();
    }
    // Takes the bytes as they are, sparing the conversion to QString and back that the base class
    // makes.
    bool AggiungiRigaUtf8(const QByteArray *celle, int n) override
    {
        for (int i = 0; i < n; ++i) {
            if (i)
                riga_ += ';';
            Cella(celle[i]);
        }
        return FineRiga();
    }
    bool Termina() override
    {
        // What is still below the 64 KB threshold is written here; without this call the last rows
        // would be missing. The file is closed even when that write fails.
        const bool ok = Scarica();
        f_.close();
        return ok;
    }

private:
    // A text that a spreadsheet would take for a formula is kept as text;
    // one with the separator, a quote or a line end is quoted.
    void Cella(const QByteArray &c)
    {
        // The text =A;"B" begins like a formula and holds a separator and quotes, so it comes out
        // as "'=A;""B""": the apostrophe stands inside the quotes, and each inner quote is
        // doubled. A plain -5 becomes '-5, without quotes.
        const char primo = c.isEmpty() ? '\0' : c.front();
        const bool formula = primo == '=' || primo == '+' || primo == '-' || primo == '@';
        bool citata = false;
        for (const char k : c)
            citata = citata || k == ';' || k == '"' || k == '\r' || k == '\n';
        if (!citata) {
            if (formula)
                riga_ += '\'';
            riga_ += c;
            return;
        }
        riga_ += '"';
        if (formula)
            riga_ += '\'';
        for (const char k : c) {
            if (k == '"')
                riga_ += '"';
            riga_ += k;
        }
        riga_ += '"';
    }
    bool FineRiga()
    {
        riga_ += "\r\n";
        // Rows pile up until the buffer reaches 64 KB, then go out in one write. A false here can
        // therefore concern earlier rows as well as the one just added.
        return riga_.size() < 65536 || Scarica();
    }
    bool Scarica()
    {
        // The buffer is emptied only after a complete write.
        if (!ScriviTutto(f_, riga_.constData(), riga_.size(), &errore_))
            return false;
        riga_.clear();
        return true;
    }
    QFile f_;
    QByteArray riga_;
};

// ------------------------------------------------------------------ XLSX

class ScrittoreXlsx : public ScrittoreFoglio {
public:
    // Closes a workbook that Termina never reached, for instance after a failed Inizia. Termina
    // sets wb_ to null once it has closed it, so the library is not asked to close it twice.
    ~ScrittoreXlsx() override
    {
        if (wb_)
            workbook_close(wb_);
    }
    bool Inizia(const QString &percorso, const QString &foglio, const QStringList &intestazioni) override
    {
        percorso_ = QFile::encodeName(percorso);
        lxw_workbook_options opz{};
        // The library then keeps only the current row in memory and moves finished ones to a
        // temporary file. Rows must be written from the top down, which riga_ ensures by only
        // growing.
        opz.constant_memory = LXW_TRUE;
        wb_ = workbook_new_opt(percorso_.constData(), &opz);
        if (!wb_) {
            errore_ = QStringLiteral("cannot create the workbook");
            return false;
        }
        ws_ = workbook_add_worksheet(wb_, foglio.toUtf8().constData());
        if (!ws_) {
            errore_ = QStringLiteral("invalid sheet name: ") + foglio;
            return false;
        }
        grassetto_ = workbook_add_format(wb_);
        format_set_bold(grassetto_);
        // "@" is the text format: a spreadsheet keeps what is later typed into such a cell as
        // text.
        format_set_num_format(grassetto_, "@");
        testo_ = workbook_add_format(wb_);
        format_set_num_format(testo_, "@");
        // The widths are read here only, so ImpostaLarghezze has to be called before Inizia.
        for (qsizetype c = 0; c < larghezze_.size(); ++c)
            worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c), larghezze_[c], nullptr);
        return Scrivi(intestazioni, grassetto_);
    }
    bool AggiungiRiga(const QStringList &celle) override
    {
        return Scrivi(celle, testo_);
    }
    bool Termina() override
    {
        errno = 0;
        // The rows are flushed and checked before the library assembles the sheet from them. On
        // failure the workbook is still closed, to release it, but the result of that is dropped
        // since the export has already failed.
        if (!TemporaneoIntegro(true)) {
            workbook_close(wb_);
            wb_ = nullptr;
            return false;
        }
        // Cleared so that a system reason is appended below only if one was set during the close.
        errno = 0;
        const lxw_error e = workbook_close(wb_);
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            errore_ = QString::fromUtf8(lxw_strerror(e));
            if (errno)
                errore_ += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }
    // One row of the sheet is taken by the headings.
    qint64 RigheMassime() const override { return LXW_ROW_MAX - 1; }

private:
    // The library keeps the rows in a temporary file of its own and does not
    // check its writes: a failed one would leave a sheet cut short in a file
    // reported as written.
    // Checked after every row (errno cleared before it) and, flushed, at the end.
    bool TemporaneoIntegro(bool svuota = false)
    {
        FILE *f = ws_ ? ws_->optimize_tmpfile : nullptr;
        // The stream's error flag is looked at on each call, and fflush runs only when asked for,
        // since flushing after every row would defeat its buffering. Before Inizia has made a
        // sheet there is no stream and nothing to fail.
        if (!f || (!ferror(f) && (!svuota || fflush(f) == 0)))
            return true;
        // The error flag carries no reason of its own; when errno is zero too, a general
        // input/output error is given.
        errore_ = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        return false;
    }
    bool Scrivi(const QStringList &celle, lxw_format *formato)
    {
        errno = 0;
        for (int c = 0; c < celle.size(); ++c) {
            const QByteArray t = celle[c].toUtf8();
            // An empty text becomes a blank cell, which still carries the format.
            const lxw_error e = t.isEmpty() ? worksheet_write_blank(ws_, riga_, lxw_col_t(c), formato)
                                            : worksheet_write_string(ws_, riga_, lxw_col_t(c), t.constData(), formato);
            if (e != LXW_NO_ERROR) {
                errore_ = QString::fromUtf8(lxw_strerror(e));
                return false;
            }
        }
        // Moves on only after the whole row has been accepted; the headings take row 0.
        ++riga_;
        return TemporaneoIntegro();
    }
    QByteArray percorso_;
    lxw_workbook *wb_ = nullptr;
    lxw_worksheet *ws_ = nullptr;
    lxw_format *grassetto_ = nullptr, *testo_ = nullptr;
    lxw_row_t riga_ = 0;
};

// ------------------------------------------------------------------ BIFF8

// Records of the Excel 97-2003 workbook stream, little-endian.
class Record {
public:
    // Appends to the caller's buffer, which has to outlive this object. A record is Inizia, its
    // data, then Chiudi; only one can be open at a time, as inizio_ holds a single start.
    explicit Record(QByteArray &uscita) : out_(uscita) {}
    void Inizia(quint16 tipo)
    {
        inizio_ = out_.size();
        U16(tipo);
        // Placeholder for the length, which is known only when the record is closed.
        U16(0);
    }
    void Chiudi()
    {
        // The 4 bytes taken off are the type and the length themselves. A CODEPAGE record holding
        // 1200 has 2 bytes of data and reads 42 00 02 00 B0 04.
        const qsizetype n = out_.size() - inizio_ - 4;
        out_[inizio_ + 2] = char(n & 0xff);
        out_[inizio_ + 3] = char(n >> 8);
    }
    // Data bytes in the open record so far, without its header; Sst measures the room left with
    // it.
    qsizetype Dati() const { return out_.size() - inizio_ - 4; }
    void U8(quint8 v) { out_.append(char(v)); }
    void U16(quint16 v)
    {
        out_.append(char(v & 0xff));
        out_.append(char(v >> 8));
    }
    void U32(quint32 v)
    {
        U16(quint16(v & 0xffff));
        U16(quint16(v >> 16));
    }
    void Utf16(const QString &s, qsizetype da, qsizetype n)
    {
        // Counts are in UTF-16 units, so a character outside the basic plane takes two of them.
        for (qsizetype i = da; i < da + n; ++i)
            U16(s[i].unicode());
    }
    void Vuoto(quint16 tipo) { Inizia(tipo); Chiudi(); }

private:
    QByteArray &out_;
    qsizetype inizio_ = 0;
};

enum : quint16 {
    rBOF = 0x0809, rEOF = 0x000A, rCODEPAGE = 0x0042, rWINDOW1 = 0x003D, rFONT = 0x0031, rXF = 0x00E0,
    rSTYLE = 0x0293, rBOUNDSHEET = 0x0085, rSST = 0x00FC, rCONTINUE = 0x003C, rDIMENSIONS = 0x0200,
    rWINDOW2 = 0x023E, rLABELSST = 0x00FD, rCOLINFO = 0x007D,
};
// Limit on the data of one record, its 4-byte header not counted. Chiudi does not check it; Sst,
// whose data can grow past it, splits its record accordingly.
constexpr qsizetype MassimoDatiRecord = 8224;
constexpr quint16 FormatoTesto = 49;   // built-in number format "@"
// Positions of the two cell formats among the XF records that Globali writes; they change if
// records are added or reordered there.
constexpr quint16 XfTesto = 15, XfGrassetto = 16;

// The sheet's strings are kept in a shared-string table; the cells are
// indexes into it. Everything is written out when the sheet is finished.
class ScrittoreXls : public ScrittoreFoglio {
public:
    bool Inizia(const QString &percorso, const QString &foglio, const QStringList &intestazioni) override
    {
        percorso_ = percorso;
        // Excel allows 31 characters in a sheet name; the cut also keeps the length within the
        // single byte that BOUNDSHEET has for it.
        foglio_ = foglio.left(31);
        // The headings fix the number of columns for the whole sheet.
        colonne_ = quint16(intestazioni.size());
        // The file is created at once, so that a folder that cannot be written
        // is reported before the rows are gathered.
        QFile f(percorso_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            errore_ = f.errorString();
            return false;
        }
        return AggiungiRiga(intestazioni);
    }
    bool AggiungiRiga(const QStringList &celle) override
    {
        // righe_ counts the heading row too, hence ">" and not ">=": the maximum of result rows
        // still fits beneath the headings.
        if (righe_ > RigheMassimeXls) {
            errore_ = QStringLiteral("more than 65,536 rows");
            return false;
        }
        // A short row is filled with empty texts and surplus cells are dropped. Each row thus adds
        // exactly colonne_ entries to celle_, which Foglio relies on to find a cell by arithmetic.
        for (int c = 0; c < colonne_; ++c) {
            const QString t = c < celle.size() ? celle[c] : QString();
            auto it = indici_.constFind(t);
            if (it == indici_.constEnd()) {
                // The index is the table's size before the text is appended, so the insertion must
                // come first. The cells "A", "B", "A" get the indexes 0, 1, 0 and only two strings
                // are stored.
                it = indici_.insert(t, quint32(stringhe_.size()));
                stringhe_ << t;
            }
            celle_.push_back(*it);
        }
        ++righe_;
        return true;
    }
    bool Termina() override;
    qint64 RigheMassime() const override { return RigheMassimeXls; }

private:
    // The workbook globals; *posizione is where the sheet's offset is written.
    QByteArray Globali(qsizetype *posizione) const;
    QByteArray Foglio() const;
    void Sst(Record &r) const;

    QString percorso_, foglio_;
    quint16 colonne_ = 0;
    quint32 righe_ = 0;
    // indici_ maps a text to its position in stringhe_, and the two grow together. celle_ holds
    // those positions row after row, headings first.
    QHash<QString, quint32> indici_;
    QStringList stringhe_;
    std::vector<quint32> celle_;
};

void Bof(Record &r, quint16 tipo)
{
    r.Inizia(rBOF);
    r.U16(0x0600);   // BIFF8
    r.U16(tipo);     // 0x0005 workbook globals, 0x0010 worksheet
    r.U16(0x0DBB);   // build
    r.U16(0x07CC);   // year
    r.U32(0);
    r.U32(0x00000006);
    r.Chiudi();
}

void Font(Record &r, bool grassetto)
{
    r.Inizia(rFONT);
    r.U16(200);      // 10 points, in twentieths
    r.U16(0);
    r.U16(0x7FFF);   // automatic colour
    r.U16(grassetto ? 700 : 400);
    r.U16(0);
    r.U8(0);
    r.U8(0);
    r.U8(0);
    r.U8(0);
    const QString nome = QStringLiteral("Arial");
    // The name is preceded by its length in characters, not in bytes, and by the encoding flag.
    r.U8(quint8(nome.size()));
    r.U8(1);         // UTF-16
    r.Utf16(nome, 0, nome.size());
    r.Chiudi();
}

void Xf(Record &r, quint16 font, quint16 formato, bool stile)
{
    r.Inizia(rXF);
    r.U16(font);
    r.U16(formato);
    r.U16(stile ? 0xFFF5 : 0x0001);   // style: locked, style, no parent; cell: locked, parent 0
    r.U8(0x20);                       // bottom aligned
    r.U8(0);
    r.U8(0);
    r.U8(stile ? 0x00 : 0xFC);        // cell: its own format, font, alignment, border, pattern, protection
    r.U32(0);
    r.U32(0);
    r.U16(0x20C0);                    // pattern colours: automatic
    r.Chiudi();
}

void ScrittoreXls::Sst(Record &r) const
{
    r.Inizia(rSST);
    // First the number of cells that refer to the table, then the number of distinct strings in
    // it.
    r.U32(quint32(celle_.size()));
    r.U32(quint32(stringhe_.size()));
    for (const QString &s : stringhe_) {
        // A string starts in a new CONTINUE record when its header and first
        // character no longer fit; only a string longer than a whole record is split.
        const qsizetype intera = 3 + 2 * s.size();
        if (r.Dati() + intera > MassimoDatiRecord && r.Dati() > 0) {
            // With 8200 bytes used, a string of 15 characters needs 33 and would reach 8233, so it
            // opens a new record. One too long for any record starts where it is, provided that
            // its 3-byte header and one character, 5 bytes, still fit.
            if (intera <= MassimoDatiRecord || r.Dati() + 5 > MassimoDatiRecord) {
                r.Chiudi();
                r.Inizia(rCONTINUE);
            }
        }
        r.U16(quint16(s.size()));
        r.U8(1);
        qsizetype fatto = 0;
        while (fatto < s.size()) {
            // A string of 5000 characters placed first starts after 8 bytes of counts and 3 of
            // header: (8224 - 11) / 2 = 4106 characters fit, and the other 894 follow in a
            // CONTINUE record.
            qsizetype n = std::min<qsizetype>(s.size() - fatto, (MassimoDatiRecord - r.Dati()) / 2);
            r.Utf16(s, fatto, n);
            fatto += n;
            if (fatto < s.size()) {
                r.Chiudi();
                r.Inizia(rCONTINUE);
                // The flag byte is repeated only where a string is cut. A CONTINUE record that
                // begins with a new string has that string's own header instead.
                r.U8(1);   // the rest of the string, still UTF-16
            }
        }
    }
    r.Chiudi();
}

QByteArray ScrittoreXls::Globali(qsizetype *posizione) const
{
    QByteArray out;
    Record r(out);
    Bof(r, 0x0005);
    r.Inizia(rCODEPAGE);
    r.U16(1200);   // UTF-16
    r.Chiudi();
    r.Inizia(rWINDOW1);
    for (quint16 v : {0, 0, 0x3A98, 0x2328, 0x0038, 0, 0, 1, 0x0258})
        r.U16(v);
    r.Chiudi();
    // Four regular fonts and the bold one; index 4 is never used, so the
    // fifth record is font 5.
    for (int i = 0; i < 4; ++i)
        Font(r, false);
    Font(r, true);
    // Fifteen style formats take the indexes 0 to 14, so the two cell formats after them land on
    // 15 and 16, the values of XfTesto and XfGrassetto.
    for (int i = 0; i < 15; ++i)
        Xf(r, 0, 0, true);
    Xf(r, 0, FormatoTesto, false);
    Xf(r, 5, FormatoTesto, false);
    r.Inizia(rSTYLE);
    r.U16(0x8000);   // built-in style of XF 0
    r.U8(0);         // Normal
    r.U8(0xFF);
    r.Chiudi();
    r.Inizia(rBOUNDSHEET);
    *posizione = out.size();
    // Room for the offset of the sheet in the stream, unknown until the globals are complete;
    // Termina fills it in.
    r.U32(0);
    r.U16(0);        // visible worksheet
    r.U8(quint8(foglio_.size()));
    r.U8(1);
    r.Utf16(foglio_, 0, foglio_.size());
    r.Chiudi();
    Sst(r);
    r.Vuoto(rEOF);
    return out;
}

QByteArray ScrittoreXls::Foglio() const
{
    QByteArray out;
    // A cell takes 14 bytes, 4 of header and 10 of data. With eight columns the other records add
    // up to 192, so 256 covers them without a reallocation.
    out.reserve(qsizetype(celle_.size()) * 14 + 256);
    Record r(out);
    Bof(r, 0x0010);
    for (qsizetype c = 0; c < larghezze_.size() && c < colonne_; ++c) {
        r.Inizia(rCOLINFO);
        r.U16(quint16(c));
        r.U16(quint16(c));
        // 19 characters become 4864. The upper bound keeps the product in 16 bits: 255 * 256 is
        // 65280, while 256 * 256 would wrap to 0.
        r.U16(quint16(std::clamp(larghezze_[c], 1, 255) * 256));   // 1/256 of a digit
        r.U16(XfTesto);
        r.U16(0);
        r.U16(0);
        r.Chiudi();
    }
    r.Inizia(rDIMENSIONS);
    // First row and one past the last, then the same for the columns.
    r.U32(0);
    r.U32(righe_);
    r.U16(0);
    r.U16(colonne_);
    r.U16(0);
    r.Chiudi();
    r.Inizia(rWINDOW2);
    r.U16(0x06B6);   // gridlines, headers, zeros, automatic colour, outline, selected, shown
    r.U16(0);
    r.U16(0);
    r.U16(0x40);
    r.U16(0);
    r.U16(0);
    r.U16(0);
    r.U32(0);
    r.Chiudi();
    for (quint32 riga = 0; riga < righe_; ++riga)
        for (quint16 c = 0; c < colonne_; ++c) {
            r.Inizia(rLABELSST);
            r.U16(quint16(riga));
            r.U16(c);
            r.U16(riga == 0 ? XfGrassetto : XfTesto);
            // With eight columns, the cell in row 2 and column 3 is entry 2 * 8 + 3 = 19.
            r.U32(celle_[size_t(riga) * colonne_ + c]);
            r.Chiudi();
        }
    r.Vuoto(rEOF);
    return out;
}

// The compound-file library is opened the first time a .xls is finished, so
// that programs which never write one do not load it and what it pulls in.
// Its headers serve only as the declarations of the functions resolved here.
struct Gsf {
    decltype(&gsf_output_memory_new) memoriaNuova;
    decltype(&gsf_output_memory_get_bytes) memoriaDati;
    decltype(&gsf_outfile_msole_new) msoleNuovo;
    decltype(&gsf_outfile_new_child) figlio;
    decltype(&gsf_output_write) scrivi;
    decltype(&gsf_output_close) chiudi;
    decltype(&gsf_output_error) errore;
    decltype(&gsf_output_size) dimensione;
    decltype(&g_object_unref) rilascia;
};

struct LibreriaGsf {
    std::mutex mutex;
    // Keyed by library name, so a name set for a test does not get the functions of another
    // library. A map keeps its elements in place, so the pointers CaricaGsf has handed out stay
    // valid when a further library is added.
    std::map<QByteArray, Gsf> aperte;   // never closed
    QByteArray nomeProva;
};

// Built at the first call, which the language makes safe between threads.
LibreriaGsf &libreriaGsf()
{
    static LibreriaGsf l;
    return l;
}

// The functions of the library, or nullptr and the reason in *errore.
const Gsf *CaricaGsf(QString *errore)
{
    LibreriaGsf &l = libreriaGsf();
    // Held through loading and initialisation, so two exports finishing together load the library
    // once.
    std::lock_guard blocco(l.mutex);
    const QByteArray nome = l.nomeProva.isEmpty() ? QByteArrayLiteral(ZTR_GSF_SONAME) : l.nomeProva;
    if (const auto it = l.aperte.find(nome); it != l.aperte.end())
        return &it->second;
    const auto fallito = [&] {
        // dlerror hands out its text once and then clears it, so it is read a single time and
        // kept.
        const char *e = dlerror();
        *errore = TestoCaricato(msgXlsLibraryUnavailable)
                      .arg(QString::fromLocal8Bit(nome), e ? QString::fromLocal8Bit(e) : QString());
        return nullptr;
    };
    void *h = dlopen(nome.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return fallito();
    Gsf g;
    decltype(&gsf_init) inizia = nullptr;
    bool ok = true;
    const auto risolvi = [&](auto &funzione, const char *simbolo) {
        // After the first missing function the others are skipped, which leaves that function's
        // message for fallito to report.
        if (!ok)
            return;
        dlerror();
        void *s = dlsym(h, simbolo);
        ok = s != nullptr;
        funzione = reinterpret_cast<std::remove_reference_t<decltype(funzione)>>(s);
    };
    risolvi(inizia, "gsf_init");
    risolvi(g.memoriaNuova, "gsf_output_memory_new");
    risolvi(g.memoriaDati, "gsf_output_memory_get_bytes");
    risolvi(g.msoleNuovo, "gsf_outfile_msole_new");
    risolvi(g.figlio, "gsf_outfile_new_child");
    risolvi(g.scrivi, "gsf_output_write");
    risolvi(g.chiudi, "gsf_output_close");
    risolvi(g.errore, "gsf_output_error");
    risolvi(g.dimensione, "gsf_output_size");
    risolvi(g.rilascia, "g_object_unref");   // from its own gobject
    if (!ok) {
        // The message is taken before dlclose, which could replace it.
        const auto esito = fallito();
        dlclose(h);
        return esito;
    }
    // Runs once for each library name, as later calls find the entry in the table and return
    // early.
    inizia();
    return &l.aperte.emplace(nome, g).first->second;
}

bool ScrittoreXls::Termina()
{
    // Asked for first, so that a missing library is reported before the workbook is built.
    const Gsf *gsf = CaricaGsf(&errore_);
    if (!gsf)
        return false;
    const QByteArray foglio = Foglio();
    qsizetype posizione = 0;
    QByteArray globali = Globali(&posizione);
    // The sheet is written directly behind the globals, so their size is its offset. It goes in
    // lowest byte first: 0x1234 becomes 34 12 00 00.
    const quint32 inizioFoglio = quint32(globali.size());
    for (int i = 0; i < 4; ++i)
        globali[posizione + i] = char((inizioFoglio >> (8 * i)) & 0xff);
    // The compound file is made in memory, then written out in one go. Plain
    // casts stand for the type-checked ones: each object begins with its base.
    GsfOutput *uscita = gsf->memoriaNuova();
    GsfOutfile *ole = gsf->msoleNuovo(uscita);
    GsfOutput *oleUscita = reinterpret_cast<GsfOutput *>(ole);
    GsfOutput *flusso = gsf->figlio(ole, "Workbook", FALSE);
    bool ok = flusso && gsf->scrivi(flusso, size_t(globali.size()), reinterpret_cast<const guint8 *>(globali.constData()))
        && gsf->scrivi(flusso, size_t(foglio.size()), reinterpret_cast<const guint8 *>(foglio.constData()));
    // Keeps the first message found, since a failure in the stream tends to bring on others in its
    // container.
    const auto erroreDi = [&](GsfOutput *o) {
        const GError *e = o ? gsf->errore(o) : nullptr;
        if (e && errore_.isEmpty())
            errore_ = QString::fromUtf8(e->message);
    };
    if (flusso) {
        // The close stands before "&& ok" so that it happens even after a failed write. The stream
        // has to be closed before its container, which completes the compound file when it is
        // closed in turn.
        ok = gsf->chiudi(flusso) && ok;
        erroreDi(flusso);
        gsf->rilascia(flusso);
    }
    ok = gsf->chiudi(oleUscita) && ok;
    erroreDi(oleUscita);
    gsf->rilascia(ole);
    if (ok) {
        QFile f(percorso_);
        // The bytes belong to uscita, which is therefore released only after they have been
        // written to the file.
        const auto *dati = reinterpret_cast<const char *>(gsf->memoriaDati(reinterpret_cast<GsfOutputMemory *>(uscita)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            errore_ = f.errorString();
        ok = f.isOpen() && ScriviTutto(f, dati, gsf->dimensione(uscita), &errore_);
    }
    gsf->rilascia(uscita);
    if (!ok && errore_.isEmpty())
        errore_ = QStringLiteral("cannot write ") + percorso_;
    return ok;
}

// ----------------------------------------------------------- result rows

} // namespace

// For writers that take QString cells; ScrittoreCsv replaces it with a direct path.
bool ScrittoreFoglio::AggiungiRigaUtf8(const QByteArray *celle, int n)
{
    QStringList t;
    t.reserve(n);
    for (int i = 0; i < n; ++i)
        t << QString::fromUtf8(celle[i]);
    return AggiungiRiga(t);
}

std::unique_ptr<ScrittoreFoglio> CreaScrittore(FormatoFoglio formato)
{
    switch (formato) {
    case FormatoFoglio::Xls: return std::make_unique<ScrittoreXls>();
    case FormatoFoglio::Xlsx: return std::make_unique<ScrittoreXlsx>();
    case FormatoFoglio::Csv: return std::make_unique<ScrittoreCsv>();
    }
    // Reached only by a value outside the enumeration; the caller then gets a null pointer.
    return {};
}

// Gives -1 on failure, so that an empty result archive, 0, can be told from one that could not be
// read.
qint64 ContaRisultati(const QString &risultati, const QString &password, QString *errore)
{
    Archivio db;
    Recordset rs;
    if (!db.Apri(risultati, password) || !rs.Apri(db, sql::ContaRisultati, Recordset::Snapshot)) {
        if (errore)
            *errore = db.UltimoErrore().isEmpty() ? rs.UltimoErrore() : db.UltimoErrore();
        return -1;
    }
    return rs.Campo(0).toLongLong();
}

EsitoEsportazione EsportaRisultati(const QString &risultati, const QString &password, ScrittoreFoglio &scrittore,
                                   const QString &percorso, const QString &foglio, const QStringList &intestazioni,
                                   const AvanzamentoEsportazione &avanzamento, QString *errore)
{
    const auto fallito = [&](const QString &e) {
        if (errore)
            *errore = e;
        return EsitoEsportazione::Errore;
    };
    QString e;
    const qint64 totale = ContaRisultati(risultati, password, &e);
    if (totale < 0)
        return fallito(e);
    // Checked before a file is created; a maximum of zero or less means no limit.
    if (scrittore.RigheMassime() > 0 && totale > scrittore.RigheMassime())
        return EsitoEsportazione::TroppeRighe;

    Archivio db;
    Lettura l;
    if (!db.Apri(risultati, password))
        return fallito(db.UltimoErrore());
    if (!l.Prepara(db, QByteArray(sql::RisultatiPerDataOrdOra)))
        return fallito(l.UltimoErrore());
    // In the order of IntestazioniEsportazione. The positions are looked up once, before the loop,
    // and not for every row.
    static const char *const campi[] = {"Cognome", "Nome", "Tipo", "Canale", "AbCh", "Data", "Ora", "ZtrDis"};
    int indici[8];
    for (int k = 0; k < 8; ++k)
        indici[k] = l.Colonna(campi[k]);

    // Written beside the file and put in its place only when complete.
    FileSostitutivo nuovo(percorso);
    if (!nuovo.Crea(&e))
        return fallito(e);
    scrittore.ImpostaLarghezze(LarghezzeEsportazione(intestazioni));
    if (!scrittore.Inizia(nuovo.Temporaneo(), foglio, intestazioni))
        return fallito(scrittore.UltimoErrore());
    qint64 scritte = 0;
    QStringList celle;
    while (l.Avanza()) {
        celle.clear();
        for (int k = 0; k < 8; ++k)
            celle << QString::fromUtf8(l.Campo(indici[k]));
        if (!scrittore.AggiungiRiga(celle)) {
            // The reason is copied before Termina, which may put an error of its own in its place.
            // Termina is called only to let the writer finish with the temporary file, which is
            // not confirmed.
            const QString e2 = scrittore.UltimoErrore();
            scrittore.Termina();
            return fallito(e2);
        }
        ++scritte;
        if (avanzamento)
            avanzamento(scritte, totale);
    }
    // The loop ends both after the last row and on a failed read; only the error text tells them
    // apart, and without this test a partial export would be confirmed.
    if (!l.UltimoErrore().isEmpty()) {
        const QString e2 = l.UltimoErrore();
        scrittore.Termina();
        return fallito(e2);
    }
    if (!scrittore.Termina())
        return fallito(scrittore.UltimoErrore());
    // Comes after Termina, because until then the XLS writer's file is empty and the others may
    // still hold rows.
    if (!nuovo.Conferma(&e))
        return fallito(e);
    return EsitoEsportazione::Fatto;
}

void test::ImpostaLibreriaXls(const QString &nome)
{
    LibreriaGsf &l = libreriaGsf();
    std::lock_guard blocco(l.mutex);
    // An empty name brings back the built-in library; the change applies from the next .xls
    // finished.
    l.nomeProva = QFile::encodeName(nome);
}

} // namespace ztr
