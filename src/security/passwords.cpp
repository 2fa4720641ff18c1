/*
 * Turns typed passwords into Argon2id verifiers, checks typed text against them and keeps them in
 * one record of the Password table, one field per kind. Typed text goes through PasswordInChiaro
 * both when a verifier is made and when it is checked, so both sides cut and trim alike.
 * ImpostaPassword chains hashing and storing, and hands the verifier back only when both have
 * worked. An empty verifier means that no password is set.
 */
#include "security/passwords.h"

#include "archive/archivio.h"
#include "archive/istruzioni.h"
#include "archive/nomi.h"

#include <sodium.h>

namespace ztr {

namespace {
const QString ArchivioRegistro = nomi::Registro();

// The kinds are consecutive, 1 to 3, so a range test is enough; the loop in LeggiVerificatori
// relies on the same run.
bool TipoValido(int16_t tipo)
{
    return tipo >= PassPrincipale && tipo <= PassDiagnostica;
}

void Errore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}
// The updatable Password table of the user archive itself.
bool ApriTabellaPassword(const Contesto &ctx, Archivio &db, Recordset &rs, QString *errore)
{
    if (!db.Apri(ctx.Percorso(ArchivioRegistro), ctx.passwordArchivi)) {
        Errore(errore, db.UltimoErrore());
        return false;
    }
    if (!rs.Apri(db, sql::TabellaPassword, Recordset::Dynaset)) {
        Errore(errore, rs.UltimoErrore());
        return false;
    }
    return true;
}

} // namespace

QString CampoPassword(int16_t tipo)
{
    switch (tipo) {
    case PassPrincipale: return QStringLiteral("PassProg");
    case PassUtenti: return QStringLiteral("PassUte");
    case PassDiagnostica: return QStringLiteral("PassUtility");
    }
    return {};
}

QString &Verificatori::operator[](int16_t tipo)
{
    switch (tipo) {
    case PassUtenti: return utenti;
    case PassDiagnostica: return diagnostica;
    default: return principale;
    }
}

bool SodiumPronto()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure. The static
    // keeps the first answer, so a failure is not retried.
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

// Cut first, trimmed after, so leading blanks use up part of the ten characters: two blanks and
// "abcdefghij" leave "abcdefgh".
PasswordInChiaro::PasswordInChiaro(const QString &digitata)
    : buffer_(QStringView(digitata).left(LunghezzaPassword).toUtf8())
{
    // A blank is one byte in UTF-8 and never part of another character.
    qsizetype fine = buffer_.size();
    // Blanks are skipped by offsets, which avoids a second copy of the password. With blanks only,
    // inizio_ reaches fine and the length is 0.
    while (inizio_ < fine && buffer_.at(inizio_) == ' ')
        ++inizio_;
    while (fine > inizio_ && buffer_.at(fine - 1) == ' ')
        --fine;
    lunghezza_ = static_cast<std::size_t>(fine - inizio_);
}

PasswordInChiaro::~PasswordInChiaro()
{
    if (!buffer_.isEmpty())
        sodium_memzero(buffer_.data(), static_cast<std::size_t>(buffer_.size()));
}

bool CreaVerificatore(const QString &digitata, QString *verificatore)
{
    PasswordInChiaro p(digitata);
    // Decided before libsodium is needed, so a password can be cleared even when the library
    // cannot start.
    if (p.Vuota()) {
        *verificatore = QString();
        return true;
    }
    if (!SodiumPronto())
        return false;
    // The string holds the cost parameters and a random salt besides the hash. The same password
    // gives a different string each time, so verifiers cannot be compared with ==.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, p.Dati(), p.Lunghezza(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return false;
    *verificatore = QString::fromLatin1(hash);
    return true;
}

bool VerificaPassword(const QString &digitata, const QString &verificatore)
{
    PasswordInChiaro p(digitata);
    // Must precede the hash check: an empty verifier is not a valid hash string and would fail
    // even for an empty typed text.
    if (verificatore.isEmpty())
        return p.Vuota();
    if (p.Vuota() || !SodiumPronto())
        return false;
    const QByteArray v = verificatore.toLatin1();
    return crypto_pwhash_str_verify(v.constData(), p.Dati(), p.Lunghezza()) == 0;
}

bool LeggiVerificatori(const Contesto &ctx, Verificatori *v, QString *errore)
{
    Archivio db;
    Recordset rs;
    if (!ApriTabellaPassword(ctx, db, rs, errore))
        return false;
    if (rs.NumeroRecord() == 0) {
        Errore(errore, QStringLiteral("Password: no record"));
        return false;
    }
    rs.VaiAlPrimo();
    for (int16_t t = PassPrincipale; t <= PassDiagnostica; ++t)
        (*v)[t] = rs.Campo(CampoPassword(t)).trimmed();
    return true;
}

bool ScriviVerificatore(const Contesto &ctx, int16_t tipo, const QString &verificatore,
                        QString *errore)
{
    if (!TipoValido(tipo)) {
        Errore(errore, QStringLiteral("TipoPass %1").arg(tipo));
        return false;
    }
    Archivio db;
    Recordset rs;
    if (!ApriTabellaPassword(ctx, db, rs, errore))
        return false;
    rs.VaiAlPrimo();
    if (rs.FineSet()) {
        Errore(errore, QStringLiteral("Password: no record"));
        return false;
    }
    if (!rs.Modifica() || !rs.Imposta(CampoPassword(tipo), verificatore)
        || !rs.Aggiorna()) {
        // Read before Annulla, so that the text is that of the step that failed.
        Errore(errore, rs.UltimoErrore());
        rs.Annulla();
        return false;
    }
    return true;
}

bool ImpostaPassword(const Contesto &ctx, int16_t tipo, const QString &digitata,
                     QString *verificatore, QString *errore)
{
    QString v;
    if (!CreaVerificatore(digitata, &v)) {
        Errore(errore, QStringLiteral("crypto_pwhash_str"));
        return false;
    }
    if (!ScriviVerificatore(ctx, tipo, v, errore))
        return false;
    *verificatore = v;
    return true;
}

} // namespace ztr
