#pragma once
// PBKDF2-HMAC-SHA1 (RFC 8018), byte for byte OpenSSL's PKCS5_PBKDF2_HMAC_SHA1,
// with each 20-byte block of a long key derived on a thread of its own and
// every round done as two SHA-1 compressions from the keyed pad states.

#include <QByteArray>

namespace ztr {

// The key of lunghezza bytes; empty when iterazioni or lunghezza is below 1.
QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &sale, int iterazioni, int lunghezza);

} // namespace ztr
