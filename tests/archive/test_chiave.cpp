// The archives' key derivation gives OpenSSL's PBKDF2-HMAC-SHA1 bytes for
// every shape of input: short, block-sized and long passwords, one or many
// rounds, outputs of one block, of two and of a part of one.
#include <gtest/gtest.h>

#include "archive/chiave.h"

#include <openssl/evp.h>

using namespace ztr;

TEST(Chiave, UgualeAOpenSsl)
{
    const QByteArray sale = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const struct { QByteArray password; int iterazioni, lunghezza; } casi[] = {
        {"", 1, 20}, {"password", 1, 20}, {"password", 2, 32}, {"abcdefghijkl", 64000, 32},
        {QByteArray(64, 'k'), 100, 41}, {QByteArray(65, 'k'), 100, 32}, {QByteArray(200, 'x'), 3, 7},
    };
    for (const auto &c : casi) {
        QByteArray atteso(c.lunghezza, '\0');
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(c.password.constData(), int(c.password.size()),
                                         reinterpret_cast<const unsigned char *>(sale.constData()), int(sale.size()),
                                         c.iterazioni, c.lunghezza, reinterpret_cast<unsigned char *>(atteso.data())),
                  1);
        EXPECT_EQ(Pbkdf2Sha1(c.password, sale, c.iterazioni, c.lunghezza).toHex(), atteso.toHex())
            << c.password.size() << " " << c.iterazioni << " " << c.lunghezza;
    }
    EXPECT_TRUE(Pbkdf2Sha1("x", sale, 0, 32).isEmpty());
}
