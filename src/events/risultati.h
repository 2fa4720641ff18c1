#pragma once
// The result archive of a search as a grid reads it: the order of its rows,
// stored (day, then time) or by a column, and one row at a time, all through
// the archive library's streaming reader.
#include "archive/archivio.h"
#include "events/righe.h"
#include "print/listini.h"

#include <QString>
#include <vector>

namespace ztr {

class LetturaRisultati {
public:
    // Opens the result archive; false when it cannot.
    bool Apri(const QString &percorso, const QString &password);
    void Chiudi() { db_.Chiudi(); }
    bool Aperto() const { return db_.Aperto(); }
    QString UltimoErrore() const { return errore_; }

    // The row ids in the stored order.
    bool Ordine(std::vector<qint64> *righe);
    // The row ids by a column, rows of equal value in the stored order; the
    // stored order for a column the grid does not sort by.
    bool Ordine(Campo campo, bool crescente, std::vector<qint64> *righe);
    // One row by its id; false when it cannot be read.
    bool Riga(qint64 rowid, RigaEvento *riga);

private:
    bool LeggiOrdine(const QByteArray &sql, std::vector<qint64> *righe);
    Archivio db_;
    QString errore_;
};

} // namespace ztr
