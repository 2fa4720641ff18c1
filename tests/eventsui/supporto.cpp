/*
 * Sets up the scene shared by the event window tests: a clock the test controls, English messages,
 * known settings and a registry copied from Anagraficoorg.orv. Eventi and Utente then write rows
 * straight into the archives on disk, where the windows under test read them. Both return without
 * a word when an archive cannot be opened, so a failed setup shows up only as missing rows in the
 * test.
 */
#include "supporto.h"

#include "app/globali.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/giorno.h"
#include "archive/istruzioni.h"
#include "lang/messaggi.h"
#include "util/orologio.h"

#include <QApplication>

namespace ztr::test {

namespace {
// Kept outside the scene because the clock function captures nothing and reads this on every call.
QDateTime adesso;
}

QStringList Numeri(int da, int a)
{
    QStringList r;
    for (int i = da; i <= a; ++i)
        r << QString::number(i);
    return r;
}

// The members are built before this body, so the main window already exists when the clock,
// messages and settings are put in place.
ScenaEventi::ScenaEventi()
{
    Orologio(QDateTime(QDate(2004, 3, 5), QTime(10, 0)));
    CaricaMessaggi(LinguaInglese);
    dir.impostazioni({QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"), QStringLiteral("NUMEVOD=25"),
                      QStringLiteral("CHECK=60"), QStringLiteral("PRN=-1")});
    CopiaFile(dir.percorso(QStringLiteral("Archivi/Anagraficoorg.orv")), dir.percorso(QStringLiteral("Archivi/Anagrafico.orv")));
    IndiceStampante = -1;
    NumEventiOdierni = 25;
    m = p.w.get();
}

ScenaEventi::~ScenaEventi()
{
    ImpostaOrologio({});
}

void ScenaEventi::Orologio(const QDateTime &t)
{
    adesso = t;
    ImpostaOrologio([] { return adesso; });
}

// With n = 0 no row is added, but the day archive is still created.
void ScenaEventi::Eventi(const QString &giorno, int n, int da, const QString &tipo)
{
    Archivio db;
    Recordset rs;
    if (!ApriOCreaGiorno(dir.contesto(), giorno, db) || !rs.Apri(db, sql::EventiPerDataOra, Recordset::Dynaset))
        return;
    for (int i = da; i < da + n; ++i) {
        rs.Aggiungi();
        rs.Imposta(QStringLiteral("Codice"), QString::number(i));
        rs.Imposta(QStringLiteral("Data"), giorno);
        // The code doubles as seconds after 10:00, so i = 75 gives 10:01:15; the time wraps round
        // after 3600 codes.
        rs.Imposta(QStringLiteral("Ora"), QStringLiteral("10:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                              .arg(i % 60, 2, 10, QLatin1Char('0')));
        rs.Imposta(QStringLiteral("Tipo"), tipo);
        rs.Imposta(QStringLiteral("Canale"), QStringLiteral("A"));
        rs.Aggiorna();
    }
}

void ScenaEventi::Utente(const QString &codice, const QString &tipo, const QString &cognome, const QString &nome)
{
    Archivio db;
    Recordset rs;
    if (!db.Apri(dir.percorso(QStringLiteral("Archivi/Anagrafico.orv")), dir.password())
        || !rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset))
        return;
    rs.Aggiungi();
    rs.Imposta(QStringLiteral("Codice"), codice);
    rs.Imposta(QStringLiteral("Tipo"), tipo);
    rs.Imposta(QStringLiteral("Cognome"), cognome);
    rs.Imposta(QStringLiteral("Nome"), nome);
    rs.Aggiorna();
}

} // namespace ztr::test
