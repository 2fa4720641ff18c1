/*
 * Fills a registry archive with given users and reads it back in a fixed order. The constructor
 * starts the registry as a copy of Anagraficoorg.orv, then adds the users through AggiungiA.
 * Aggiungi and Utenti only turn a relative path into a full one for the static functions, which
 * work on any archive.
 */
#include "support/registro/supporto_registro.h"

#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/istruzioni.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ztr::test {

RegistroTemp::RegistroTemp(const QVector<Utente> &utenti)
{
    // Filled in the body because ctx is declared before dir, which does not exist yet while ctx is
    // being built.
    ctx.cartella = dir.percorso();
    ctx.passwordArchivi = dir.password();
    CreaCartella(dir.percorso("Archivi/Backup"));
    EXPECT_TRUE(CopiaFile(dir.percorso("Archivi/Anagraficoorg.orv"), dir.percorso("Archivi/Anagrafico.orv")));
    Aggiungi(QStringLiteral("Archivi/Anagrafico.orv"), utenti);
}

void RegistroTemp::Aggiungi(const QString &relativo, const QVector<Utente> &utenti) const
{
    AggiungiA(dir.percorso(relativo), dir.password(), utenti);
}

QVector<RigaUtente> RegistroTemp::Utenti(const QString &relativo) const
{
    QVector<RigaUtente> righe;
    Leggi(dir.percorso(relativo), dir.password(), [&](const RigaUtente &r) { righe << r; });
    return righe;
}

void RegistroTemp::AggiungiA(const QString &archivio, const QString &password,
                             const QVector<Utente> &utenti)
{
    Archivio db;
    ASSERT_TRUE(db.Apri(archivio, password));
    Recordset rs;
    ASSERT_TRUE(rs.Apri(db, sql::UtentiPerCodice, Recordset::Dynaset));
    // One transaction covers all the users; a failed ASSERT leaves the function before the commit
    // below.
    db.Esegui(sql::IniziaTransazione);
    for (const Utente &u : utenti) {
        ASSERT_TRUE(rs.Aggiungi());
        rs.Imposta("Codice", u.codice);
        rs.Imposta("Tipo", u.tipo);
        rs.Imposta("Cognome", u.cognome);
        rs.Imposta("Nome", u.nome);
        rs.Imposta("Note", u.note);
        rs.Imposta("CodTronc", u.codTronc);
        ASSERT_TRUE(rs.Aggiorna()) << rs.UltimoErrore().toStdString();
    }
    db.Esegui(sql::ConfermaTransazione);
}

void RegistroTemp::Leggi(const QString &archivio, const QString &password,
                         const std::function<void(const RigaUtente &)> &f)
{
    QVector<RigaUtente> righe;
    Archivio db;
    // An archive that does not open gives no rows and no test failure, so Utenti returns an empty
    // list.
    if (!db.Apri(archivio, password))
        return;
    Recordset rs;
    rs.Apri(db, sql::UtentiPerCodice, Recordset::Snapshot);
    for (rs.VaiAlPrimo(); !rs.FineSet(); rs.VaiAlSuccessivo())
        righe << RigaUtenteDa(rs);
    // Sorted here so the order does not depend on the query; two rows with the same code are
    // ordered by type.
    std::sort(righe.begin(), righe.end(), [](const RigaUtente &a, const RigaUtente &b) {
        return std::pair(a.Codice, a.Tipo) < std::pair(b.Codice, b.Tipo);
    });
    for (const RigaUtente &r : righe)
        f(r);
}

} // namespace ztr::test
