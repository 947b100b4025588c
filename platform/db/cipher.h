// The encryption settings of every database file the program writes or reads.
//
// They are pinned, not left to the library's defaults, so that a newer SQLCipher still reads our
// files and the sqlcipher shell opens them with nothing but the key. The key goes through the C API
// only: it is never part of SQL text and never logged.
//
// The file key is PBKDF2-HMAC-SHA1 of the password over the file's salt (its first 16 bytes) with
// the pinned number of rounds, exactly as the cipher derives it from a password. We derive it
// ourselves and hand the cipher the key: the same rounds and the same key, about a quarter of the
// library's time (it rebuilds the HMAC for every round; here the padded key states are hashed once
// and each round is two compressions, the key's two blocks computed side by side).
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace db {

struct CipherSettings {
    int pageSize = 1024; // cipher_page_size
    int kdfIterations = 64000;
    bool useHmac = true; // HMAC-SHA1 per page
};

constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
using CipherSalt = std::array<unsigned char, kSaltBytes>;

// PBKDF2-HMAC-SHA1 of the password over the salt, `length` bytes (any length).
std::string DeriveKey(std::string_view password, const unsigned char *salt, size_t saltBytes, int iterations,
                      size_t length);

// Loads what the crypto library needs to read pages (its cipher and digest are set up on their first
// use, about a millisecond, under the library's own lock). Run on a thread while a key is derived, so
// that the first page read finds them ready. Harmless to call at any time and more than once.
void PrepareCipherLibrary();

// A fresh random salt for a new file; nullopt when the system has no randomness to give.
std::optional<CipherSalt> NewSalt();

// Keys an open handle and applies the pinned settings. With the file's salt (read from an existing
// file, or made for a new one) the key is derived here; without it the cipher derives it. SQLITE_OK
// or the failing step's code.
int ApplyKey(sqlite3 *handle, const std::string &password, const std::optional<CipherSalt> &salt,
             const CipherSettings &settings = {});

} // namespace db
