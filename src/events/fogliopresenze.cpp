/*
 * Writes attendance data (single events, days and months per person) to a .csv or .xlsx file, and
 * supplies the headers and cell texts for the same tables. A caller gets a writer from
 * CreaFilePresenze, calls Inizia with the wanted sheets as bit flags, sends records through
 * Evento, Giorno and Mese, and ends with Termina. Records for a sheet that was not asked for are
 * accepted and dropped, so the caller need not filter them. Both writers work on a temporary file,
 * and the target is replaced only when Termina succeeds.
 */
#include "events/fogliopresenze.h"

#include "lang/messaggi.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace ztr {

// Column order is shared with ValoriEventoPresenza, TipiEventi and the column numbers in
// XlsxPresenze::Evento; change them together. The day and month tables are tied to their
// counterparts in the same way.
QStringList IntestazioniEventiPresenze()
{
    return {msgCode3, msgType, msgUserSurname, msgUserFirstName, msgDate2, msgTime, msgCh, msgChDis, msgZtrDis};
}

QStringList IntestazioniPresenzeGiorno()
{
    return {msgCode3, msgType, msgUserSurname, msgUserFirstName, msgDate2, msgFirstEvent, msgLastEvent,
            msgTimeOnSite, msgDecimalHours, msgNumberOfEvents};
}

QStringList IntestazioniPresenzeMese()
{
    return {msgCode3, msgType, msgUserSurname, msgUserFirstName, msgMonth, msgDaysPresent, msgTimeOnSite,
            msgDecimalHours, msgNumberOfEvents};
}

QString NomeFoglioPresenze(FogliPresenze foglio)
{
    switch (foglio) {
    case FoglioEventi: return msgEvents2;
    case FoglioGiorni: return msgAttendancePerDay;
    case FoglioMesi: return msgAttendancePerMonth;
    // A combination of flags is no single sheet and gets an empty name.
    default: break;
    }
    return {};
}

// The record points to its person and the pointer is followed unchecked, so it must not be null;
// the same holds for days and months.
QStringList ValoriEventoPresenza(const EventoPresenza &e)
{
    const Persona &p = *e.persona;
    return {p.codice, p.tipo, p.cognome, p.nome, TestoData(e.giorno), TestoOra(e.secondi), e.canale, e.abch, e.ztrdis};
}

// The time on site fills two columns, once as a duration and once as decimal hours; decimale is
// the separator used in the second.
QStringList ValoriPresenzaGiorno(const PresenzaGiorno &g, QChar decimale)
{
    const Persona &p = *g.persona;
    return {p.codice, p.tipo, p.cognome, p.nome, TestoData(g.giorno), TestoOra(g.primo), TestoOra(g.ultimo),
            TestoDurata(g.Durata()), TestoOreDecimali(g.Durata(), decimale), QString::number(g.eventi)};
}

QStringList ValoriPresenzaMese(const PresenzaMese &m, QChar decimale)
{
    const Persona &p = *m.persona;
    return {p.codice, p.tipo, p.cognome, p.nome, TestoMese(m.mese), QString::number(m.giorni),
            TestoDurata(m.secondi), TestoOreDecimali(m.secondi, decimale), QString::number(m.eventi)};
}

