#pragma once
// Event reception: the characters of the port become lines; a well-formed
// line is decoded, published as the last received code and, for a
// registered code, stored in the archive of its day.
//
// An event that cannot be stored is never dropped: it waits, in order and
// with the date and time of its reception, and is stored as soon as storing
// works again (tried at every line and every Riprova). Every waiting event
// is also written at once to the recovery file beside the archives (see
// recupero.h), whenever that file can be written, so that a crash loses
// none; the file is read back at the next start. Past LimiteSospesi waiting
// events the oldest that are in the file leave memory and are read back
// from it when storing works again.
#include "archive/archivio.h"
#include "archive/contesto.h"

#include <QMetaType>
#include <QString>
#include <deque>
#include <functional>

namespace ztr {

struct EventoDecodificato {
    QString codice, tipo, canale;
    bool canaleAbilitato = false;     // position 14 is "X"
    bool interfacciaDisabilitata = false;
};

} // namespace ztr
Q_DECLARE_METATYPE(ztr::EventoDecodificato)
namespace ztr {

// Checks and decodes one line of 17 characters (CR included); false when rejected.
bool DecodificaRiga(const QString &riga, EventoDecodificato &e);

// One event as stored: the fields of table Eventi.
struct EventoDaRegistrare {
    QString codice, data, ora, tipo, canale, abCh, ztrDis, dataOrd;
};

class Ricezione {
public:
    Ricezione() = default;
    ~Ricezione();
    Ricezione(const Ricezione &) = delete;
    Ricezione &operator=(const Ricezione &) = delete;

    // Program folder and archive password of the archives below.
    void ImpostaContesto(const Contesto &ctx) { ctx_ = ctx; }
    const Contesto &Ctx() const { return ctx_; }

    // Longest line kept; only lines of 17 characters are ever accepted, so a
    // longer one is dropped up to its line feed.
    static constexpr int LimiteBuffer = 256;

    enum Esito { Accodato, RigaCompleta, Identifica };
    // One character from the port. RigaCompleta: a line feed ended a line,
    // which RegistraEvento has handled; Identifica: a 128 or 0 asks for a new
    // identification (the line being assembled is kept).
    Esito Carattere(unsigned char c);
    const QString &BufferRicezione() const { return buffer_; }

    // Fresh reception copy "Archivi/Anagrafica.evn" of the user archive,
    // opened. When the copy cannot be made the user archive itself is read
    // (codes are still recognised) and the result is false, with the error.
    bool ApriAnagrafica();
    void ChiudiAnagrafica();
    // Opens today's day archive, creating it from its template when missing.
    bool ApriArchivioGiorno();
    // Leaves the day archive in rollback-journal mode (see LasciaGiorno).
    void ChiudiArchivioGiorno();
    // Switches to the archive of the current date when the date has changed.
    bool CambioGiorno();
    // Writes the events still in the log of today's archive into its file,
    // so that the file alone (copied by hand, say) lags by one refresh at most.
    void ConsolidaGiorno();

    // False when the line is rejected, the code is not registered, or the
    // event could not be stored yet (it then waits).
    bool RegistraEvento(const QString &riga);
    bool UtenteRegistrato(const QString &codice);

    // ---- events waiting to be stored
    static constexpr int LimiteSospesiPredefinito = 1000;
    void ImpostaLimiteSospesi(int limite) { limiteSospesi_ = limite; }
    // Stores the waiting events, oldest first; true when none is left.
    bool Riprova();
    // Events waiting, in memory or in the recovery file only.
    int Sospesi() const { return int(sospesi_.size() + fuori_.size()); }
    int InMemoria() const { return int(sospesi_.size()); }
    // Waiting events that the recovery file holds.
    int NelRecupero() const;
    // "Archivi/EventiNonRegistrati.txt" (see recupero.h).
    QString PercorsoRecupero() const;
    // At start, before any line: the events of a recovery file left by an
    // earlier run are stored in the archives of their days, in order, each
    // once; those that cannot be stored yet wait. Once none waits the file
    // is renamed aside (accantonato: its new path). The number stored.
    int Recupera(QString *accantonato = nullptr);
    // At the end: one more try to store what waits, then what is left goes
    // to the recovery file. The waiting events that no file holds, as lines
    // of the recovery file (empty: nothing would be lost).
    QStringList UltimoTentativo();
    // The archives that the waiting events held in memory only were to go to.
    QStringList DestinazioniNonSalvate() const;
    // Storing fails (an outage): told once, until storing works again.
    bool InGuasto() const { return guasto_; }

