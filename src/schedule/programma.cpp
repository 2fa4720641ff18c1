/*
 * Decides whether the interface is enabled at a given moment: a weekly band must cover the time on
 * that weekday, and no holiday period may cover the date. The class keeps each archive as a
 * database plus a snapshot record set, opened and closed independently of the other, so an editor
 * can take one while the other stays open. ApriFasce and ApriFerie must both have succeeded before
 * Abilitata gives a decision, which it makes from records read at that call.
 */
#include "schedule/programma.h"

#include "archive/istruzioni.h"
#include "archive/nomi.h"

#include "util/aiuti.h"
#include "util/orologio.h"

namespace ztr {

bool InFasciaAbilitata(int minutiOra, int giornoSettimana, const QString &oggiOrd,
                       const QVector<Fascia> &fasce, const QVector<Periodo> &ferie)
{
    // Days count from Sunday but the fields from Monday: 2 (Monday) gives 0, 7 (Saturday) gives 5,
    // and 1 (Sunday) is sent to 6.
    const int campo = giornoSettimana == 1 ? 6 : giornoSettimana - 2;
    if (campo < 0 || campo > 6)
        return false;

    bool abilitata = false;
    for (const Fascia &f : fasce) {
        if (MinutiDaOra(f.Da) > minutiOra)
            break; // this band and every later one start after now
        // Both ends count: a band 08:00-12:00 still holds at 12:00. A band that has ended or lacks
        // the day does not stop the search, since a later one may overlap it.
        if (MinutiDaOra(f.A) >= minutiOra && f.giorni[campo] == QLatin1String("X")) {
            abilitata = true;
            break;
        }
    }
    if (!abilitata)
        return false;

    // YYYYMMDD texts sort like dates, so plain comparison is enough; the first period starting
    // after today ends the search.
    for (const Periodo &p : ferie) {
        if (oggiOrd < p.DalGiornoOrd)
            break;
        if (oggiOrd <= p.AlGiornoOrd)
            return false;
    }
    return true;
}

bool InFasciaAbilitata(const QVector<Fascia> &fasce, const QVector<Periodo> &ferie)
{
    return InFasciaAbilitata(MinutiDaOra(OraDiSistema().left(5)), GiornoSettimana(),
                             DataOrdinabile(ScambiaGiornoMese(DataDiSistema())), fasce, ferie);
}

bool ProgrammaOrario::Apri(Archivio &db, Recordset &rs, const QString &relativo, const char *istruzione)
{
    rs.Chiudi();
    const QString file = ctx_.Percorso(relativo);
    if (!db.Apri(file, ctx_.passwordArchivi)) {
        errore_ = file + QStringLiteral(": ") + db.UltimoErrore();
        return false;
    }
    if (!rs.Apri(db, istruzione, Recordset::Snapshot)) {
        errore_ = file + QStringLiteral(": ") + rs.UltimoErrore();
        // FasceAperte and FerieAperte look at the database, so it must not stay open without its
        // record set.
        db.Chiudi();
        return false;
    }
    return true;
}

bool ProgrammaOrario::ApriFasce()
{
    return Apri(dbFasce_, rsFasce_, nomi::Fasce(), sql::FasciePerInizio);
}

bool ProgrammaOrario::ApriFerie()
{
    return Apri(dbFerie_, rsFerie_, nomi::Ferie(), sql::GiorniPerInizioOrd);
}

void ProgrammaOrario::ChiudiFasce()
{
    rsFasce_.Chiudi();
    dbFasce_.Chiudi();
}

void ProgrammaOrario::ChiudiFerie()
{
    rsFerie_.Chiudi();
    dbFerie_.Chiudi();
}

void ProgrammaOrario::Chiudi()
{
    ChiudiFasce();
    ChiudiFerie();
}

QVector<Periodo> ProgrammaOrario::Ferie()
{
    return rsFerie_.Aperto() ? LeggiFerie(rsFerie_) : QVector<Periodo>{};
}

std::optional<bool> ProgrammaOrario::Abilitata()
{
    if (!rsFasce_.Aperto() || !rsFerie_.Aperto())
        return std::nullopt;
    return InFasciaAbilitata(LeggiFasce(rsFasce_), LeggiFerie(rsFerie_));
}

} // namespace ztr
