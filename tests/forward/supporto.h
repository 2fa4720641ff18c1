#pragma once
// Support of the forwarder tests: events appended to a day archive as
// reception stores them, and a destination whose answers the test decides.
#include "forward/destinazione.h"
#include "forward/inoltro.h"

#include <QMutex>
#include <QStringList>
#include <atomic>

namespace ztr::test {

// Appends n events (codes primo, primo+1, ...) to the day archive of giorno
// (DD-MM-YYYY), creating it from the template when missing, with one
// commit each as reception does (unaVolta: all in one); the archive is left
// as reception leaves it.
void Registra(const Contesto &ctx, const QString &giorno, int n, int primo = 1000, bool unaVolta = false);

// What the fake destination has been given; shared with the test's thread.
struct Lontano {
    QMutex m;
    QStringList ricevuti;            // ids acknowledged, in order of arrival
    std::atomic<bool> giu{false};    // every batch fails
    std::atomic<bool> muto{false};   // batches are taken and never answered
    std::atomic<int> lotti{0};       // batches offered
    QStringList Ricevuti()
    {
        QMutexLocker l(&m);
        return ricevuti;
    }
};

class DestinazioneFinta : public Destinazione {
public:
    explicit DestinazioneFinta(Lontano *l) : l_(l) {}
    QString Nome() const override { return QStringLiteral("finta"); }
    void Invia(const QVector<EventoInoltrato> &lotto) override;
    bool Connessa() const override { return !l_->giu; }
    bool Prova(QString *errore) override;

private:
    Lontano *l_;
};

inline CreaDestinazione Finta(Lontano *l)
{
    return [l] { return std::make_unique<DestinazioneFinta>(l); };
}

// The ids site/YYYYMMDD/1..n of one day.
QStringList Ids(const QString &sito, const QString &giorno, int da, int a);

} // namespace ztr::test
