#include <gtest/gtest.h>
#include "archive/derivazione.h"

#include <openssl/evp.h>

using namespace ztr;

namespace {

QByteArray DiOpenSsl(const QByteArray &password, const QByteArray &sale, int iterazioni, int lunghezza)
{
    QByteArray k(lunghezza, '\0');
    EXPECT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(sale.constData()), int(sale.size()),
                                     iterazioni, lunghezza, reinterpret_cast<unsigned char *>(k.data())),
              1);
    return k;
}

} // namespace

// The published vectors, then OpenSSL's function on what the archives use
// (64,000 rounds, 32 bytes: two blocks, one on a thread) and on the edges:
// a password longer than a SHA-1 block, a last block cut short, three blocks
// on either side of the threshold for threads, empty password and salt.
TEST(Derivazione, UgualeAiVettoriPubblicatiEAOpenSsl)
{
    struct Vettore {
        QByteArray password, sale;
        int iterazioni;
        const char *atteso;
    };
    const Vettore vettori[] = {
        {"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Vettore &v : vettori) {
        const QByteArray atteso = QByteArray::fromHex(v.atteso);
        EXPECT_EQ(Pbkdf2Sha1(v.password, v.sale, v.iterazioni, int(atteso.size())).toHex(), atteso.toHex())
            << v.password.constData() << " " << v.iterazioni;
    }

    struct Caso {
        QByteArray password, sale;
        int iterazioni, lunghezza;
    };
    const Caso casi[] = {
        {"Abcdefghijkm", QByteArray::fromHex("00112233445566778899aabbccddeeff"), 64000, 32},
        {QByteArray(100, 'p'), "sale", 3000, 40},
        {"x", QByteArray(16, '\0'), 999, 41},
        {"x", QByteArray(16, '\0'), 1000, 41},
        {{}, {}, 10, 20},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Pbkdf2Sha1(c.password, c.sale, c.iterazioni, c.lunghezza).toHex(),
                  DiOpenSsl(c.password, c.sale, c.iterazioni, c.lunghezza).toHex())
            << c.iterazioni << " rounds, " << c.lunghezza << " bytes";

    EXPECT_TRUE(Pbkdf2Sha1("x", "y", 0, 20).isEmpty());
    EXPECT_TRUE(Pbkdf2Sha1("x", "y", 1, 0).isEmpty());
}
