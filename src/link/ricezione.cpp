#include "link/ricezione.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "util/aiuti.h"
#include "util/orologio.h"

#include <QStringList>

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
    const QString originale = ctx_.Percorso(QStringLiteral("Archivi/Anagrafico.orv"));
    const QString copia = ctx_.Percorso(QStringLiteral("Archivi/Anagrafica.evn"));
    EliminaFile(copia);
    QString erroreCopia;
    const bool copiata = CopiaArchivio(originale, copia, ctx_.passwordArchivi, &erroreCopia);
    const QString letto = copiata ? copia : originale;
    if (!dbAnagrafica.Apri(letto, ctx_.passwordArchivi)) {
        errore_ = letto + QStringLiteral(": ") + dbAnagrafica.UltimoErrore();
        return false;
    }
    if (!codiciUtenti.Carica(dbAnagrafica)) {
        errore_ = letto + QStringLiteral(": ") + codiciUtenti.UltimoErrore();
        ChiudiAnagrafica();
        return false;
    }
    errore_ = erroreCopia;
    return copiata;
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
    if (ApriGiorno(Oggi()))
        return true;
    Guasta();
    return false;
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
    if (!ApriGiorno(oggi)) {
        Guasta();
        return false;
    }
    Ripristinata();
    return true;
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
    EventoDaRegistrare ev;
    ev.codice = e.codice;
    ev.data = adesso.date().toString(QStringLiteral("dd-MM-yyyy"));
    ev.ora = adesso.time().toString(QStringLiteral("HH:mm:ss"));
    ev.tipo = e.tipo;
    ev.canale = e.canale;
    ev.abCh = e.canaleAbilitato ? QString() : QStringLiteral("X");
    ev.ztrDis = e.interfacciaDisabilitata ? QStringLiteral("X") : QString();
    ev.dataOrd = DataOrdinabile(ev.data);

    if (Ricevuto)
        Ricevuto(e);
    if (!UtenteRegistrato(e.codice))
        return false;
    // Waiting events go first, so that the order is kept.
    if (!Riprova() || !Memorizza(ev)) {
        Sospendi(ev);
        return false;
    }
    Ripristinata();
    return true;
}

bool Ricezione::Memorizza(const EventoDaRegistrare &e)
{
    // An event belongs to the archive of its own date, also in the seconds
    // after midnight before the periodic refresh notices the new day.
    if (!GiornoAperto(e.data) && !ApriGiorno(e.data))
        return false;
    if (Inserisci(e))
        return true;
    // The next attempt opens the archive again: a connection that failed
    // (a file made read-only, say) may never write again.
    const bool danneggiato = aggiuntaEvento.Danneggiato();
    ChiudiArchivioGiorno();
    if (!danneggiato)
        return false;
    // Damage found while adding: the archive is set aside as at its opening
    // and the event goes to a fresh one.
    QString accantonato, erroreAccantona;
    if (!AccantonaGiorno(ctx_, e.data, &accantonato, &erroreAccantona)) {
        errore_ += QStringLiteral("\r\n") + erroreAccantona;
        return false;
    }
    if (Accantonato)
        Accantonato(accantonato);
    return ApriGiorno(e.data) && Inserisci(e);
}

bool Ricezione::Inserisci(const EventoDaRegistrare &e)
{
    if (!aggiuntaEvento.Esegui({e.codice, e.data, e.ora, e.tipo, e.canale, e.abCh, e.ztrDis, e.dataOrd})) {
        errore_ = dbEventi.Percorso() + QStringLiteral(": ") + aggiuntaEvento.UltimoErrore();
        return false;
    }
    return true;
}

QString Ricezione::PercorsoRecupero() const
{
    return ctx_.Percorso(QStringLiteral("Archivi/EventiNonRegistrati.txt"));
}

void Ricezione::Sospendi(const EventoDaRegistrare &e)
{
    sospesi_.push_back(e);
    // Past the bound the oldest go to the recovery file; if that cannot be
    // written either they stay in memory.
    while (int(sospesi_.size()) > limiteSospesi_) {
        const EventoDaRegistrare &v = sospesi_.front();
        QByteArray riga;
        if (!EsisteFile(PercorsoRecupero()))
            riga = "Codice;Data;Ora;Tipo;Canale;AbCh;ZtrDis;DataOrd\r\n";
        riga += QStringList{v.codice, v.data, v.ora, v.tipo, v.canale, v.abCh, v.ztrDis, v.dataOrd}
                    .join(QLatin1Char(';')).toUtf8() + "\r\n";
        if (!AccodaFile(PercorsoRecupero(), riga))
            break;
        sospesi_.pop_front();
        ++nelRecupero_;
    }
    Guasta();
    if (SospesiCambiati)
        SospesiCambiati(Sospesi());
}

bool Ricezione::Riprova()
{
    if (sospesi_.empty())
        return true;
    const int prima = Sospesi();
    while (!sospesi_.empty() && Memorizza(sospesi_.front()))
        sospesi_.pop_front();
    if (Sospesi() != prima && SospesiCambiati)
        SospesiCambiati(Sospesi());
    if (!sospesi_.empty())
        return false;
    Ripristinata();
    return true;
}

void Ricezione::Guasta()
{
    if (guasto_)
        return;
    guasto_ = true;
    if (Guasto)
        Guasto(errore_);
}

void Ricezione::Ripristinata()
{
    if (sospesi_.empty())
        guasto_ = false;
}

} // namespace ztr
