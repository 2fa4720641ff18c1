#include "archive/cifratura.h"

#include "archive/derivazione.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <cerrno>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// SQLCipher 3.4's provider interface (its sqlcipher.h is not installed).
extern "C" {
struct sqlcipher_provider {
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2,
                int in2_sz, unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor,
               int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in,
                  int in_sz, unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};
int sqlcipher_register_provider(sqlcipher_provider *p);
sqlcipher_provider *sqlcipher_get_provider();
int sqlcipher_openssl_setup(sqlcipher_provider *p);
void sqlcipher_activate();
void *sqlcipher_malloc(int sz);
void sqlcipher_free(void *ptr, int sz);
}

namespace ztr {

namespace {

constexpr int NumeroFunzioni = int(sizeof(sqlcipher_provider) / sizeof(void *));
constexpr int ChiaveMassima = 64;
constexpr int LunghezzaHmac = 20;   // SHA-1

std::atomic<bool> installata{false};
EVP_MAC *mac = nullptr;   // HMAC, fetched once

// One per cipher context of a connection (SQLCipher keeps one for reading
// and one for writing): used by one thread at a time, as the connection is.
struct Stato {
    const EVP_CIPHER *nome;   // as the library's provider names and sizes it
    EVP_CIPHER *cifrario;     // fetched: no lookup at every page
    EVP_CIPHER_CTX *cifra[2];   // decrypting (0) and encrypting (1)
    unsigned char chiaveCifra[2][ChiaveMassima];
    int lunghezzaCifra[2];      // 0: not keyed
    EVP_MAC_CTX *hmac;
    unsigned char chiaveHmac[ChiaveMassima];
    int lunghezzaHmac;          // 0: not keyed
};

Stato *S(void *ctx)
{
    return static_cast<Stato *>(ctx);
}

// Drops the keyed contexts (the key bytes with them).
void Dimentica(Stato *s)
{
    for (int m = 0; m < 2; ++m) {
        EVP_CIPHER_CTX_free(s->cifra[m]);
        s->cifra[m] = nullptr;
        s->lunghezzaCifra[m] = 0;
    }
    EVP_MAC_CTX_free(s->hmac);
    s->hmac = nullptr;
    s->lunghezzaHmac = 0;
    OPENSSL_cleanse(s->chiaveCifra, sizeof s->chiaveCifra);
    OPENSSL_cleanse(s->chiaveHmac, sizeof s->chiaveHmac);
}

bool Uguale(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    return na > 0 && na == nb && CRYPTO_memcmp(a, b, size_t(na)) == 0;
}

int Attiva(void *)
{
    return SQLITE_OK;
}

const char *Nome(void *)
{
    return "openssl";
}

int AggiungiCaso(void *, void *buffer, int n)
{
    RAND_add(buffer, n, 0);
    return SQLITE_OK;
}

int Caso(void *, void *buffer, int n)
{
    return RAND_bytes(static_cast<unsigned char *>(buffer), n) == 1 ? SQLITE_OK : SQLITE_ERROR;
}

int Hmac(void *ctx, unsigned char *chiave, int n, unsigned char *in, int nIn, unsigned char *in2, int nIn2,
         unsigned char *out)
{
    Stato *s = S(ctx);
    if (!s->hmac) {
        s->hmac = EVP_MAC_CTX_new(mac);
        if (!s->hmac)
            return SQLITE_ERROR;
    }
    // The same key as the last page: the context keeps its padded key hashed.
    const bool stessa = Uguale(s->chiaveHmac, s->lunghezzaHmac, chiave, n);
    char sha1[] = "SHA1";
    const OSSL_PARAM parametri[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0),
                                    OSSL_PARAM_construct_end()};
    if (!EVP_MAC_init(s->hmac, stessa ? nullptr : chiave, stessa ? 0 : size_t(n), stessa ? nullptr : parametri)) {
        s->lunghezzaHmac = 0;
        return SQLITE_ERROR;
    }
    if (!stessa) {
        s->lunghezzaHmac = n <= ChiaveMassima ? n : 0;
        if (s->lunghezzaHmac)
            std::memcpy(s->chiaveHmac, chiave, size_t(n));
    }
    size_t scritti = 0;
    if (!EVP_MAC_update(s->hmac, in, size_t(nIn)) || (in2 && nIn2 > 0 && !EVP_MAC_update(s->hmac, in2, size_t(nIn2)))
        || !EVP_MAC_final(s->hmac, out, &scritti, LunghezzaHmac) || scritti != LunghezzaHmac)
        return SQLITE_ERROR;
    return SQLITE_OK;
}

// PBKDF2-HMAC-SHA1 as the library's provider computes it; every connection
// derives its page MAC key so (two rounds), and OpenSSL's function would
// look up its method in a store all connections lock.
int Deriva(void *, const unsigned char *pass, int nPass, unsigned char *sale, int nSale, int iterazioni, int n,
           unsigned char *chiave)
{
    if (nPass < 0 || nSale < 0 || n < 1)
        return SQLITE_ERROR;
    QByteArray k = Pbkdf2Sha1(QByteArray::fromRawData(reinterpret_cast<const char *>(pass), nPass),
                              QByteArray::fromRawData(reinterpret_cast<const char *>(sale), nSale), iterazioni, n);
    const bool ok = k.size() == n;
    if (ok)
        std::memcpy(chiave, k.constData(), size_t(n));
    OPENSSL_cleanse(k.data(), size_t(k.size()));
    return ok ? SQLITE_OK : SQLITE_ERROR;
}

int Cifra(void *ctx, int modo, unsigned char *chiave, int n, unsigned char *iv, unsigned char *in, int nIn,
          unsigned char *out)
{
    Stato *s = S(ctx);
    const int m = modo ? 1 : 0;
    if (!s->cifrario)
        return SQLITE_ERROR;
    EVP_CIPHER_CTX *&c = s->cifra[m];
    if (!c) {
        c = EVP_CIPHER_CTX_new();
        if (!c)
            return SQLITE_ERROR;
    }
    // The same key as the last page: only the page's IV is set, the key
    // schedule stays.
    const bool stessa = Uguale(s->chiaveCifra[m], s->lunghezzaCifra[m], chiave, n);
    if (!EVP_CipherInit_ex2(c, stessa ? nullptr : s->cifrario, stessa ? nullptr : chiave, iv, m, nullptr)) {
        s->lunghezzaCifra[m] = 0;
        return SQLITE_ERROR;
    }
    if (!stessa) {
        s->lunghezzaCifra[m] = n <= ChiaveMassima ? n : 0;
        if (s->lunghezzaCifra[m])
            std::memcpy(s->chiaveCifra[m], chiave, size_t(n));
    }
    EVP_CIPHER_CTX_set_padding(c, 0);
    int a = 0, b = 0;
    if (!EVP_CipherUpdate(c, out, &a, in, nIn) || !EVP_CipherFinal_ex(c, out + a, &b) || a + b != nIn)
        return SQLITE_ERROR;
    return SQLITE_OK;
}

int ScegliCifrario(void *ctx, const char *nome)
{
    Stato *s = S(ctx);
    const EVP_CIPHER *n = EVP_get_cipherbyname(nome);
    EVP_CIPHER *c = n ? EVP_CIPHER_fetch(nullptr, nome, nullptr) : nullptr;
    if (!c)
        return SQLITE_ERROR;
    Dimentica(s);
    EVP_CIPHER_free(s->cifrario);
    s->cifrario = c;
    s->nome = n;
    return SQLITE_OK;
}

const char *NomeCifrario(void *ctx)
{
    return S(ctx)->nome ? EVP_CIPHER_get0_name(S(ctx)->nome) : nullptr;
}

int LunghezzaChiave(void *ctx)
{
    return S(ctx)->nome ? EVP_CIPHER_get_key_length(S(ctx)->nome) : 0;
}

int LunghezzaIv(void *ctx)
{
    return S(ctx)->nome ? EVP_CIPHER_get_iv_length(S(ctx)->nome) : 0;
}

int LunghezzaBlocco(void *ctx)
{
    return S(ctx)->nome ? EVP_CIPHER_get_block_size(S(ctx)->nome) : 0;
}

int LunghezzaMac(void *)
{
    return LunghezzaHmac;
}

// The choice of cipher is copied; the keyed contexts stay with their owner.
int Copia(void *destinazione, void *sorgente)
{
    Stato *d = S(destinazione), *s = S(sorgente);
    if (d == s)
        return SQLITE_OK;
    Dimentica(d);
    if (s->cifrario && !EVP_CIPHER_up_ref(s->cifrario))
        return SQLITE_ERROR;
    EVP_CIPHER_free(d->cifrario);
    d->cifrario = s->cifrario;
    d->nome = s->nome;
    return SQLITE_OK;
}

int Confronta(void *a, void *b)
{
    return S(a)->nome == S(b)->nome;
}

int Crea(void **ctx)
{
    // Zeroed by the library, and locked in memory as its own.
    *ctx = sqlcipher_malloc(int(sizeof(Stato)));
    return *ctx ? SQLITE_OK : SQLITE_NOMEM;
}

int Libera(void **ctx)
{
    if (Stato *s = S(*ctx)) {
        Dimentica(s);
        EVP_CIPHER_free(s->cifrario);
        sqlcipher_free(s, int(sizeof(Stato)));
    }
    *ctx = nullptr;
    return SQLITE_OK;
}

int Fips(void *)
{
    return 0;
}

const char *Versione(void *)
{
    return OpenSSL_version(OPENSSL_VERSION);
}

// The release whose provider interface is declared above, and a provider
// table of that size filled by the library itself.
bool LibreriaAttesa()
{
    sqlite3 *db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            ok = v && std::strncmp(v, "3.4.", 4) == 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (!ok)
        return false;
    void *tavola[NumeroFunzioni + 8];
    void *const segno = &tavola;
    for (void *&p : tavola)
        p = segno;
    sqlcipher_openssl_setup(reinterpret_cast<sqlcipher_provider *>(tavola));
    for (int i = 0; i < NumeroFunzioni + 8; ++i)
        if ((i < NumeroFunzioni) != (tavola[i] != segno && tavola[i] != nullptr))
            return false;
    const auto nome = reinterpret_cast<sqlcipher_provider *>(tavola)->get_provider_name(nullptr);
    return nome && std::strcmp(nome, "openssl") == 0;
}

// SQLCipher locks every buffer it allocates (keys, page buffer, contexts)
// and unlocks it when freed: some thirty system calls per connection, each
// taking the address space's lock for writing, so that readers opening
// archives side by side wait for each other; and a buffer's unlock also
// unlocks the others that share its page. The calls below replace the C
// library's for the process: a page is locked while any range on it is, and
// a few pages left idle stay locked for the next connection's buffers.
class PagineBloccate
{
public:
    static PagineBloccate &Tutte()
    {
        static PagineBloccate *p = new PagineBloccate;   // never destroyed: used until exit
        return *p;
    }