    // The date text DD-MM-YYYY of the day archive open (or last tried).
    const QString &GiornoCorrente() const { return giornoCorrente_; }
    // Today's day archive and the registry copy reception reads.
    const Archivio &ArchivioGiorno() const { return dbEventi_; }
    Archivio &ArchivioGiorno() { return dbEventi_; }
    const Archivio &ArchivioAnagrafica() const { return dbAnagrafica_; }

    // Called for every accepted line, registered or not, before it is stored.
    void SuRicevuto(std::function<void(const EventoDecodificato &)> f) { ricevuto_ = std::move(f); }
    // Called with the new path of a damaged day archive set aside.
    void SuAccantonato(std::function<void(const QString &percorso)> f) { accantonato_ = std::move(f); }
    // Called once at the start of an outage, with the error.
    void SuGuasto(std::function<void(const QString &errore)> f) { avvisoGuasto_ = std::move(f); }
    // Called whenever the number of waiting events changes.
    void SuSospesiCambiati(std::function<void(int sospesi)> f) { sospesiCambiati_ = std::move(f); }
    // The highest ProgEv of a day (DD-MM-YYYY) that left this PC, known
    // outside the archives (a forwarder's cursor); 0 when none is. A fresh
    // archive that replaces a damaged one numbers its events above it.
    void SuNumeriInoltrati(std::function<qint64(const QString &giorno)> f) { numeriInoltrati_ = std::move(f); }
    QString UltimoErrore() const { return errore_; }

private:
    static QString Oggi();   // DD-MM-YYYY
    bool GiornoAperto(const QString &giorno) const;
    bool ApriGiorno(const QString &giorno);
    // A waiting event; riga: its number in the recovery file (0: not in
    // it), segno: the ProgEv last announced for it there (0: none).
    struct Sospeso {
        EventoDaRegistrare e;
        int riga = 0;
        qint64 segno = 0;
    };
    bool Memorizza(Sospeso &s);
    bool Prova(Sospeso &s);
    bool Inserisci(Inserimento &ins, const QStringList &valori);
    bool GiaRegistrato(const Sospeso &s);
    void Sospendi(const EventoDaRegistrare &e);
    // Writes the waiting events that the recovery file lacks, in order.
    void Annota();
    bool Accoda(const QByteArray &righe);
    void ControllaRecupero();
    void RiprendiRecupero(bool esiste);
    void Riduci();
    bool Rileggi();
    void AccantonaRecupero(QString *accantonato);
    void Guasta();
    void Ripristinata();
    Contesto ctx_;
    QString giornoCorrente_;
    Archivio dbAnagrafica_, dbEventi_;
    // The registered codes of the reception copy, and the insert of today's
    // archive: one commit per event, nothing of the day kept in memory.
    IndiceCodici codiciUtenti_;
    Inserimento aggiuntaEvento_;
    std::function<void(const EventoDecodificato &)> ricevuto_;
    std::function<void(const QString &)> accantonato_;
    std::function<void(const QString &)> avvisoGuasto_;
    std::function<void(int)> sospesiCambiati_;
    std::function<qint64(const QString &)> numeriInoltrati_;
    std::deque<Sospeso> sospesi_;
    // Numbers of the waiting events that only the recovery file holds; they
    // come before every one in memory.
    std::deque<int> fuori_;
    int righeRecupero_ = 0;          // events in the recovery file
    qint64 dimensioneRecupero_ = -1; // its size as last written (-1: not ours yet)
    Inserimento aggiuntaNumerata_;   // an event under the ProgEv announced for it
    int inseriti_ = 0;               // events stored since the start
    // The highest ProgEv reception knows to have been given in the archive
    // of giornoNumerato_; its fresh archive goes on above it.
    QString giornoNumerato_;
    qint64 ultimoNumerato_ = 0;
    qint64 UltimoNoto(const QString &giorno) const;
    void Numerato(const QString &giorno, qint64 progEv);
    bool danneggiato_ = false;       // the last insert found the archive damaged
    int limiteSospesi_ = LimiteSospesiPredefinito;
    bool guasto_ = false;
    QString errore_;
    QString buffer_;
    bool troppoLunga_ = false;
};

} // namespace ztr
