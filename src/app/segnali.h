#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a signal of the event loop (the
// self-pipe form: the handler only writes one byte), so that the program
// ends as its own end does, outside the handler.
#include <QObject>

class QSocketNotifier;

namespace ztr {

class FineDaSegnale : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; one object at a time.
    explicit FineDaSegnale(QObject *genitore = nullptr);
    // Gives the three signals back their default action.
    ~FineDaSegnale() override;

signals:
    void Richiesta(int segnale);

private:
    void Leggi();
    QSocketNotifier *notifica_ = nullptr;
};

} // namespace ztr