    int Blocca(const void *indirizzo, size_t n)
    {
        const auto [primo, ultimo] = Pagine(indirizzo, n);
        if (n == 0 || ultimo - primo >= MassimoPagine * pagina_)
            return int(syscall(SYS_mlock, indirizzo, n));
        std::lock_guard<std::mutex> l(m_);
        for (uintptr_t p = primo; p <= ultimo; p += pagina_) {
            const auto [i, nuova] = conteggi_.try_emplace(p, 0);
            if (nuova && syscall(SYS_mlock, reinterpret_cast<void *>(p), size_t(pagina_)) != 0) {
                const int e = errno;
                conteggi_.erase(i);
                for (uintptr_t q = primo; q < p; q += pagina_)
                    if (--conteggi_[q] == 0)
                        ++inattive_;
                errno = e;
                return -1;
            }
            if (!nuova && i->second == 0)
                --inattive_;
            ++i->second;
        }
        return 0;
    }

    int Sblocca(const void *indirizzo, size_t n)
    {
        const auto [primo, ultimo] = Pagine(indirizzo, n);
        std::lock_guard<std::mutex> l(m_);
        bool estranea = n == 0 || ultimo - primo >= MassimoPagine * pagina_;   // not locked through here
        if (!estranea) {
            for (uintptr_t p = primo; p <= ultimo; p += pagina_)
                estranea = estranea || conteggi_.find(p) == conteggi_.end() || conteggi_[p] == 0;
            if (!estranea) {
                for (uintptr_t p = primo; p <= ultimo; p += pagina_)
                    if (--conteggi_[p] == 0)
                        ++inattive_;
                if (inattive_ > MassimoInattive)
                    Svuota();
                return 0;
            }
        }
        // The system's unlock covers the whole range: the pages in it still
        // in use are locked again, the idle ones forgotten.
        const int rc = int(syscall(SYS_munlock, indirizzo, n));
        for (auto i = conteggi_.begin(); i != conteggi_.end();)
            if (i->first < primo || i->first > ultimo)
                ++i;
            else if (i->second > 0) {
                syscall(SYS_mlock, reinterpret_cast<void *>(i->first), size_t(pagina_));
                ++i;
            } else {
                --inattive_;
                i = conteggi_.erase(i);
            }
        return rc;
    }

