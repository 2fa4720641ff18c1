#pragma once
// The three optional passwords: their verifiers, in the Password table of the
// user archive and in the process-wide texts (empty = not set).
#include <QString>
#include <cstddef>
#include <cstdint>

namespace ztr {

// Longest password, in characters.
inline constexpr int LunghezzaPassword = 10;

// TipoPass: 1 main, 2 user list, 3 diagnostics.
inline constexpr int16_t PassPrincipale = 1;
inline constexpr int16_t PassUtenti = 2;
inline constexpr int16_t PassDiagnostica = 3;

// Field of table Password for a kind ("PassProg", "PassUte", "PassUtility").
QString CampoPassword(int16_t tipo);
// The process-wide verifier of a kind (PasswordPrincipale, ...).
QString &VerificatoreInMemoria(int16_t tipo);
bool PasswordImpostata(int16_t tipo);

// libsodium initialised once; false if it cannot be.
bool SodiumPronto();

// A typed password as UTF-8 bytes, cut to LunghezzaPassword characters and
// without the blanks around it; the buffer is wiped when the object dies.
class PasswordInChiaro {
public:
    explicit PasswordInChiaro(const QString &digitata);
    ~PasswordInChiaro();
    PasswordInChiaro(const PasswordInChiaro &) = delete;
    PasswordInChiaro &operator=(const PasswordInChiaro &) = delete;

    const char *Dati() const { return buffer_.constData() + inizio_; }
    std::size_t Lunghezza() const { return lunghezza_; }
    bool Vuota() const { return lunghezza_ == 0; }

private:
    QByteArray buffer_;
    qsizetype inizio_ = 0;
    std::size_t lunghezza_ = 0;
};

// Salted Argon2id verifier of a typed password; the empty text for a
// password that is empty once trimmed. False only when hashing fails.
bool CreaVerificatore(const QString &digitata, QString *verificatore);
// True when the typed password matches the verifier. An empty verifier
// (no password) matches only an empty typed text.
bool VerificaPassword(const QString &digitata, const QString &verificatore);

// Reads the first record of table Password of "Archivi/Anagrafico.orv" into
// the three process-wide verifiers. False, with nothing changed, when the
// archive cannot be read or the table has no record.
bool LeggiPasswordArchivio(QString *errore = nullptr);
// Stores a verifier in the registry archive and, once stored, in memory.
// On failure nothing changes and errore holds the system's description.
bool ScriviVerificatore(int16_t tipo, const QString &verificatore, QString *errore = nullptr);
// Sets (an empty text: clears) the password of a kind.
bool ImpostaPassword(int16_t tipo, const QString &digitata, QString *errore = nullptr);
bool RimuoviPassword(int16_t tipo, QString *errore = nullptr);

} // namespace ztr
