#pragma once
#include <cstddef>

// The page encryption of the archives, done by OpenSSL as SQLCipher's own
// provider does it (AES-256-CBC, HMAC-SHA1, OpenSSL's PBKDF2), with the
// cipher and MAC contexts of a connection kept keyed from one page to the
// next instead of being built, keyed and freed for every page. The files,
// keys and derivation are those of the library's provider.

namespace ztr {

// Puts it in place of the library's provider, once for the process, before
// the connections that follow are keyed; false when this SQLCipher is not
// the release it was made for (the library's provider then stays).
bool InstallaCifratura();
// True once installed.
bool CifraturaInstallata();
// Memory pages the process holds locked through mlock() now, in use or kept
// idle for the next buffers; of the idle ones, at most this many are kept
// (two readers' connections reuse about as many).
size_t PagineBloccateOra();
constexpr int PagineInattiveMassime = 64;

} // namespace ztr
