#pragma once
// The three optional passwords: their verifiers in the Password table of the
// user archive (empty = not set). The app keeps the ones in use in memory.
#include "archive/contesto.h"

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

// The verifiers of the three kinds.
struct Verificatori {
    QString principale, utenti, diagnostica;
    QString &operator[](int16_t tipo);
};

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

// Reads the first record of table Password of "Archivi/Anagrafico.orv".
// False, with v unchanged, when the archive cannot be read or the table has
// no record.
bool LeggiVerificatori(const Contesto &ctx, Verificatori *v, QString *errore = nullptr);
// Stores a verifier in the registry archive. On failure nothing changes and
// errore holds the system's description.
bool ScriviVerificatore(const Contesto &ctx, int16_t tipo, const QString &verificatore,
                        QString *errore = nullptr);
// Sets (an empty text: clears) the password of a kind; verificatore gets
// what was stored.
bool ImpostaPassword(const Contesto &ctx, int16_t tipo, const QString &digitata,
                     QString *verificatore, QString *errore = nullptr);

} // namespace ztr
