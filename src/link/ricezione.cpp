/*
 * Turns received characters into lines, and lines into events stored in the archive of the day.
 * Carattere collects a line and hands it to RegistraEvento, which decodes it, publishes it, looks
 * up the code and stores the event, or passes it to Sospendi when storing fails. ApriAnagrafica
 * must have loaded the codes first, or none is recognised. errore_ is shared by the opening
 * methods, and Guasta reports whatever text it holds at that moment.
 */
#include "link/ricezione.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <QStringList>

#include <algorithm>

namespace ztr {

bool DecodificaRiga(const QString &r, EventoDecodificato &e)
{
    // By index: 0 type, 2 channel, 4 to 12 code, 13 channel flag, 14 interface flag, 16 CR; index
    // 15 is not checked. R/2-000012345XD. plus CR gives TX, channel 2, the code from 000012345,
    // channel enabled and interface disabled. A first character other than R gives DKS.
    if (r.size() != 17 || r[1] != QLatin1Char('/') || r[3] != QLatin1Char('-')
        || r[16] != QChar(13) || (r[13] != QLatin1Char('.') && r[13] != QLatin1Char('X')))
        return false;
    e.tipo = r[0] == QLatin1Char('R') ? QStringLiteral("TX") : QStringLiteral("DKS");
    e.canale = r.mid(2, 1);
    e.codice = TogliZeriIniziali(r.mid(4, 9));
    e.canaleAbilitato = r[13] == QLatin1Char('X');
    e.interfacciaDisabilitata = r[14] == QLatin1Char('D');
    return true;
}

Ricezione::Esito Ricezione::Carattere(unsigned char c)
{
    if (c == 10) {
        // The line is copied and the buffer emptied before the event is handled, so a character
        // that comes in during a callback starts a new line.
        const QString riga = buffer_;
        const bool scarta = troppoLunga_;
        buffer_.clear();
        troppoLunga_ = false;
        if (!scarta)
            RegistraEvento(riga);
        return RigaCompleta;
    }
    if (c == 128 || c == 0)
        return Identifica;
    // The 257th character sets the flag and is dropped like those after it. The flag lasts until
    // the line feed, so the tail of a long line is never taken for a line of its own.
    if (buffer_.size() >= LimiteBuffer)
        troppoLunga_ = true;
    else
        buffer_ += QChar(c);   // Latin-1
    return Accodato;
}

bool Ricezione::ApriAnagrafica()
{
    ChiudiAnagrafica();
    const QString originale = ctx_.Percorso(nomi::Registro());
    const QString copia = ctx_.Percorso(nomi::CopiaRicezione());
    EliminaFile(copia);
    QString erroreCopia;
    const bool copiata = CopiaArchivio(originale, copia, ctx_.passwordArchivi, &erroreCopia);
    const QString letto = copiata ? copia : originale;
    if (!dbAnagrafica_.Apri(letto, ctx_.passwordArchivi)) {
        errore_ = letto + QStringLiteral(": ") + dbAnagrafica_.UltimoErrore();
        return false;
    }
    if (!codiciUtenti_.Carica(dbAnagrafica_)) {
        errore_ = letto + QStringLiteral(": ") + codiciUtenti_.UltimoErrore();
        ChiudiAnagrafica();
        return false;
    }
    // False at this point still leaves the codes loaded, from the original archive, unlike the two
    // failures above. The caller cannot tell them apart by the result alone.
    errore_ = erroreCopia;
    return copiata;
}

void Ricezione::ChiudiAnagrafica()
{
    codiciUtenti_.Svuota();
    dbAnagrafica_.Chiudi();
}

QString Ricezione::Oggi()
{
    return ScambiaGiornoMese(DataDiSistema());
}

bool Ricezione::GiornoAperto(const QString &giorno) const
{
    // giornoCorrente_ is set before the archive opens and stays set if that fails, so the date
    // alone does not prove that the archive is open.
    return giorno == giornoCorrente_ && dbEventi_.Aperto();
}

bool Ricezione::ApriGiorno(const QString &giorno)
{
    ChiudiArchivioGiorno();
    giornoCorrente_ = giorno;
    QString accantonato;
    if (!ApriOCreaGiorno(ctx_, giorno, dbEventi_, &accantonato, &errore_, UltimoNoto(giorno)))
        return false;
    // Noted at once, so that if this archive is later replaced, UltimoNoto can have the new one
    // number its events above those already given.
    Numerato(giorno, UltimoProgEv(dbEventi_));
    if (!accantonato.isEmpty() && accantonato_)
        accantonato_(accantonato);
    if (!aggiuntaEvento_.Prepara(dbEventi_, sql::AggiungiEvento)) {
        errore_ = dbEventi_.Percorso() + QStringLiteral(": ") + aggiuntaEvento_.UltimoErrore();
        ChiudiArchivioGiorno();
        return false;
    }
    return true;
}

qint64 Ricezione::UltimoNoto(const QString &giorno) const
{
    const qint64 inoltrati = numeriInoltrati_ ? numeriInoltrati_(giorno) : 0;
    // The higher source wins: 120 forwarded and 118 given here make 120. For a day other than
    // giornoNumerato_ only the forwarded number counts.
    return std::max(inoltrati, giorno == giornoNumerato_ ? ultimoNumerato_ : 0);
}

void Ricezione::Numerato(const QString &giorno, qint64 progEv)
{
    if (giorno != giornoNumerato_) {
        giornoNumerato_ = giorno;
        ultimoNumerato_ = 0;
    }
    // Within one day the number only rises: after 120, an archive whose last number is 40 leaves
    // it at 120.
    ultimoNumerato_ = std::max(ultimoNumerato_, progEv);
}

bool Ricezione::ApriArchivioGiorno()
{
    if (ApriGiorno(Oggi()))
        return true;
    Guasta();
    return false;
}

Ricezione::~Ricezione()
{
    // What still waits is written where the next start finds it.
    Annota();
    ChiudiArchivioGiorno();
}

void Ricezione::ChiudiArchivioGiorno()
{
    // Both inserts are closed before the archive they work on is left.
    aggiuntaEvento_.Chiudi();
    aggiuntaNumerata_.Chiudi();
    LasciaGiorno(dbEventi_);
}

bool Ricezione::CambioGiorno()
{
    const QString oggi = Oggi();
    // An archive of today that is not open is tried again as well, so a failed opening is repeated
    // at the next call, not only when the date changes.
    if (GiornoAperto(oggi))
        return false;
    if (!ApriGiorno(oggi)) {
        Guasta();
        return false;
    }
    Ripristinata();
    return true;
}

void Ricezione::ConsolidaGiorno()
{
    if (dbEventi_.Aperto())
        dbEventi_.PuntoDiControllo(Archivio::Punto::Passivo);
}

bool Ricezione::UtenteRegistrato(const QString &codice)
{
    return codiciUtenti_.Contiene(codice);
}

bool Ricezione::RegistraEvento(const QString &riga)
{
    EventoDecodificato e;
    if (!DecodificaRiga(riga, e))
        return false;
    // One reading of the clock for the date, the time and the archive.
    const QDateTime adesso = Adesso();
    EventoDaRegistrare ev;
    ev.codice = e.codice;
    ev.data = adesso.date().toString(QStringLiteral("dd-MM-yyyy"));
    ev.ora = adesso.time().toString(QStringLiteral("HH:mm:ss"));
    ev.tipo = e.tipo;
    ev.canale = e.canale;
    // The two marks have opposite senses: abCh gets X when the channel is not enabled, ztrDis when
    // the interface is disabled. An enabled channel on an enabled interface leaves both empty.
    ev.abCh = e.canaleAbilitato ? QString() : QStringLiteral("X");
    ev.ztrDis = e.interfacciaDisabilitata ? QStringLiteral("X") : QString();
    ev.dataOrd = DataOrdinabile(ev.data);

    if (ricevuto_)
        ricevuto_(e);
    if (!UtenteRegistrato(e.codice))
        return false;
    // Waiting events go first, so that the order is kept.
    Sospeso s{ev};
    // If an older event still waits, the new one is not even tried and goes to Sospendi, so it
    // cannot overtake.
    if (!Riprova() || !Memorizza(s)) {
        Sospendi(ev);
        return false;
    }
    Ripristinata();
    return true;
}

void Ricezione::Guasta()
{
    if (guasto_)
        return;
    // Set before the callback, so a further failure during it is not reported a second time.
    guasto_ = true;
    if (avvisoGuasto_)
        avvisoGuasto_(errore_);
}

void Ricezione::Ripristinata()
{
    // While events wait in memory the outage goes on, even if a day archive has just opened;
    // ending it here would make the next failure raise the notice again.
    if (sospesi_.empty())
        guasto_ = false;
}

} // namespace ztr
