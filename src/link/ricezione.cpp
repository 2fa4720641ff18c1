#include "link/ricezione.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "util/aiuti.h"
#include "util/orologio.h"

namespace ztr {

bool DecodificaRiga(const QString &r, EventoDecodificato &e)
{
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
    if (buffer_.size() >= LimiteBuffer)
        troppoLunga_ = true;
    else
        buffer_ += QChar(c);   // Latin-1
    return Accodato;
}

bool Ricezione::ApriAnagrafica()
{
    ChiudiAnagrafica();
    const QString copia = ctx_.Percorso(QStringLiteral("Archivi/Anagrafica.evn"));
    EliminaFile(copia);
    if (!CopiaArchivio(ctx_.Percorso(QStringLiteral("Archivi/Anagrafico.orv")), copia, ctx_.passwordArchivi,
                       &errore_))
        return false;
    if (!dbAnagrafica.Apri(copia, ctx_.passwordArchivi)) {
        errore_ = copia + QStringLiteral(": ") + dbAnagrafica.UltimoErrore();
        return false;
    }
    if (!codiciUtenti.Carica(dbAnagrafica)) {
        errore_ = copia + QStringLiteral(": ") + codiciUtenti.UltimoErrore();
        return false;
    }
    return true;
}

void Ricezione::ChiudiAnagrafica()
{
    codiciUtenti.Svuota();
    dbAnagrafica.Chiudi();
}

QString Ricezione::Oggi()
{
    return ScambiaGiornoMese(DataDiSistema());
}

bool Ricezione::GiornoAperto(const QString &giorno) const
{
    return giorno == GiornoCorrente && dbEventi.Aperto();
}

bool Ricezione::ApriGiorno(const QString &giorno)
{
    ChiudiArchivioGiorno();
    GiornoCorrente = giorno;
    QString accantonato;
    if (!ApriOCreaGiorno(ctx_, giorno, dbEventi, &accantonato, &errore_))
        return false;
    if (!accantonato.isEmpty() && Accantonato)
        Accantonato(accantonato);
    if (!aggiuntaEvento.Prepara(dbEventi, sql::AggiungiEvento)) {
        errore_ = dbEventi.Percorso() + QStringLiteral(": ") + aggiuntaEvento.UltimoErrore();
        ChiudiArchivioGiorno();
        return false;
    }
    return true;
}

bool Ricezione::ApriArchivioGiorno()
{
    return ApriGiorno(Oggi());
}

Ricezione::~Ricezione()
{
    ChiudiArchivioGiorno();
}

void Ricezione::ChiudiArchivioGiorno()
{
    aggiuntaEvento.Chiudi();
    LasciaGiorno(dbEventi);
}

bool Ricezione::CambioGiorno()
{
    const QString oggi = Oggi();
    if (GiornoAperto(oggi))
        return false;
    return ApriGiorno(oggi);
}

void Ricezione::ConsolidaGiorno()
{
    if (dbEventi.Aperto())
        dbEventi.PuntoDiControllo(Archivio::Punto::Passivo);
}

bool Ricezione::UtenteRegistrato(const QString &codice)
{
    return codiciUtenti.Contiene(codice);
}

bool Ricezione::RegistraEvento(const QString &riga)
{
    EventoDecodificato e;
    if (!DecodificaRiga(riga, e))
        return false;
    // One reading of the clock for the date, the time and the archive.
    const QDateTime adesso = Adesso();
    const QString data = adesso.date().toString(QStringLiteral("dd-MM-yyyy"));
    const QString ora = adesso.time().toString(QStringLiteral("HH:mm:ss"));
    const QString dataOrd = DataOrdinabile(data);

    if (Ricevuto)
        Ricevuto(e);
    if (!UtenteRegistrato(e.codice))
        return false;

    // An event belongs to the archive of its own date, also in the seconds
    // after midnight before the periodic refresh notices the new day.
    if (!GiornoAperto(data) && !ApriGiorno(data))
        return false;
    if (!aggiuntaEvento.Esegui({e.codice, data, ora, e.tipo, e.canale,
                                e.canaleAbilitato ? QString() : QStringLiteral("X"),
                                e.interfacciaDisabilitata ? QStringLiteral("X") : QString(), dataOrd})) {
        errore_ = dbEventi.Percorso() + QStringLiteral(": ") + aggiuntaEvento.UltimoErrore();
        return false;
    }
    return true;
}

} // namespace ztr
