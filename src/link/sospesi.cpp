// Reception: the events that wait to be stored, and the recovery file that
// journals them (its format and its guarantee: recupero.h).
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"
#include "link/recupero.h"
#include "link/ricezione.h"
#include "util/orologio.h"

#include <QFile>
#include <QFileInfo>

namespace ztr {

namespace {
QStringList Valori(const EventoDaRegistrare &e)
{
    return {e.codice, e.data, e.ora, e.tipo, e.canale, e.abCh, e.ztrDis, e.dataOrd};
}
} // namespace

QString Ricezione::PercorsoRecupero() const
{
    return ctx_.Percorso(nomi::Recupero());
}

int Ricezione::NelRecupero() const
{
    int n = int(fuori_.size());
    for (const Sospeso &s : sospesi_)
        n += s.riga > 0;
    return n;
}

bool Ricezione::Memorizza(Sospeso &s)
{
    danneggiato_ = false;
    if (Prova(s))
        return true;
    // The next attempt opens the archive again: a connection that failed
    // (a file made read-only, say) may never write again.
    const bool danneggiato = danneggiato_;
    ChiudiArchivioGiorno();
    if (!danneggiato)
        return false;
    // Damage found while adding: the archive is set aside as at its opening
    // and the event goes to a fresh one, numbered on from what the damaged
    // one still shows.
    QString accantonato, erroreAccantona;
    if (!AccantonaGiorno(ctx_, s.e.data, &accantonato, &erroreAccantona)) {
        errore_ += QStringLiteral("\r\n") + erroreAccantona;
        return false;
    }
    Numerato(s.e.data, UltimoProgEvDi(ctx_, accantonato));
    if (accantonato_)
        accantonato_(accantonato);
    return Prova(s);
}

bool Ricezione::Prova(Sospeso &s)
{
    // An event belongs to the archive of its own date, also in the seconds
    // after midnight before the periodic refresh notices the new day.
    if (!GiornoAperto(s.e.data) && !ApriGiorno(s.e.data))
        return false;
    ControllaRecupero();
    if (s.riga == 0)
        return Inserisci(aggiuntaEvento_, Valori(s.e));
    // An event of the recovery file: stored already when the ProgEv last
    // announced for it holds it; otherwise a new ProgEv is announced, synced,
    // and only then used.
    if (s.segno > 0 && GiaRegistrato(s))
        return true;
    if (!aggiuntaNumerata_.Pronto() && !aggiuntaNumerata_.Prepara(dbEventi_, sql::AggiungiEventoNumerato)) {
        errore_ = dbEventi_.Percorso() + QStringLiteral(": ") + aggiuntaNumerata_.UltimoErrore();
        return false;
    }
    Recordset rs;
    if (!rs.Apri(dbEventi_, QString::fromLatin1(sql::ProssimoProgEv), Recordset::Snapshot)) {
        errore_ = dbEventi_.Percorso() + QStringLiteral(": ") + rs.UltimoErrore();
        return false;
    }
    // The ProgEv announced already, still free, needs no new line.
    const qint64 progressivo = rs.Campo(0).toLongLong();
    if (progressivo != s.segno && !Accoda(SegnoRecupero(s.riga, progressivo)))
        return false;
    s.segno = progressivo;
    return Inserisci(aggiuntaNumerata_, QStringList{QString::number(progressivo)} + Valori(s.e));
}

bool Ricezione::Inserisci(Inserimento &ins, const QStringList &valori)
{
    if (!ins.Esegui(valori)) {
        errore_ = dbEventi_.Percorso() + QStringLiteral(": ") + ins.UltimoErrore();
        danneggiato_ = ins.Danneggiato();
        return false;
    }
    ++inseriti_;
    Numerato(giornoCorrente_, ins.UltimaRiga());
    return true;
}

bool Ricezione::GiaRegistrato(const Sospeso &s)
{
    Recordset rs;
    if (!rs.Apri(dbEventi_, QString::fromLatin1(sql::EventoPerProgEv), Recordset::Snapshot,
                 {QString::number(s.segno)}) || rs.NumeroRecord() != 1)
        return false;
    const QStringList v = Valori(s.e);
    for (int k = 0; k < v.size(); ++k)
        if (rs.Campo(k) != v[k])
            return false;
    return true;
}

bool Ricezione::Accoda(const QByteArray &righe)
{
    const QString percorso = PercorsoRecupero();
    const QFileInfo info(percorso);
    const bool esiste = info.exists();
    const qint64 prima = esiste ? info.size() : 0;
    const QByteArray testo = (prima == 0 ? QByteArray(IntestazioneRecupero) : QByteArray()) + righe;
    QString e;
    if (!AccodaFile(percorso, testo, &e)) {
        errore_ = e;
        // A line written in part would spoil the next one.
        if (esiste)
            QFile::resize(percorso, prima);
        else
            QFile::remove(percorso);
        return false;
    }
    dimensioneRecupero_ = prima + testo.size();
    return true;
}

void Ricezione::ControllaRecupero()
{
    if (dimensioneRecupero_ < 0)
        return;
    const QFileInfo info(PercorsoRecupero());
    if (!info.exists() || info.size() != dimensioneRecupero_)
        RiprendiRecupero(info.exists());
}

void Ricezione::RiprendiRecupero(bool esiste)
{
    // Removed or changed by someone else: its numbers are no longer ours.
    LetturaRecupero l;
    if (esiste && LeggiRecupero(PercorsoRecupero(), &l)) {
        righeRecupero_ = int(l.eventi.size());
        dimensioneRecupero_ = l.dimensione;
        return;
    }
    // Gone: what was only there is lost; what memory holds is written anew.
    righeRecupero_ = 0;
    dimensioneRecupero_ = -1;
    fuori_.clear();
    for (Sospeso &s : sospesi_)
        s.riga = 0, s.segno = 0;
}

void Ricezione::Annota()
{
    ControllaRecupero();
    // The events the file lacks are the last ones: the file takes them in order.
    auto primo = sospesi_.end();
    while (primo != sospesi_.begin() && std::prev(primo)->riga == 0)
        --primo;
    if (primo == sospesi_.end())
        return;
    QByteArray righe;
    for (auto it = primo; it != sospesi_.end(); ++it)
        righe += RigaRecupero(it->e);
    if (!Accoda(righe))
        return;
    for (auto it = primo; it != sospesi_.end(); ++it)
        it->riga = ++righeRecupero_;
}

void Ricezione::Riduci()
{
    while (int(sospesi_.size()) > limiteSospesi_ && sospesi_.front().riga > 0) {
        fuori_.push_back(sospesi_.front().riga);
        sospesi_.pop_front();
    }
}

bool Ricezione::Rileggi()
{
    LetturaRecupero l;
    if (!LeggiRecupero(PercorsoRecupero(), &l, &errore_))
        return false;
    QHash<int, EventoDaRegistrare> perRiga;
    for (const auto &[n, e] : l.eventi)
        perRiga.insert(n, e);
    std::deque<Sospeso> letti;
    for (int n : fuori_)
        if (perRiga.contains(n))
            letti.push_back({perRiga.value(n), n, l.segni.value(n)});
    fuori_.clear();
    sospesi_.insert(sospesi_.begin(), letti.begin(), letti.end());
    return true;
}

void Ricezione::Sospendi(const EventoDaRegistrare &e)
{
    sospesi_.push_back({e});
    Annota();
    Riduci();
    Guasta();
    if (sospesiCambiati_)
        sospesiCambiati_(Sospesi());
}

bool Ricezione::Riprova()
{
    if (sospesi_.empty() && fuori_.empty())
        return true;
    const int prima = Sospesi();
    if (fuori_.empty() || Rileggi())
        while (!sospesi_.empty() && Memorizza(sospesi_.front()))
            sospesi_.pop_front();
    Annota();
    Riduci();
    if (Sospesi() != prima && sospesiCambiati_)
        sospesiCambiati_(Sospesi());
    if (Sospesi() > 0)
        return false;
    // Every event of the recovery file is in its archive: the file is set aside.
    if (dimensioneRecupero_ >= 0)
        AccantonaRecupero(nullptr);
    Ripristinata();
    return true;
}

void Ricezione::AccantonaRecupero(QString *accantonato)
{
    const QString percorso = PercorsoRecupero();
    const QString base = percorso + QStringLiteral(".recuperato-")
        + Adesso().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = base + QLatin1Char('-') + QString::number(n);
    if (!RinominaFile(percorso, nome, &errore_))
        return;
    righeRecupero_ = 0;
    dimensioneRecupero_ = -1;
    if (accantonato)
        *accantonato = nome;
}

int Ricezione::Recupera(QString *accantonato)
{
    const QString percorso = PercorsoRecupero();
    LetturaRecupero l;
    if (!EsisteFile(percorso) || !LeggiRecupero(percorso, &l, &errore_))
        return 0;
    // A line cut by a crash was never whole on disk: its event never waited there.
    if (!l.chiuso)
        QFile::resize(percorso, l.completo);
    righeRecupero_ = int(l.eventi.size());
    dimensioneRecupero_ = l.completo;
    for (const auto &[n, e] : l.eventi)
        sospesi_.push_back({e, n, l.segni.value(n)});
    const int prima = inseriti_;
    while (!sospesi_.empty() && Memorizza(sospesi_.front()))
        sospesi_.pop_front();
    Riduci();
    if (Sospesi() == 0) {
        AccantonaRecupero(accantonato);
    } else {
        Guasta();
        if (sospesiCambiati_)
            sospesiCambiati_(Sospesi());
    }
    return inseriti_ - prima;
}

QStringList Ricezione::UltimoTentativo()
{
    Riprova();
    Annota();
    QStringList righe;
    for (const Sospeso &s : sospesi_)
        if (s.riga == 0)
            righe << QString::fromUtf8(RigaRecupero(s.e)).trimmed();
    return righe;
}

QStringList Ricezione::DestinazioniNonSalvate() const
{
    QStringList d;
    for (const Sospeso &s : sospesi_)
        if (s.riga == 0 && !d.contains(PercorsoGiorno(ctx_, s.e.data)))
            d << PercorsoGiorno(ctx_, s.e.data);
    return d;
}

} // namespace ztr
