#pragma once
// The event search without windows: walks the day archives from a start day
// to an end day, runs one query per day with bound values, completes each
// match with the user's names and appends it to a result archive.
#include "archive/contesto.h"
#include "events/nominativi.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace ztr {

struct FiltriRicerca {
    QString dataOrig, dataFine;                   // DD/MM/YYYY, both days included
    QString oraIn = QStringLiteral("00:00:00");   // time window of every day
    QString oraFine = QStringLiteral("23:59:59");
    bool perCodice = false;   // restrict to one code (typed or of a chosen user)
    QString codice;           // leading zeros are ignored
    bool tx = true, dks = true;
    bool canali[4] = {true, true, true, true};   // A to D
    int tipoEvento = 0;       // 0 all, 1 only enabled, 2 only disabled
};

// Condition of the day query: text with "?" marks and the values bound to them.
struct Condizione {
    QString testo;
    QStringList valori;
};
Condizione CondizioneRicerca(const FiltriRicerca &f);

struct Avanzamento {
    QString giorno;      // DD/MM/YYYY of the day being read
    int valore = 0;      // records of that day copied so far
    int massimo = 0;     // records of that day found
    qint64 trovati = 0;  // records copied in all
};
// Called for every copied record and while waiting for a day; returning false
// stops the search after that record.
using Richiamo = std::function<bool(const Avanzamento &)>;

// The matching events of one day archive, their fields as stored (UTF-8),
// in the archive's order. Valid only during the call that receives them.
class EventiLetti {
public:
    enum CampoEvento { Codice, Tipo, Data, Ora, Canale, AbCh, ZtrDis, DataOrd, NumeroCampi };
    int Numero() const { return int(inizi_.size() / (NumeroCampi + 1)); }
    QByteArray Campo(int evento, CampoEvento c) const
    {
        const size_t i = size_t(evento) * (NumeroCampi + 1) + c;
        return QByteArray::fromRawData(testo_.constData() + inizi_[i], inizi_[i + 1] - inizi_[i]);
    }

    // Building, by the reader: the fields of an event in order, then the end.
    void AggiungiCampo(const char *dati, int n)
    {
        inizi_.push_back(int(testo_.size()));
        testo_.append(dati, n);
    }
    void ChiudiEvento() { inizi_.push_back(int(testo_.size())); }

private:
    QByteArray testo_;
    std::vector<int> inizi_;   // NumeroCampi + 1 per event: the end is the next start
};
// Called for every day of the walk, in calendar order, with its matching
// events (none for a day without archive or one that could not be read);
// returning false stops the walk.
using RichiamoGiorno = std::function<bool(const QString &giorno, const EventiLetti &eventi)>;

// One match of a search with the user's names, its fields as UTF-8.
struct EventoTrovato {
    QByteArray codice, cognome, nome, tipo, data, ora, canale, abCh, ztrDis, dataOrd;
};
// Where a search's matches go, in the result's order (day, then time).
class DestinazioneRicerca {
public:
    virtual ~DestinazioneRicerca() = default;
    // False stops the search; UltimoErrore() says why.
    virtual bool Aggiungi(const EventoTrovato &e) = 0;
    virtual QString UltimoErrore() const = 0;
};

// The readers of a search that is not told how many.
int LettoriPredefiniti();

class RicercaEventi {
public:
    explicit RicercaEventi(Contesto ctx);

    // Replaces the result archive with a fresh copy of its template: the
    // file "Archivi/Eventitmp.$$$" unless another one is given.
    bool Azzera(const QString &risultati = {});
    QString FileRisultati() const { return risultati_; }

    // Runs the search into the (freshly reset) result archive. The results
    // found before a cancel are kept. False only when the result archive
    // cannot be written; days whose archive cannot be read are skipped and
    // listed in GiorniIlleggibili().
    bool Cerca(const FiltriRicerca &f, const Nominativi &nomi, const Richiamo &richiamo = {});
    // The same search into any destination, the matches streamed day by day
    // with nothing gathered; false when the destination refused one.
    bool Cerca(const FiltriRicerca &f, const Nominativi &nomi, DestinazioneRicerca &destinazione,
               const Richiamo &richiamo = {});

    // The same walk and filters without a result archive: every day's
    // matches go to perGiorno as soon as the day is read; richiamo is called
    // before each day and while waiting for one. False when perGiorno
    // returned false; a cancel through richiamo sets Annullata().
    bool Scorri(const FiltriRicerca &f, const RichiamoGiorno &perGiorno, const Richiamo &richiamo = {});

    qint64 Trovati() const { return trovati_; }
    bool Annullata() const { return annullata_; }
    // DD/MM/YYYY of the days whose archive exists but could not be read.
    QStringList GiorniIlleggibili() const { return illeggibili_; }
    QString UltimoErrore() const { return errore_; }

    // Days read ahead on their own connections while one is being copied:
    // two by default (see LettoriPredefiniti).
    void ImpostaLettoriParalleli(int n) { paralleli_ = n < 1 ? 1 : n; }

private:
    Contesto ctx_;
    QString risultati_;
    qint64 trovati_ = 0;
    bool annullata_ = false;
    QStringList illeggibili_;
    QString errore_;
    int paralleli_ = LettoriPredefiniti();
};

} // namespace ztr
