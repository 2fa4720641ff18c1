/*
 * Defines the attendance listings and writes the chosen ones into one PDF, always in the order
 * events, days, months. Rows of the different kinds arrive mixed while the document can only grow
 * at its end, so the first chosen listing is printed at once and the others are parked in
 * temporary files. Termina reads these back, prints them and puts the finished file in place.
 */
#include "events/pdfpresenze.h"

#include "lang/messaggi.h"
#include "print/stampa.h"

#include <QDataStream>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <optional>

namespace ztr {

namespace {
constexpr Regola S = Regola::Sinistra, D = Regola::Destra, C = Regola::Centro;
// The columns all carry the same Campo because their texts come by position, from the Valori
// functions, and not through a field lookup. The order of columns here must therefore match the
// order of those texts.
constexpr Campo P = Campo::Presenza;
} // namespace

// Each step in the frame is the column's width plus one: 9 gives 0 to 10, 4 gives 10 to 15, 15
// gives 15 to 31. A changed width moves each later position and the total of 83.
const DescrizioneListino ListinoPresenzeEventi = {
    &msgEvents2, 83, 83, {0, 10, 15, 31, 47, 58, 67, 71, 77, 83},
    {
        {&msgCode3, nullptr, false, C, P, D, 9, nullptr, 0},
        {&msgType, nullptr, false, C, P, C, 4, nullptr, 0},
        {&msgSurnameShort, nullptr, false, C, P, S, 15, nullptr, 0},
        {&msgNameShort, nullptr, false, C, P, S, 15, nullptr, 0},
        {&msgDate2, nullptr, false, C, P, S, 10, nullptr, 0},
        {&msgTime, nullptr, false, C, P, S, 8, nullptr, 0},
        {&msgCh, nullptr, false, C, P, C, 3, nullptr, 0},
        {&msgChDis, nullptr, true, C, P, C, 5, nullptr, 0},
        {&msgZtrDis, nullptr, true, C, P, C, 5, nullptr, 0},
    },
    false};

const DescrizioneListino ListinoPresenzeGiorno = {
    &msgAttendancePerDay, 87, 87, {0, 10, 15, 26, 37, 48, 57, 66, 75, 82, 87},
    {
        {&msgCode3, nullptr, false, C, P, D, 9, nullptr, 0},
        {&msgType, nullptr, false, C, P, C, 4, nullptr, 0},
        {&msgSurnameShort, nullptr, false, C, P, S, 10, nullptr, 0},
        {&msgNameShort, nullptr, false, C, P, S, 10, nullptr, 0},
        {&msgDate2, nullptr, false, C, P, S, 10, nullptr, 0},
        {&msgFirstShort, nullptr, false, C, P, S, 8, nullptr, 0},
        {&msgLastShort, nullptr, false, C, P, S, 8, nullptr, 0},
        {&msgTimeShort, nullptr, false, C, P, D, 8, nullptr, 0},
        {&msgHoursShort, nullptr, false, C, P, D, 6, nullptr, 0},
        {&msgNr, nullptr, false, C, P, D, 4, nullptr, 0},
    },
    false};

const DescrizioneListino ListinoPresenzeMese = {
    &msgAttendancePerMonth, 87, 87, {0, 10, 15, 30, 45, 53, 60, 71, 80, 87},
    {
        {&msgCode3, nullptr, false, C, P, D, 9, nullptr, 0},
        {&msgType, nullptr, false, C, P, C, 4, nullptr, 0},
        {&msgSurnameShort, nullptr, false, C, P, S, 14, nullptr, 0},
        {&msgNameShort, nullptr, false, C, P, S, 14, nullptr, 0},
        {&msgMonth, nullptr, false, C, P, S, 7, nullptr, 0},
        {&msgDaysShort, nullptr, false, C, P, D, 6, nullptr, 0},
        {&msgTimeShort, nullptr, false, C, P, D, 10, nullptr, 0},
        {&msgHoursShort, nullptr, false, C, P, D, 8, nullptr, 0},
        {&msgNr, nullptr, false, C, P, D, 6, nullptr, 0},
    },
    false};

namespace {

// Inizia must come first, then the rows, then Termina once. The indexes 0, 1 and 2 stand for
// events, days and months throughout: in ordine, in elenchi_, in Descrizione and in Riga.
class PdfPresenze : public FilePresenze {
public:
    explicit PdfPresenze(QChar decimale) : decimale_(decimale) {}
    bool Inizia(const QString &percorso, int fogli) override
    {
        file_.emplace(percorso);
        if (!file_->Crea(&errore_))
            return false;
        // The PDF goes to the temporary path, so the target is not touched until Conferma.
        pdf_.emplace(file_->Temporaneo());
        pdf_->setPageSize(QPageSize(QPageSize::A4));
        pdf_->setResolution(600);
        stampa_.emplace(&*pdf_);
        const FogliPresenze ordine[] = {FoglioEventi, FoglioGiorni, FoglioMesi};
        for (int i = 0; i < 3; ++i) {
            if (!(fogli & ordine[i]))
                continue;
            Elenco &e = elenchi_[i];
            e.scelto = true;
            // The lowest chosen index becomes the one printed directly. For days and months,
            // primo_ is 1 and only the months get a temporary file.
            if (primo_ < 0) {
                primo_ = i;
                if (!stampa_->Inizia(Descrizione(i), &errore_)) {
                    errore_ = percorso + QStringLiteral(": ") + errore_;
                    return false;
                }
                continue;
            }
            e.attesa = std::make_unique<QTemporaryFile>();
            if (!e.attesa->open()) {
                errore_ = e.attesa->errorString();
                return false;
            }
            e.flusso.setDevice(e.attesa.get());
        }
        return true;
    }
    bool Evento(const EventoPresenza &e) override { return Riga(0, ValoriEventoPresenza(e)); }
    bool Giorno(const PresenzaGiorno &g) override { return Riga(1, ValoriPresenzaGiorno(g, decimale_)); }
    bool Mese(const PresenzaMese &m) override { return Riga(2, ValoriPresenzaMese(m, decimale_)); }
    bool Termina() override
    {
        // Starts after the listing already printed; its rows are on the page and it has no
        // temporary file.
        for (int i = primo_ + 1; i < 3; ++i) {
            Elenco &e = elenchi_[i];
            if (!e.scelto)
                continue;
            // Writes are buffered, so a full disk may show only at the flush. The stream then
            // reads from the start of the same file it wrote.
            if (!e.attesa->flush() || !e.attesa->seek(0)) {
                errore_ = e.attesa->errorString();
                return false;
            }
            if (!stampa_->Inizia(Descrizione(i), &errore_))
                return false;
            // Runs by the count of stored rows, so a file that ends early is reported as an error
            // and not taken for the end of the listing.
            for (qint64 n = 0; n < e.righe; ++n) {
                QStringList r;
                e.flusso >> r;
                if (e.flusso.status() != QDataStream::Ok) {
                    errore_ = e.attesa->errorString();
                    return false;
                }
                if (!stampa_->Riga(r, &errore_))
                    return false;
            }
        }
        const bool ok = stampa_->Termina(&errore_);
        // The order matters: the printer uses the writer and must go first, and the writer must be
        // gone before Conferma, or an incomplete file would be put in place.
        stampa_.reset();
        pdf_.reset();   // writes the rest of the file
        // After a failure the replacement is dropped without Conferma, leaving the target as it
        // was.
        if (!ok)
            file_.reset();
        return ok && file_->Conferma(&errore_);
    }

private:
    struct Elenco {
        bool scelto = false;
        // Declared before the stream that uses it, so it is destroyed after the stream.
        std::unique_ptr<QTemporaryFile> attesa;
        QDataStream flusso;
        qint64 righe = 0;
    };
    static const DescrizioneListino &Descrizione(int i)
    {
        return i == 0 ? ListinoPresenzeEventi : i == 1 ? ListinoPresenzeGiorno : ListinoPresenzeMese;
    }
    // Rows of a listing that was not chosen are accepted and dropped: returning false would make
    // the calculation stop with an error.
    bool Riga(int i, const QStringList &valori)
    {
        Elenco &e = elenchi_[i];
        if (!e.scelto)
            return true;
        if (i == primo_)
            return stampa_->Riga(valori, &errore_);
        e.flusso << valori;
        ++e.righe;
        if (e.flusso.status() == QDataStream::Ok)
            return true;
        errore_ = e.attesa->errorString();
        return false;
    }

    QChar decimale_;
    // Members are destroyed in reverse order, so printer, writer and file also go in the right
    // sequence when Termina is never called or returns early.
    std::optional<FileSostitutivo> file_;
    std::optional<QPdfWriter> pdf_;
    std::optional<StampaInSequenza> stampa_;
    Elenco elenchi_[3];
    int primo_ = -1;
};

} // namespace

std::unique_ptr<FilePresenze> CreaPdfPresenze(QChar decimale)
{
    return std::make_unique<PdfPresenze>(decimale);
}

} // namespace ztr