    // Pages locked now, in use or idle.
    size_t Bloccate()
    {
        std::lock_guard<std::mutex> l(m_);
        return conteggi_.size();
    }

private:
    static constexpr uintptr_t MassimoPagine = 16;   // larger ranges: straight to the system
    static constexpr int MassimoInattive = PagineInattiveMassime;

    std::pair<uintptr_t, uintptr_t> Pagine(const void *indirizzo, size_t n) const
    {
        const auto a = reinterpret_cast<uintptr_t>(indirizzo);
        return {a & ~(pagina_ - 1), (a + (n ? n - 1 : 0)) & ~(pagina_ - 1)};
    }

    void Svuota()
    {
        for (auto i = conteggi_.begin(); i != conteggi_.end();)
            if (i->second == 0) {
                syscall(SYS_munlock, reinterpret_cast<void *>(i->first), size_t(pagina_));
                i = conteggi_.erase(i);
            } else
                ++i;
        inattive_ = 0;
    }

    const uintptr_t pagina_ = uintptr_t(sysconf(_SC_PAGESIZE));
    std::mutex m_;
    std::unordered_map<uintptr_t, int> conteggi_;   // 0: idle, still locked
    int inattive_ = 0;
};

} // namespace

size_t PagineBloccateOra()
{
    return PagineBloccate::Tutte().Bloccate();
}

