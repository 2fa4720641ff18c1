/*
 * Turns the stored events of a range of days into attendance rows: each event, one row per person
 * per day and one per person per month. Calcola walks the archives through ricerca_ and hands each
 * accepted event to an Accumulo, which gathers it under its own date. Once no later archive should
 * add to a day, Scarica sends its rows to the destination and adds them to the month, which
 * follows when its days are done. Only the open days and months stay in memory, which relies on
 * the archives coming in day order.
 */
#include "events/presenze.h"

#include "util/aiuti.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <vector>

namespace ztr {

namespace {

// The caller checks the length, as nothing here guards the end of the text. A sign or a blank
// gives -1, which a real value can't be.
int Cifre(const QByteArray &t, int da, int n)
{
    int v = 0;
    for (int i = da; i < da + n; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// DD-MM-YYYY (any separators); an invalid date when it is not one.
QDate DataEvento(const QByteArray &t)
{
    if (t.size() != 10)
        return {};
    const int g = Cifre(t, 0, 2), m = Cifre(t, 3, 2), a = Cifre(t, 6, 4);
    // QDate itself rejects impossible days: 31-02-2024 has good digits but gives an invalid date.
    return g < 0 || m < 0 || a < 0 ? QDate() : QDate(a, m, g);
}

// HH:MM:SS as seconds of the day; -1 when it is not a time.
int SecondiEvento(const QByteArray &t)
{
    if (t.size() != 8)
        return -1;
    const int h = Cifre(t, 0, 2), m = Cifre(t, 3, 2), s = Cifre(t, 6, 2);
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

QDate DataFiltro(const QString &t)
{
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

// Codes are digits without leading zeros: shorter is smaller.
bool CodicePrima(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// People without any name come last, the others by surname and first name regardless of case. Code
// and type settle equal names, so the order of the rows does not depend on the hash they come
// from.
bool PersonaPrima(const Persona *a, const Persona *b)
{
    const bool senzaA = a->cognome.isEmpty() && a->nome.isEmpty();
    const bool senzaB = b->cognome.isEmpty() && b->nome.isEmpty();
    if (senzaA != senzaB)
        return senzaB;
    if (const int c = a->cognome.compare(b->cognome, Qt::CaseInsensitive))
        return c < 0;
    if (const int c = a->nome.compare(b->nome, Qt::CaseInsensitive))
        return c < 0;
    if (a->codice != b->codice)
        return CodicePrima(a->codice, b->codice);
    return a->tipo < b->tipo;
}

struct EventoAperto {
    int secondi;
    int persona;
    QString canale, abch, ztrdis;
};

// A calendar day whose rows are not given yet.
struct GiornoAperto {
    std::vector<EventoAperto> eventi;
    QHash<int, PresenzaGiorno> persone;
};

// The running state of one Calcola.
class Accumulo {
public:
    Accumulo(const Nominativi &nomi, DestinazionePresenze &d) : nomi_(nomi), d_(d) {}

    // Gives the same index for the same code and type, looking the names up only at the first
    // event. The separator keeps code and type from running together in the key.
    int IndicePersona(const QByteArray &codice, const QByteArray &tipo)
    {
        chiave_.clear();
        chiave_.append(codice).append('\x1f').append(tipo);
        auto it = indici_.constFind(chiave_);
        if (it != indici_.constEnd())
            return *it;
        Persona p;
        p.codice = QString::fromUtf8(codice);
        p.tipo = QString::fromUtf8(tipo);
        std::tie(p.cognome, p.nome) = nomi_.CercaNominativo(p.codice, p.tipo);
        persone_.push_back(std::move(p));
        return *indici_.insert(chiave_, int(persone_.size() - 1));
    }

    void Aggiungi(const QDate &giorno, int secondi, int persona, const EventiLetti &g, int i)
    {
        // Creates the day when it is not open. A day already given would be opened anew and give a
        // second set of rows, so Scarica must not run ahead of the archives.
        GiornoAperto &a = aperti_[giorno.toJulianDay()];
        a.eventi.push_back({secondi, persona, QString::fromUtf8(g.Campo(i, EventiLetti::Canale)),
                            QString::fromUtf8(g.Campo(i, EventiLetti::AbCh)),
                            QString::fromUtf8(g.Campo(i, EventiLetti::ZtrDis))});
        auto it = a.persone.find(persona);
        if (it == a.persone.end()) {
            PresenzaGiorno p;
            p.persona = &persone_[size_t(persona)];
            p.giorno = giorno;
            p.primo = p.ultimo = secondi;
            it = a.persone.insert(persona, p);
        }
        // Events may come in any order within the day, so first and last are found by comparing
        // and not by position.
        it->primo = std::min(it->primo, secondi);
        it->ultimo = std::max(it->ultimo, secondi);
        ++it->eventi;
    }

    // Gives the days before `prima` (all when it is invalid) and the months
    // before prima's month.
    bool Scarica(const QDate &prima)
    {
        while (!aperti_.empty() && (!prima.isValid() || aperti_.begin()->first < prima.toJulianDay())) {
            const QDate giorno = QDate::fromJulianDay(aperti_.begin()->first);
            // Moved out and erased before the rows are given, so each day is given once.
            GiornoAperto a = std::move(aperti_.begin()->second);
            aperti_.erase(aperti_.begin());
            if (!ScaricaGiorno(giorno, a))
                return false;
        }
        // Months are looked at after the days, because giving a day is what adds it to its month.
        // With prima 01/04, the day 31/03 is given first and the March rows, now complete, follow
        // in the same call.
        const qint64 mese = prima.isValid() ? ChiaveMese(prima) : std::numeric_limits<qint64>::max();
        while (!mesi_.empty() && mesi_.begin()->first < mese) {
            std::vector<PresenzaMese> righe;
            righe.reserve(mesi_.begin()->second.size());
            for (const PresenzaMese &m : mesi_.begin()->second)
                righe.push_back(m);
            mesi_.erase(mesi_.begin());
            std::sort(righe.begin(), righe.end(),
                      [](const PresenzaMese &a, const PresenzaMese &b) { return PersonaPrima(a.persona, b.persona); });
            for (const PresenzaMese &m : righe) {
                if (!d_.Mese(m))
                    return false;
                ++righeMese;
            }
        }
        return true;
    }

    qint64 eventi = 0, righeGiorno = 0, righeMese = 0;

private:
    // Consecutive months have consecutive keys across years: December 2024 is 24299 and January
    // 2025 is 24300. The map therefore holds the months in calendar order.
    static qint64 ChiaveMese(const QDate &d) { return qint64(d.year()) * 12 + d.month() - 1; }

    bool ScaricaGiorno(const QDate &giorno, GiornoAperto &a)
    {
        // Stable, so events of the same second stay in the order in which they were read.
        std::stable_sort(a.eventi.begin(), a.eventi.end(),
                         [](const EventoAperto &x, const EventoAperto &y) { return x.secondi < y.secondi; });
        EventoPresenza e;
        e.giorno = giorno;
        for (EventoAperto &x : a.eventi) {
            e.persona = &persone_[size_t(x.persona)];
            e.secondi = x.secondi;
            e.canale = std::move(x.canale);
            e.abch = std::move(x.abch);
            e.ztrdis = std::move(x.ztrdis);
            if (!d_.Evento(e))
                return false;
            ++eventi;
        }
        std::vector<PresenzaGiorno> righe(a.persone.cbegin(), a.persone.cend());
        std::sort(righe.begin(), righe.end(),
                  [](const PresenzaGiorno &x, const PresenzaGiorno &y) { return PersonaPrima(x.persona, y.persona); });
        // Keyed by the address of the Persona, which is one per code and type and does not move.
        QHash<const Persona *, PresenzaMese> &mese = mesi_[ChiaveMese(giorno)];
        for (const PresenzaGiorno &p : righe) {
            if (!d_.Giorno(p))
                return false;
            ++righeGiorno;
            PresenzaMese &m = mese[p.persona];
            // A month row just created has no person yet; this is its first day.
            if (!m.persona) {
                m.persona = p.persona;
                m.mese = QDate(giorno.year(), giorno.month(), 1);
            }
            ++m.giorni;
            m.secondi += p.Durata();
            m.eventi += p.eventi;
        }
        return true;
    }

    const Nominativi &nomi_;
    DestinazionePresenze &d_;
    QByteArray chiave_;
    QHash<QByteArray, int> indici_;
    // A deque does not move its elements when it grows at the end; a vector would, leaving the
    // persona pointers dangling.
    std::deque<Persona> persone_;   // stable addresses for the rows
    std::map<qint64, GiornoAperto> aperti_;
    std::map<qint64, QHash<const Persona *, PresenzaMese>> mesi_;
};

} // namespace

CalcoloPresenze::CalcoloPresenze(Contesto ctx) : ricerca_(std::move(ctx)) {}

bool CalcoloPresenze::Calcola(const FiltriRicerca &f, const Nominativi &nomi, DestinazionePresenze &d,
                              const Richiamo &richiamo)
{
    errore_.clear();
    eventi_ = righeGiorno_ = righeMese_ = scartati_ = 0;
    const QDate primo = DataFiltro(f.dataOrig), ultimo = DataFiltro(f.dataFine);
    if (!primo.isValid() || !ultimo.isValid()) {
        errore_ = QStringLiteral("invalid day: ") + f.dataOrig + QStringLiteral(" - ") + f.dataFine;
        return false;
    }
    FiltriRicerca giorni = f;
    // Starts one archive early, for events dated on the first day but stored under the day before.
    // For 05/03 to 07/03 the walk starts at 04/03, and the range check below drops the events
    // dated 04/03.
    if (primo.addDays(-1).isValid())
        giorni.dataOrig = TestoData(primo.addDays(-1));
    Accumulo acc(nomi, d);
    bool ok = true;
    const bool camminato = ricerca_.Scorri(giorni, [&](const QString &archivio, const EventiLetti &g) {
        const QDate diArchivio = DataFiltro(archivio);
        for (int i = 0; i < g.Numero(); ++i) {
            const int secondi = SecondiEvento(g.Campo(i, EventiLetti::Ora));
            QDate giorno = DataEvento(g.Campo(i, EventiLetti::Data));
            // An event without a readable date counts for the day of its archive; one without a
            // readable time can't be placed and is only counted as discarded.
            if (!giorno.isValid())
                giorno = diArchivio;
            if (secondi < 0) {
                ++scartati_;
                continue;
            }
            // The event's own date decides, not the archive's. The person is registered only after
            // this check, so no names are looked up for events outside the range.
            if (giorno < primo || giorno > ultimo)
                continue;
            acc.Aggiungi(giorno, secondi,
                         acc.IndicePersona(g.Campo(i, EventiLetti::Codice), g.Campo(i, EventiLetti::Tipo)), g, i);
        }
        // The next archive may still hold the last seconds of this day.
        ok = acc.Scarica(diArchivio);
        // A refusal by the destination is passed to the walk as false.
        return ok;
    }, richiamo);
    // The days and months still open are given only after a complete walk. When it is cancelled
    // they are withheld, as they could be partial.
    if (camminato && !ricerca_.Annullata())
        ok = acc.Scarica({});
    eventi_ = acc.eventi;
    righeGiorno_ = acc.righeGiorno;
    righeMese_ = acc.righeMese;
    // Only the destination can have cleared ok, so the reason is asked of it.
    if (!ok)
        errore_ = d.UltimoErrore();
    return ok;
}

QString TestoData(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TestoMese(const QDate &d)
{
    return d.toString(QStringLiteral("MM/yyyy"));
}

QString TestoOra(int s)
{
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Hours are neither padded nor wrapped at 24, since a month adds up many days: 360000 seconds give
// 100:00:00.
QString TestoDurata(qint64 s)
{
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A hundredth of an hour is 36 seconds: 5445 seconds (1:30:45) are 151.25 hundredths, rounded to
// 151, so 1.51 hours.
double OreDecimali(qint64 secondi)
{
    return std::round(double(secondi) / 36.0) / 100.0;
}

// Rounds as OreDecimali but splits whole hundredths, so the separator can be chosen freely. The
// padding matters: 300 seconds are 8 hundredths, written 0,08 with a comma and not 0,8.
QString TestoOreDecimali(qint64 secondi, QChar separatore)
{
    const qint64 centesimi = qint64(std::llround(double(secondi) / 36.0));
    return QStringLiteral("%1%2%3").arg(centesimi / 100).arg(separatore).arg(centesimi % 100, 2, 10, QLatin1Char('0'));
}

} // namespace ztr
