#pragma once
#ifdef ZTR_SIM_PATH

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ztr::test {

// Runs ztr-sim for one test. Output lines of the simulator ('< ' received,
// 'IC', '> ' sent, '= ' command accepted, '! ' error) are collected; attendi()
// consumes them in order, so a line that arrived before the call still counts
// and two calls never match the same line.
class Simulatore {
public:
    explicit Simulatore(const QStringList &argomenti = {});
    ~Simulatore();
    Simulatore(const Simulatore &) = delete;
    Simulatore &operator=(const Simulatore &) = delete;

    bool avviato() const { return !dispositivo_.isEmpty(); }
    QString dispositivo() const { return dispositivo_; }

    void comando(const QString &riga);
    // Waits for the next output line (after the last one matched) starting
    // with the prefix; the matched line is then in ultima().
    bool attendi(const QString &prefissoRigaOutput, int ms = 5000);
    QString ultima() const { return ultima_; }
    QStringList righe();   // every output line after the device path

    // SIGTERM and wait; true if it exited normally with status 0.
    bool termina(int ms = 5000);
    QProcess &processo() { return proc_; }

private:
    void leggi();

    QProcess proc_;
    QString dispositivo_;
    QByteArray parziale_;
    QStringList righe_;
    qsizetype cursore_ = 0;
    QString ultima_;
};

} // namespace ztr::test

#endif