bool InstallaCifratura()
{
    static std::once_flag una;
    std::call_once(una, [] {
        if (sqlite3_initialize() != SQLITE_OK || !LibreriaAttesa())
            return;
        mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (!mac)
            return;
        // The first fetch of an algorithm fills OpenSSL's store of the
        // provider's methods: done here, not at the first page read.
        EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
        EVP_MD_free(EVP_MD_fetch(nullptr, "SHA1", nullptr));
        // Held for the life of the process: the library would otherwise drop
        // the provider when its last keyed connection closes.
        sqlcipher_activate();
        auto *p = static_cast<sqlcipher_provider *>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
        if (!p)
            return;
        p->activate = Attiva;
        p->deactivate = Attiva;
        p->get_provider_name = Nome;
        p->add_random = AggiungiCaso;
        p->random = Caso;
        p->hmac = Hmac;
        p->kdf = Deriva;
        p->cipher = Cifra;
        p->set_cipher = ScegliCifrario;
        p->get_cipher = NomeCifrario;
        p->get_key_sz = LunghezzaChiave;
        p->get_iv_sz = LunghezzaIv;
        p->get_block_sz = LunghezzaBlocco;
        p->get_hmac_sz = LunghezzaMac;
        p->ctx_copy = Copia;
        p->ctx_cmp = Confronta;
        p->ctx_init = Crea;
        p->ctx_free = Libera;
        p->fips_status = Fips;
        p->get_provider_version = Versione;
        installata = sqlcipher_register_provider(p) == SQLITE_OK && sqlcipher_get_provider() == p;
    });
    return installata;
}

bool CifraturaInstallata()
{
    return installata;
}

} // namespace ztr

extern "C" int mlock(const void *indirizzo, size_t n) noexcept
{
    return ztr::PagineBloccate::Tutte().Blocca(indirizzo, n);
}

extern "C" int munlock(const void *indirizzo, size_t n) noexcept
{
    return ztr::PagineBloccate::Tutte().Sblocca(indirizzo, n);
}
