#pragma once
// PBKDF2-HMAC-SHA1, the key derivation of the archives, computed with the
// HMAC pads hashed once and the output blocks on threads of their own: the
// same bytes as OpenSSL's PKCS5_PBKDF2_HMAC_SHA1 in a fraction of its time.
#include <QByteArray>

namespace ztr {

QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &sale, int iterazioni, int lunghezza);

} // namespace ztr
