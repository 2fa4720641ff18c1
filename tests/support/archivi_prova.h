#pragma once
// Day archives and registry copies with given contents, for the tests.
#include <QString>
#include <QVector>

namespace ztr::test {

struct EventoProva {
    QString codice{}, ora{}, tipo = "TX", canale = "A", abch{}, ztrdis{};
    QString data{};   // DD-MM-YYYY when it is not the archive's day
};

// Creates "Archivi/Eventi_<giorno>.orv" (giorno DD-MM-YYYY) from the template
// below the program folder, holding the events in that order.
void CreaGiorno(const QString &cartella, const QString &password, const QString &giorno,
                const QVector<EventoProva> &eventi);

struct UtenteProva {
    QString codice, tipo, cognome, nome;
};
// Fills the registry archive at percorso (a copy of its template) with the users.
void CreaAnagrafica(const QString &modello, const QString &percorso, const QString &password,
                    const QVector<UtenteProva> &utenti);

// Rows of a result archive in its order: Cognome, Nome, Tipo, Canale, AbCh, Data, Ora, ZtrDis, DataOrd, Codice.
QVector<QStringList> LeggiRisultati(const QString &percorso, const QString &password);

} // namespace ztr::test
