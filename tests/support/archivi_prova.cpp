/*
 * Builds archives with known contents for the tests and reads a result archive back as rows of
 * text. Both builders copy a template, open the copy and add one record per element, so the copy
 * has to come first. They return void because the ASSERT macros need it. A failed ASSERT leaves
 * only the helper, and the calling test goes on unless it checks for the failure.
 */
#include "support/archivi_prova.h"

#include "archive/archivio.h"
#include "archive/contesto.h"
#include "archive/file.h"
#include "archive/istruzioni.h"

#include <gtest/gtest.h>

namespace ztr::test {

void CreaGiorno(const QString &cartella, const QString &password, const QString &giorno,
                const QVector<EventoProva> &eventi)
{
    const Contesto ctx{cartella, password};
    const QString percorso = PercorsoGiorno(ctx, giorno);
    ASSERT_TRUE(CopiaFile(ctx.Percorso("Archivi/Eventiorg.orv"), percorso));
    Archivio db;
    ASSERT_TRUE(db.Apri(percorso, password)) << db.UltimoErrore().toStdString();
    db.Esegui(sql::Inizia);
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::EventiPerDataOra, Recordset::Dynaset));
    for (const EventoProva &e : eventi) {
        const QString data = e.data.isEmpty() ? giorno : e.data;
        // Turns DD-MM-YYYY into YYYYMMDD, so that text order is date order: 05-03-2021 gives
        // 20210305.
        const QString ord = data.mid(6, 4) + data.mid(3, 2) + data.left(2);
        rs.Aggiungi();
        rs.Imposta("Codice", e.codice);
        rs.Imposta("Data", data);
        rs.Imposta("Ora", e.ora);
        rs.Imposta("Tipo", e.tipo);
        rs.Imposta("Canale", e.canale);
        rs.Imposta("AbCh", e.abch);
        rs.Imposta("ZtrDis", e.ztrdis);
        rs.Imposta("DataOrd", ord);
        // Each record goes through Aggiungi, Imposta and Aggiorna in that order. A failure here
        // returns before sql::Conferma is run.
        ASSERT_TRUE(rs.Aggiorna()) << rs.UltimoErrore().toStdString();
    }
    ASSERT_TRUE(db.Esegui(sql::Conferma));
}

void CreaAnagrafica(const QString &modello, const QString &percorso, const QString &password,
                    const QVector<UtenteProva> &utenti)
{
    ASSERT_TRUE(CopiaFile(modello, percorso));
    Archivio db;
    ASSERT_TRUE(db.Apri(percorso, password));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    for (const UtenteProva &u : utenti) {
        rs.Aggiungi();
        rs.Imposta("Codice", u.codice);
        rs.Imposta("Tipo", u.tipo);
        rs.Imposta("Cognome", u.cognome);
        rs.Imposta("Nome", u.nome);
        ASSERT_TRUE(rs.Aggiorna());
    }
}

// An archive that cannot be opened or queried gives the same empty result as one without rows.
QVector<QStringList> LeggiRisultati(const QString &percorso, const QString &password)
{
    QVector<QStringList> r;
    Archivio db;
    if (!db.Apri(percorso, password))
        return r;
    Recordset rs;
    if (!rs.Apri(db, sql::RisultatiPerDataOrdOra, Recordset::Snapshot))
        return r;
    for (; !rs.FineSet(); rs.VaiAlSuccessivo()) {
        QStringList riga;
        // This list fixes each cell's position in the row; a name inserted in the middle shifts
        // the cells after it.
        for (const char *c : {"Cognome", "Nome", "Tipo", "Canale", "AbCh", "Data", "Ora", "ZtrDis", "DataOrd", "Codice"})
            riga << rs.Campo(QString::fromLatin1(c));
        r << riga;
    }
    return r;
}

} // namespace ztr::test
