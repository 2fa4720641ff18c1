#pragma once
// A program folder with today's archive and a registry, a shown main window
// and an operator who answers the message boxes.
#include "support/programma/principale.h"

#include <QDateTime>

namespace ztr::test {

// The child of w with that object name.
template <class T>
T *Figlio(QObject *w, const char *nome)
{
    return w->findChild<T *>(QString::fromLatin1(nome));
}

// "da", "da + 1", ... "a".
QStringList Numeri(int da, int a);

struct ScenaEventi {
    // Today is 05-03-2004 at 10:00 unless the test moves the clock.
    ScenaEventi();
    ~ScenaEventi();
    void Orologio(const QDateTime &t);
    // Creates the day archive of giorno (DD-MM-YYYY) when missing and stores
    // n events in it, codes da, da + 1, ...
    void Eventi(const QString &giorno, int n, int da = 1, const QString &tipo = QStringLiteral("TX"));
    // Adds a user to the registry "Anagrafico.orv".
    void Utente(const QString &codice, const QString &tipo, const QString &cognome, const QString &nome);

    CartellaProgramma dir;
    Principale p{{}, Principale::SoloFinestra};
    RispostaMessaggi &messaggi = p.operatore;
    MDIForm1 *m = nullptr;
};

} // namespace ztr::test
