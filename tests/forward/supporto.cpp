/*
 * Plays both ends of the forwarder for its tests. Registra fills a day archive with events, and
 * the fake destination confirms, fails or ignores each batch according to flags the test sets.
 * Received ids are gathered under a mutex, and Ids builds a list to compare them with.
 */
#include "supporto.h"

#include "archive/archivio.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace ztr::test {

void Registra(const Contesto &ctx, const QString &giorno, int n, int primo, bool unaVolta)
{
    Archivio db;
    QString errore;
    ASSERT_TRUE(ApriOCreaGiorno(ctx, giorno, db, nullptr, &errore)) << errore.toStdString();
    Inserimento ins;
    ASSERT_TRUE(ins.Prepara(db, sql::AggiungiEvento));
    // Turns the day into sortable order: 05-03-2004 becomes 20040305.
    const QString ord = giorno.mid(6, 4) + giorno.mid(3, 2) + giorno.left(2);
    if (unaVolta)
        db.Esegui(sql::Inizia);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(ins.Esegui({QString::number(primo + i), giorno, QStringLiteral("10:00:00"), QStringLiteral("TX"),
                                QStringLiteral("A"), QString(), QString(), ord}))
            << ins.UltimoErrore().toStdString();
    if (unaVolta)
        ASSERT_TRUE(db.Esegui(sql::Conferma));
    ins.Chiudi();
    LasciaGiorno(db);
}

void DestinazioneFinta::Invia(const QVector<EventoInoltrato> &lotto)
{
    ++l_->lotti;
    if (l_->giu) {
        // The zero timer delivers the answer from the event loop, after Invia has returned.
        QTimer::singleShot(0, this, [this] { emit Fallito(QStringLiteral("down")); });
        return;
    }
    if (l_->muto)
        return;
    {
        // Ids are stored before the confirmation is queued, so they are there once it arrives.
        QMutexLocker k(&l_->m);
        for (const EventoInoltrato &e : lotto)
            l_->ricevuti << e.Id();
    }
    QTimer::singleShot(0, this, [this] { emit Confermato(); });
}

bool DestinazioneFinta::Prova(QString *errore)
{
    if (l_->giu)
        *errore = QStringLiteral("down");
    return !l_->giu;
}

QStringList Ids(const QString &sito, const QString &giorno, int da, int a)
{
    QStringList r;
    // Both ends are included; da above a gives an empty list.
    for (int i = da; i <= a; ++i)
        r << sito + QLatin1Char('/') + giorno + QLatin1Char('/') + QString::number(i);
    return r;
}

} // namespace ztr::test
