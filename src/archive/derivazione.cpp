#include "archive/derivazione.h"

// The low-level SHA-1 calls are deprecated in OpenSSL 3 but give the single
// compression a round needs; the digest interface costs a context copy and a
// finalisation for each.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace ztr {

namespace {

constexpr int LunghezzaBlocco = SHA_CBLOCK;           // 64
constexpr int LunghezzaDigest = SHA_DIGEST_LENGTH;    // 20
// Below this many rounds a thread costs more than it saves.
constexpr int IterazioniPerFilo = 1000;

struct Tamponi {
    SHA_CTX interno, esterno;   // states after the key xor ipad / opad
};

Tamponi Prepara(const QByteArray &password)
{
    unsigned char k[LunghezzaBlocco] = {};
    if (password.size() > LunghezzaBlocco)
        SHA1(reinterpret_cast<const unsigned char *>(password.constData()), size_t(password.size()), k);
    else
        std::memcpy(k, password.constData(), size_t(password.size()));
    unsigned char ip[LunghezzaBlocco], op[LunghezzaBlocco];
    for (int i = 0; i < LunghezzaBlocco; ++i) {
        ip[i] = k[i] ^ 0x36;
        op[i] = k[i] ^ 0x5c;
    }
    Tamponi t;
    SHA1_Init(&t.interno);
    SHA1_Update(&t.interno, ip, sizeof ip);
    SHA1_Init(&t.esterno);
    SHA1_Update(&t.esterno, op, sizeof op);
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(ip, sizeof ip);
    OPENSSL_cleanse(op, sizeof op);
    return t;
}

// One compression of a padded one-block message from a keyed state; the
// digest goes back into the head of the block.
void Comprimi(const SHA_CTX &stato, unsigned char *blocco)
{
    SHA_CTX c = stato;
    SHA1_Transform(&c, blocco);
    const SHA_LONG h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
    for (int i = 0; i < 5; ++i) {
        blocco[4 * i] = static_cast<unsigned char>(h[i] >> 24);
        blocco[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
        blocco[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
        blocco[4 * i + 3] = static_cast<unsigned char>(h[i]);
    }
}

// T_indice = U_1 ^ ... ^ U_iterazioni.
void Blocco(const Tamponi &t, const QByteArray &sale, int iterazioni, quint32 indice, unsigned char *uscita)
{
    const unsigned char i[4] = {static_cast<unsigned char>(indice >> 24), static_cast<unsigned char>(indice >> 16),
                                static_cast<unsigned char>(indice >> 8), static_cast<unsigned char>(indice)};
    unsigned char u[LunghezzaDigest];
    SHA_CTX c = t.interno;
    SHA1_Update(&c, sale.constData(), size_t(sale.size()));
    SHA1_Update(&c, i, sizeof i);
    SHA1_Final(u, &c);
    c = t.esterno;
    SHA1_Update(&c, u, sizeof u);
    SHA1_Final(u, &c);

    // U_n as a message after a 64-byte pad: its padding and bit length fixed.
    unsigned char blocco[LunghezzaBlocco] = {};
    std::memcpy(blocco, u, sizeof u);
    blocco[LunghezzaDigest] = 0x80;
    constexpr unsigned bit = (LunghezzaBlocco + LunghezzaDigest) * 8;
    blocco[LunghezzaBlocco - 2] = static_cast<unsigned char>(bit >> 8);
    blocco[LunghezzaBlocco - 1] = static_cast<unsigned char>(bit);
    unsigned char somma[LunghezzaDigest];
    std::memcpy(somma, u, sizeof u);
    for (int n = 1; n < iterazioni; ++n) {
        Comprimi(t.interno, blocco);
        Comprimi(t.esterno, blocco);
        for (int k = 0; k < LunghezzaDigest; ++k)
            somma[k] ^= blocco[k];
    }
    std::memcpy(uscita, somma, sizeof somma);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(blocco, sizeof blocco);
    OPENSSL_cleanse(somma, sizeof somma);
    OPENSSL_cleanse(&c, sizeof c);
}

} // namespace

QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &sale, int iterazioni, int lunghezza)
{
    if (iterazioni < 1 || lunghezza < 1)
        return {};
    Tamponi t = Prepara(password);
    const int blocchi = (lunghezza + LunghezzaDigest - 1) / LunghezzaDigest;
    std::vector<unsigned char> tutto(size_t(blocchi) * LunghezzaDigest);
    // Blocks after the first on threads of their own; one that cannot be
    // started is derived here.
    std::vector<std::thread> fili;
    int qui = 1;
    if (iterazioni >= IterazioniPerFilo) {
        for (int b = 1; b < blocchi; ++b) {
            try {
                fili.emplace_back(Blocco, std::cref(t), std::cref(sale), iterazioni, quint32(b + 1),
                                  tutto.data() + size_t(b) * LunghezzaDigest);
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    qui += int(fili.size());
    Blocco(t, sale, iterazioni, 1, tutto.data());
    for (int b = qui; b < blocchi; ++b)
        Blocco(t, sale, iterazioni, quint32(b + 1), tutto.data() + size_t(b) * LunghezzaDigest);
    for (std::thread &f : fili)
        f.join();
    const QByteArray chiave(reinterpret_cast<const char *>(tutto.data()), lunghezza);
    OPENSSL_cleanse(tutto.data(), tutto.size());
    OPENSSL_cleanse(&t, sizeof t);
    return chiave;
}

} // namespace ztr
