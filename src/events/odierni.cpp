/*
 * Reads one day archive while it grows. Apri closes the previous day and resets the count; Conta
 * then adds up only what is new, and Ultime reads the tail afresh at each call.
 */
#include "events/odierni.h"

#include "archive/giorno.h"
#include "archive/istruzioni.h"

namespace ztr {

bool EventiDelGiorno::Apri(const Contesto &ctx, const QString &giorno)
{
    Chiudi();
    return ApriGiorno(ctx, giorno, db_, &errore_);
}

void EventiDelGiorno::Chiudi()
{
    db_.Chiudi();
    ultimoProg_ = 0;
    conteggio_ = 0;
}

bool EventiDelGiorno::Conta(int *n)
{
    Recordset rs;
    if (!rs.Apri(db_, QString::fromLatin1(sql::ContaEventiDopo), Recordset::Snapshot,
                 {QString::number(ultimoProg_)})) {
        errore_ = rs.UltimoErrore();
        return false;
    }
    // With 40 events counted and 3 new ones, the total becomes 43 and the next query starts after
    // the new last number. With no new rows the last number must stay, or the next call would
    // count old events again.
    const int nuovi = rs.Campo(0).toInt();
    if (nuovi > 0) {
        conteggio_ += nuovi;
        ultimoProg_ = rs.Campo(1).toLongLong();
    }
    *n = conteggio_;
    return true;
}

bool EventiDelGiorno::Ultime(int n, QVector<RigaEvento> *righe)
{
    righe->clear();
    if (n <= 0)
        return true;
    Recordset rs;
    if (!rs.Apri(db_, QString::fromLatin1(sql::UltimiEventi), Recordset::Snapshot, {QString::number(n)})) {
        errore_ = rs.UltimoErrore();
        return false;
    }
    righe->resize(rs.NumeroRecord());
    // Filled from the back, which reverses the order of the query's rows.
    int i = rs.NumeroRecord();
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        (*righe)[--i] = RigaEventoDa(rs);
    return true;
}

} // namespace ztr