namespace {

// The position here is also the index into XlsxPresenze::fogli_: 0 events, 1 days, 2 months.
constexpr FogliPresenze Fogli[] = {FoglioEventi, FoglioGiorni, FoglioMesi};

QStringList Intestazioni(FogliPresenze foglio)
{
    return foglio == FoglioEventi ? IntestazioniEventiPresenze()
         : foglio == FoglioGiorni ? IntestazioniPresenzeGiorno()
                                  : IntestazioniPresenzeMese();
}

// ------------------------------------------------------------------- CSV

class CsvPresenze : public FilePresenze {
public:
    explicit CsvPresenze(QChar decimale) : decimale_(decimale) {}
    bool Inizia(const QString &percorso, int fogli) override
    {
        // The flags must name exactly one sheet: a sum such as FoglioEventi | FoglioGiorni equals
        // none of the three and is refused before a file is created.
        if (fogli != FoglioEventi && fogli != FoglioGiorni && fogli != FoglioMesi) {
            errore_ = QStringLiteral("a .csv file holds one sheet");
            return false;
        }
        foglio_ = FogliPresenze(fogli);
        file_.emplace(percorso);
        if (!file_->Crea(&errore_))
            return false;
        if (!csv_->Inizia(file_->Temporaneo(), QString(), Intestazioni(foglio_))) {
            // The writer knows just the temporary name, so the path the user chose is put in
            // front.
            errore_ = percorso + QStringLiteral(": ") + csv_->UltimoErrore();
            return false;
        }
        return true;
    }
    bool Evento(const EventoPresenza &e) override
    {
        return foglio_ != FoglioEventi || Riga(ValoriEventoPresenza(e));
    }
    bool Giorno(const PresenzaGiorno &g) override
    {
        return foglio_ != FoglioGiorni || Riga(ValoriPresenzaGiorno(g, decimale_));
    }
    bool Mese(const PresenzaMese &m) override
    {
        return foglio_ != FoglioMesi || Riga(ValoriPresenzaMese(m, decimale_));
    }
    bool Termina() override
    {
        // If the writer cannot finish, the replacement is discarded unconfirmed, and the target
        // keeps its old content.
        if (!csv_->Termina()) {
            errore_ = csv_->UltimoErrore();
            file_.reset();
            return false;
        }
        return file_->Conferma(&errore_);
    }

private:
    bool Riga(const QStringList &celle)
    {
        if (csv_->AggiungiRiga(celle))
            return true;
        errore_ = csv_->UltimoErrore();
        return false;
    }
    QChar decimale_;
    FogliPresenze foglio_ = FoglioGiorni;
    // Empty until Inizia supplies the path; Termina follows it unchecked, so Inizia must have
    // succeeded first.
    std::optional<FileSostitutivo> file_;
    // Declared after file_ and so destroyed before it: the writer goes before the file it writes
    // to.
    std::unique_ptr<ScrittoreFoglio> csv_ = CreaScrittore(FormatoFoglio::Csv);
};

// ------------------------------------------------------------------ XLSX

// Cell kinds of the attendance sheets, each with its number format.
enum Tipo { tTesto, tData, tOra, tDurata, tOre, tMese, tIntero, NumeroTipi };
// Indexed by Tipo, so the order must match the enum. The brackets in [h]:mm let hours run past a
// day: 90000 seconds show as 25:00, where a plain h would show 1:00.
constexpr const char *FormatiNumero[NumeroTipi] = {"@", "dd/mm/yyyy", "hh:mm:ss", "[h]:mm", "0.00", "mm/yyyy", "0"};
// Characters a cell of each kind needs (names: 15).
constexpr int LarghezzeTipo[NumeroTipi] = {3, 10, 8, 7, 7, 7, 6};

// One kind per column, as many as the sheet's headers: Inizia reads an entry for each header, and
// Numero takes the cell's format from it.
const Tipo TipiEventi[] = {tTesto, tTesto, tTesto, tTesto, tData, tOra, tTesto, tTesto, tTesto};
const Tipo TipiGiorno[] = {tTesto, tTesto, tTesto, tTesto, tData, tOra, tOra, tDurata, tOre, tIntero};
const Tipo TipiMese[] = {tTesto, tTesto, tTesto, tTesto, tMese, tIntero, tDurata, tOre, tIntero};

// Spreadsheet dates are day counts. Counting from 30 December 1899 makes 1 March 1900 day 61 and 1
// January 2000 day 36526, as Excel does; dates before March 1900 would differ, because Excel
// counts a 29 February 1900.
double SerialeData(const QDate &d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// wb_ is non-null just while a workbook is open and owned here, and a null ws marks a sheet that
// was not requested. Dates, times and amounts are stored as numbers with a format, so they can be
// sorted and summed in the sheet.
class XlsxPresenze : public FilePresenze {
public:
    // Unfinished: dropped without writing the workbook out; the library
    // leaves the sheets' scratch files to whoever frees it.
    ~XlsxPresenze() override
    {
        // Null when Inizia made no workbook or Termina has already closed it.
        if (!wb_)
            return;
        for (Foglio &f : fogli_)
            if (f.ws && f.ws->optimize_tmpfile) {
                std::fclose(f.ws->optimize_tmpfile);
                f.ws->optimize_tmpfile = nullptr;
            }
        lxw_workbook_free(wb_);
    }
    bool Inizia(const QString &percorso, int fogli) override
    {
        file_.emplace(percorso);
        if (!file_->Crea(&errore_))
            return false;
        lxw_workbook_options opz{};
        // Each sheet keeps just its current row in memory and moves earlier ones to a scratch
        // file. Cells of a past row can no longer be changed, so rows must be written from top to
        // bottom.
        opz.constant_memory = LXW_TRUE;
        const QByteArray t = QFile::encodeName(file_->Temporaneo());
        wb_ = workbook_new_opt(t.constData(), &opz);
        if (!wb_) {
            errore_ = percorso + QStringLiteral(": cannot create the workbook");
            return false;
        }
        grassetto_ = workbook_add_format(wb_);
        format_set_bold(grassetto_);
        for (int k = 0; k < NumeroTipi; ++k) {
            formati_[k] = workbook_add_format(wb_);
            format_set_num_format(formati_[k], FormatiNumero[k]);
        }
        for (int i = 0; i < 3; ++i) {
            if (!(fogli & Fogli[i]))
                continue;
            Foglio &f = fogli_[i];
            f.ws = workbook_add_worksheet(wb_, NomeFoglioPresenze(Fogli[i]).toUtf8().constData());
            // The library refuses a name longer than 31 characters, one with characters such as /
            // or ?, or one already used in the workbook.
            if (!f.ws) {
                errore_ = QStringLiteral("invalid sheet name: ") + NomeFoglioPresenze(Fogli[i]);
                return false;
            }
            f.tipi = i == 0 ? TipiEventi : i == 1 ? TipiGiorno : TipiMese;
            const QStringList intestazioni = Intestazioni(Fogli[i]);
            f.colonne = int(intestazioni.size());
            for (int c = 0; c < f.colonne; ++c) {
                // Names take 15 characters; every header fits, bold.
                const int contenuto = c == 2 || c == 3 ? 15 : LarghezzeTipo[f.tipi[c]];
                // The factor 1.15 allows for bold letters and 2 is padding: a 10-character header
                // over a text column gives max(3, 11.5) + 2 = 13.5, while a name column with a
                // short header gets 17.
                const double larghezza = std::max<double>(contenuto, intestazioni[c].size() * 1.15) + 2;
                worksheet_set_column(f.ws, lxw_col_t(c), lxw_col_t(c), larghezza, nullptr);
                if (!Esito(worksheet_write_string(f.ws, 0, lxw_col_t(c), intestazioni[c].toUtf8().constData(), grassetto_)))
                    return false;
            }
            worksheet_freeze_panes(f.ws, 1, 0);
            // The header is row 0, so one row is taken.
            f.riga = 1;
        }
        return true;
    }
    bool Evento(const EventoPresenza &e) override
    {
        Foglio &f = fogli_[0];
        if (!f.ws)
            return true;
        // NuovaRiga must come first, since the cell helpers write to the row it opened.
        if (!NuovaRiga(f) || !Nomi(f, *e.persona))
            return false;
        // Times are stored as fractions of a day: 43200 seconds become 0.5, shown as 12:00:00.
        return Numero(f, 4, SerialeData(e.giorno)) && Numero(f, 5, e.secondi / 86400.0) && Testo(f, 6, e.canale)
            && Testo(f, 7, e.abch) && Testo(f, 8, e.ztrdis);
    }
    bool Giorno(const PresenzaGiorno &g) override
    {
        Foglio &f = fogli_[1];
        if (!f.ws)
            return true;
        if (!NuovaRiga(f) || !Nomi(f, *g.persona))
            return false;
        // The duration is written as a fraction of a day for [h]:mm and again as plain hours for
        // 0.00. No decimal separator is passed, as the spreadsheet program picks its own for
        // display.
        return Numero(f, 4, SerialeData(g.giorno)) && Numero(f, 5, g.primo / 86400.0)
            && Numero(f, 6, g.ultimo / 86400.0) && Numero(f, 7, g.Durata() / 86400.0)
            && Numero(f, 8, OreDecimali(g.Durata())) && Numero(f, 9, g.eventi);
    }
    bool Mese(const PresenzaMese &m) override
    {
        Foglio &f = fogli_[2];
        if (!f.ws)
            return true;
        if (!NuovaRiga(f) || !Nomi(f, *m.persona))
            return false;
        return Numero(f, 4, SerialeData(m.mese)) && Numero(f, 5, m.giorni) && Numero(f, 6, m.secondi / 86400.0)
            && Numero(f, 7, OreDecimali(m.secondi)) && Numero(f, 8, double(m.eventi));
    }
    bool Termina() override
    {
        for (Foglio &f : fogli_) {
            if (!f.ws)
                continue;
            // The filter spans the header to the last row written; with no records it covers the
            // header alone.
            worksheet_autofilter(f.ws, 0, 0, f.riga - 1, lxw_col_t(f.colonne - 1));
            // The rows wait in the library's scratch file, whose write
            // errors it does not report: a full disk would cut the sheet short.
            FILE *attesa = f.ws->optimize_tmpfile;
            // Cleared so that a leftover code from earlier is not reported. The flush forces out
            // what is still buffered, ferror catches writes that failed before, and EIO stands in
            // when no code was set.
            errno = 0;
            if (attesa && (std::fflush(attesa) != 0 || std::ferror(attesa))) {
                errore_ = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
                return false;   // the destructor drops the workbook and its file
            }
        }
        errno = 0;
        const lxw_error e = workbook_close(wb_);
        // Closing frees the workbook even when it fails, so the pointer is dropped to keep the
        // destructor from freeing it again. The sheet pointers end with it: no record may be sent
        // after this.
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            errore_ = QString::fromUtf8(lxw_strerror(e));
            if (errno)
                errore_ += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            file_.reset();
            return false;
        }
        return file_->Conferma(&errore_);
    }

private:
    struct Foglio {
        lxw_worksheet *ws = nullptr;
        const Tipo *tipi = nullptr;
        int colonne = 0;
        lxw_row_t riga = 0;   // the row being written
    };

    // Turns the library's code into a bool, so the chains of && stop at the first failed cell and
    // errore_ keeps its message.
    bool Esito(lxw_error e)
    {
        if (e == LXW_NO_ERROR)
            return true;
        errore_ = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    bool NuovaRiga(Foglio &f)
    {
        // Tested before the count moves, so a refused row leaves riga at the last row begun.
        if (f.riga + 1 >= LXW_ROW_MAX) {
            errore_ = QStringLiteral("more rows than a sheet holds (%1)").arg(LXW_ROW_MAX);
            return false;
        }
        ++f.riga;
        return true;
    }
    // riga counts the rows begun, header included, and the library counts from 0: the first record
    // raises riga to 2 and is written at index 1.
    lxw_row_t Riga(const Foglio &f) const { return f.riga - 1; }
    bool Testo(Foglio &f, int c, const QString &t)
    {
        // An empty text becomes a blank cell that still carries the text format.
        if (t.isEmpty())
            return Esito(worksheet_write_blank(f.ws, Riga(f), lxw_col_t(c), formati_[tTesto]));
        return Esito(worksheet_write_string(f.ws, Riga(f), lxw_col_t(c), t.toUtf8().constData(), formati_[tTesto]));
    }
    bool Numero(Foglio &f, int c, double v)
    {
        return Esito(worksheet_write_number(f.ws, Riga(f), lxw_col_t(c), v, formati_[f.tipi[c]]));
    }
    bool Nomi(Foglio &f, const Persona &p)
    {
        // These four columns open all three sheets in the same order.
        return Testo(f, 0, p.codice) && Testo(f, 1, p.tipo) && Testo(f, 2, p.cognome) && Testo(f, 3, p.nome);
    }

    std::optional<FileSostitutivo> file_;
    lxw_workbook *wb_ = nullptr;
    lxw_format *grassetto_ = nullptr;
    lxw_format *formati_[NumeroTipi] = {};
    Foglio fogli_[3];
};

} // namespace

// There is no .xls writer for attendance: that format gives a null pointer, which the caller must
// check. decimale matters to .csv alone, where the hours are text.
std::unique_ptr<FilePresenze> CreaFilePresenze(FormatoFoglio formato, QChar decimale)
{
    switch (formato) {
    case FormatoFoglio::Xlsx: return std::make_unique<XlsxPresenze>();
    case FormatoFoglio::Csv: return std::make_unique<CsvPresenze>(decimale);
    case FormatoFoglio::Xls: break;
    }
    return {};
}

} // namespace ztr
