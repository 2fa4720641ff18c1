/*
 * Runs an event search and hands each match to a destination object, which shapes it for a
 * spreadsheet writer or for a listing. The export takes one of two paths, chosen by the writer's
 * row bound: an unbounded writer gets the matches while the search runs, a bounded one gets them
 * from memory once their number is known to fit. Either way the sheet goes to a temporary file
 * that takes the target's place as the last step, so each earlier return leaves the old file
 * alone.
 */
#include "events/esportaricerca.h"

#include "archive/file.h"

#include <iterator>

namespace ztr {

namespace {

// The cells of an exported row, in the order of the export's headers.
QStringList Celle(const EventoTrovato &e)
{
    return {QString::fromUtf8(e.cognome), QString::fromUtf8(e.nome), QString::fromUtf8(e.tipo),
            QString::fromUtf8(e.canale), QString::fromUtf8(e.abCh), QString::fromUtf8(e.data),
            QString::fromUtf8(e.ora), QString::fromUtf8(e.ztrDis)};
}

// Passes the search's UTF-8 fields to the writer without a detour through QString. It holds a
// reference, so the writer must be open before the search starts and outlive it.
class DestinazioneFoglio : public DestinazioneRicerca {
public:
    explicit DestinazioneFoglio(ScrittoreFoglio &s) : s_(s) {}
    bool Aggiungi(const EventoTrovato &e) override
    {
        // Same fields in the same order as Celle: both paths fill columns under the same headers,
        // so a change to one needs the other.
        const QByteArray celle[] = {e.cognome, e.nome, e.tipo, e.canale, e.abCh, e.data, e.ora, e.ztrDis};
        if (!s_.AggiungiRigaUtf8(celle, int(std::size(celle)))) {
            // Kept here so that the destination can report the writer's failure as its own.
            errore_ = s_.UltimoErrore();
            return false;
        }
        return true;
    }
    QString UltimoErrore() const override { return errore_; }

private:
    ScrittoreFoglio &s_;
    QString errore_;
};

// Rows held until the search ends, at most the sheet's bound.
class DestinazioneLimitata : public DestinazioneRicerca {
public:
    explicit DestinazioneLimitata(qint64 massimo) : massimo_(massimo) {}
    bool Aggiungi(const EventoTrovato &e) override
    {
        // Past the bound the search goes on only to count the result.
        if (!troppe_ && righe_.size() >= massimo_) {
            // With a bound of 65535, the 65,536th match arrives here: the rows held are dropped,
            // and the flag keeps later ones from being stored.
            troppe_ = true;
            righe_.clear();
        }
        if (!troppe_)
            righe_.push_back(Celle(e));
        return true;
    }
    QString UltimoErrore() const override { return {}; }
    bool Troppe() const { return troppe_; }
    const QVector<QStringList> &Righe() const { return righe_; }

private:
    const qint64 massimo_;
    QVector<QStringList> righe_;
    bool troppe_ = false;
};

// Appends to the caller's vector without clearing it, so rows already there stay in front. The
// pointer must not be null.
class DestinazioneRighe : public DestinazioneRicerca {
public:
    explicit DestinazioneRighe(QVector<RigaEvento> *righe) : righe_(righe) {}
    bool Aggiungi(const EventoTrovato &e) override
    {
        RigaEvento r;
        r.Codice = QString::fromUtf8(e.codice);
        r.Cognome = QString::fromUtf8(e.cognome);
        r.Nome = QString::fromUtf8(e.nome);
        r.Tipo = QString::fromUtf8(e.tipo);
        r.Data = QString::fromUtf8(e.data);
        r.Ora = QString::fromUtf8(e.ora);
        r.Canale = QString::fromUtf8(e.canale);
        r.AbCh = QString::fromUtf8(e.abCh);
        r.ZtrDis = QString::fromUtf8(e.ztrDis);
        r.DataOrd = QString::fromUtf8(e.dataOrd);
        righe_->push_back(std::move(r));
        return true;
    }
    QString UltimoErrore() const override { return {}; }

private:
    QVector<RigaEvento> *righe_;
};

} // namespace

EsitoEsportazione EsportaRicerca(RicercaEventi &ricerca, const FiltriRicerca &f, const Nominativi &nomi,
                                 ScrittoreFoglio &scrittore, const QString &percorso, const QString &foglio,
                                 const QStringList &intestazioni, const Richiamo &richiamo, QString *errore)
{
    // The caller may pass a null errore when it does not want the text.
    const auto fallito = [&](const QString &e) {
        if (errore)
            *errore = e;
        return EsitoEsportazione::Errore;
    };
    // The writer takes widths before Inizia, so this precedes both paths.
    scrittore.ImpostaLarghezze(LarghezzeEsportazione(intestazioni));
    // Written beside the file and put in its place only when complete.
    FileSostitutivo nuovo(percorso);
    QString e;
    if (scrittore.RigheMassime() > 0) {
        DestinazioneLimitata d(scrittore.RigheMassime());
        // The search comes before Crea, so a failed search or an oversized result ends with no
        // temporary file made.
        if (!ricerca.Cerca(f, nomi, d, richiamo))
            return fallito(ricerca.UltimoErrore());
        if (d.Troppe())
            return EsitoEsportazione::TroppeRighe;
        if (!nuovo.Crea(&e))
            return fallito(e);
        if (!scrittore.Inizia(nuovo.Temporaneo(), foglio, intestazioni))
            return fallito(scrittore.UltimoErrore());
        for (const QStringList &r : d.Righe())
            if (!scrittore.AggiungiRiga(r)) {
                // The text is copied before Termina, which may put an error of its own in the
                // writer.
                e = scrittore.UltimoErrore();
                scrittore.Termina();
                return fallito(e);
            }
    } else {
        if (!nuovo.Crea(&e))
            return fallito(e);
        if (!scrittore.Inizia(nuovo.Temporaneo(), foglio, intestazioni))
            return fallito(scrittore.UltimoErrore());
        DestinazioneFoglio d(scrittore);
        if (!ricerca.Cerca(f, nomi, d, richiamo)) {
            e = ricerca.UltimoErrore();
            scrittore.Termina();
            return fallito(e);
        }
    }
    // The writer must have completed and closed the temporary file before Conferma puts it in
    // place.
    if (!scrittore.Termina())
        return fallito(scrittore.UltimoErrore());
    if (!nuovo.Conferma(&e))
        return fallito(e);
    return EsitoEsportazione::Fatto;
}

// Rows found before a failed search stay in the vector, as each is appended on arrival.
bool CercaRighe(RicercaEventi &ricerca, const FiltriRicerca &f, const Nominativi &nomi, QVector<RigaEvento> *righe,
                const Richiamo &richiamo)
{
    DestinazioneRighe d(righe);
    return ricerca.Cerca(f, nomi, d, richiamo);
}

} // namespace ztr
