/*
 * Derives a key of any requested length from a password and a salt by PBKDF2 over HMAC-SHA1.
 * Pbkdf2Sha1 has Prepara hash the two password pads once, then runs Blocco for each 20-byte block
 * of output, and Blocco calls Hmac once per iteration. The blocks share only the read-only pads
 * and salt, so they can run in parallel.
 */
#include "archive/chiave.h"

// The low-level SHA-1 calls keep every state on the stack: OpenSSL's own
// PBKDF2 allocates and clears a context for each of its 2 x 64,000 rounds.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <vector>

namespace ztr {

namespace {

struct Pad {
    SHA_CTX interno, esterno;   // SHA-1 states after the inner and outer pads
};

Pad Prepara(const QByteArray &password)
{
    unsigned char k[SHA_CBLOCK] = {};
    // A password over 64 bytes is replaced by its 20-byte digest; one of exactly 64 is used as it
    // is, and the rest of k stays zero.
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char *>(password.constData()), size_t(password.size()), k);
    else
        std::memcpy(k, password.constData(), size_t(password.size()));
    unsigned char i[SHA_CBLOCK], o[SHA_CBLOCK];
    for (int n = 0; n < SHA_CBLOCK; ++n) {
        i[n] = k[n] ^ 0x36;
        o[n] = k[n] ^ 0x5c;
    }
    Pad p;
    SHA1_Init(&p.interno);
    SHA1_Update(&p.interno, i, sizeof i);
    SHA1_Init(&p.esterno);
    SHA1_Update(&p.esterno, o, sizeof o);
    return p;
}

// Works on copies of the two states, so p serves every call. uscita may be the same buffer as
// dati, because the input is absorbed before the digest is written.
void Hmac(const Pad &p, const unsigned char *dati, size_t n, unsigned char *uscita)
{
    SHA_CTX c = p.interno;
    SHA1_Update(&c, dati, n);
    SHA1_Final(uscita, &c);
    c = p.esterno;
    SHA1_Update(&c, uscita, SHA_DIGEST_LENGTH);
    SHA1_Final(uscita, &c);
}

// Block "indice" (from 1) of the output.
void Blocco(const Pad &p, const QByteArray &sale, int iterazioni, quint32 indice, unsigned char *t)
{
    std::vector<unsigned char> primo(size_t(sale.size()) + 4);
    std::memcpy(primo.data(), sale.constData(), size_t(sale.size()));
    // Big-endian block number after the salt: block 1 appends 00 00 00 01.
    for (int b = 0; b < 4; ++b)
        primo[size_t(sale.size()) + size_t(b)] = static_cast<unsigned char>(indice >> (24 - 8 * b));
    unsigned char u[SHA_DIGEST_LENGTH];
    Hmac(p, primo.data(), primo.size(), u);
    std::memcpy(t, u, sizeof u);
    // Starts from 1 because the first iteration is already in t.
    for (int r = 1; r < iterazioni; ++r) {
        Hmac(p, u, sizeof u, u);
        for (int b = 0; b < SHA_DIGEST_LENGTH; ++b)
            t[b] ^= u[b];
    }
    OPENSSL_cleanse(u, sizeof u);
}

} // namespace

QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &sale, int iterazioni, int lunghezza)
{
    if (iterazioni < 1 || lunghezza < 1)
        return {};
    const Pad p = Prepara(password);
    // Rounds up: 32 bytes need (32 + 19) / 20 = 2 blocks, and the last 8 of the 40 bytes are
    // dropped.
    const int blocchi = (lunghezza + SHA_DIGEST_LENGTH - 1) / SHA_DIGEST_LENGTH;
    std::vector<unsigned char> t(size_t(blocchi) * SHA_DIGEST_LENGTH);
    // Every block but the first on a thread of its own.
    std::vector<std::future<void>> altri;
    // b is captured by value since the loop goes on changing it; each thread writes only its own
    // 20 bytes of t.
    for (int b = 1; b < blocchi; ++b)
        altri.push_back(std::async(std::launch::async, [&, b] {
            Blocco(p, sale, iterazioni, quint32(b + 1), t.data() + size_t(b) * SHA_DIGEST_LENGTH);
        }));
    Blocco(p, sale, iterazioni, 1, t.data());
    for (std::future<void> &f : altri)
        f.get();
    QByteArray risultato(reinterpret_cast<const char *>(t.data()), lunghezza);
    OPENSSL_cleanse(t.data(), t.size());
    return risultato;
}

} // namespace ztr
