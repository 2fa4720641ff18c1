#pragma once
// A temporary program folder with the "Archivi" folder, the archive password
// and the templates; engines are given its context.
#include "archive/contesto.h"

#include <QString>
#include <QTemporaryDir>

namespace ztr::test {

// The bytes of a file; empty when it cannot be read.
QByteArray Contenuto(const QString &percorso);

class CartellaTemp {
public:
    explicit CartellaTemp(bool conModelli = true);
    ~CartellaTemp();
    QString percorso(const QString &relativo = {}) const;
    QString password() const { return password_; }
    Contesto contesto() const { return Contesto{percorso(), password_}; }
    // Writes the settings file with the given lines (CR LF ended).
    void impostazioni(const QStringList &righe) const;
    QString leggi(const QString &relativo) const;

private:
    QTemporaryDir dir_;
    QString password_;
};

} // namespace ztr::test
