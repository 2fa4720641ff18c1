#pragma once
// Event reception: the characters of the port become lines; a well-formed
// line is decoded, published as the last received code and, for a
// registered code, stored in the archive of its day.
#include "archive/archivio.h"

#include <QString>
#include <functional>

namespace ztr {

struct EventoDecodificato {
    QString codice, tipo, canale;
    bool canaleAbilitato = false;     // position 14 is "X"
    bool interfacciaDisabilitata = false;
};

// Checks and decodes one line of 17 characters (CR included); false when rejected.
bool DecodificaRiga(const QString &riga, EventoDecodificato &e);

class Ricezione {
public:
    // Longest line kept; only lines of 17 characters are ever accepted, so a
    // longer one is dropped up to its line feed.
    static constexpr int LimiteBuffer = 256;

    enum Esito { Accodato, RigaCompleta, Identifica };
    // One character from the port. RigaCompleta: a line feed ended a line,
    // which RegistraEvento has handled; Identifica: a 128 or 0 asks for a new
    // identification (the line being assembled is kept).
    Esito Carattere(unsigned char c);
    const QString &BufferRicezione() const { return buffer_; }

    // Fresh reception copy "Archivi/Anagrafica.evn" of the user archive, opened.
    bool ApriAnagrafica();
    void ChiudiAnagrafica();
    // Opens today's day archive, creating it from its template when missing.
    bool ApriArchivioGiorno();
    void ChiudiArchivioGiorno();
    // Switches to the archive of the current date when the date has changed.
    bool CambioGiorno();

    bool RegistraEvento(const QString &riga);
    bool UtenteRegistrato(const QString &codice);

    QString GiornoCorrente;
    Archivio dbAnagrafica, dbEventi;
    // The registered codes of the reception copy, and the insert of today's
    // archive: one commit per event, nothing of the day kept in memory.
    IndiceCodici codiciUtenti;
    Inserimento aggiuntaEvento;
    // Called for every accepted line while the diagnostic window is open.
    std::function<void(const EventoDecodificato &)> Diagnostica;
    QString UltimoErrore;

private:
    static QString Oggi();   // DD-MM-YYYY
    bool GiornoAperto(const QString &giorno) const;
    bool ApriGiorno(const QString &giorno);
    QString buffer_;
    bool troppoLunga_ = false;
};

QString PercorsoGiorno(const QString &giorno);   // "Archivi/Eventi_" DD-MM-YYYY ".orv"

} // namespace ztr
