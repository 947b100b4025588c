#include "cipher.h"

// The block function of SHA-1 is the one way to reach the hardware's SHA-1 through the crypto library
// without a context copy per round; it is marked deprecated there, not withdrawn.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace db {

namespace {

constexpr size_t kDigest = SHA_DIGEST_LENGTH; // 20
constexpr size_t kBlock = SHA_CBLOCK;         // 64

// The digest of a state as bytes, written over the first 20 bytes of a block.
void StoreDigest(const SHA_CTX &state, unsigned char *out) {
    const SHA_LONG h[5] = {state.h0, state.h1, state.h2, state.h3, state.h4};
    for (size_t i = 0; i < 5; ++i) {
        out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(h[i]);
    }
}

// HMAC-SHA1 with the key's padded states hashed once.
struct Hmac {
    SHA_CTX inner, outer;

    explicit Hmac(std::string_view password) {
        unsigned char key[kBlock] = {};
        if (password.size() > kBlock)
            SHA1(reinterpret_cast<const unsigned char *>(password.data()), password.size(), key);
        else
            std::memcpy(key, password.data(), password.size());
        unsigned char pad[kBlock];
        for (size_t i = 0; i < kBlock; ++i)
            pad[i] = key[i] ^ 0x36;
        SHA1_Init(&inner);
        SHA1_Update(&inner, pad, kBlock);
        for (size_t i = 0; i < kBlock; ++i)
            pad[i] = key[i] ^ 0x5c;
        SHA1_Init(&outer);
        SHA1_Update(&outer, pad, kBlock);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~Hmac() {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }

    // U1 of output block `index`: HMAC(salt || INT(index)), into the first 20 bytes of `out`.
    void First(const unsigned char *salt, size_t saltBytes, uint32_t index, unsigned char *out) const {
        const unsigned char be[4] = {
            static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
            static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
        SHA_CTX c = inner;
        SHA1_Update(&c, salt, saltBytes);
        SHA1_Update(&c, be, sizeof be);
        SHA1_Final(out, &c);
        c = outer;
        SHA1_Update(&c, out, kDigest);
        SHA1_Final(out, &c);
        OPENSSL_cleanse(&c, sizeof c);
    }
};

// A block holding one 20-byte message after a 64-byte pad, padded as SHA-1 pads it: each round
// hashes it with one compression from the inner and one from the outer state.
struct RoundBlock {
    unsigned char bytes[kBlock] = {};
    unsigned char sum[kDigest] = {};

    RoundBlock() {
        bytes[kDigest] = 0x80;
        constexpr unsigned bits = (kBlock + kDigest) * 8;
        bytes[kBlock - 2] = static_cast<unsigned char>(bits >> 8);
        bytes[kBlock - 1] = static_cast<unsigned char>(bits);
    }
    ~RoundBlock() {
        OPENSSL_cleanse(bytes, sizeof bytes);
        OPENSSL_cleanse(sum, sizeof sum);
    }
    void Start(const Hmac &hmac, const unsigned char *salt, size_t saltBytes, uint32_t index) {
        hmac.First(salt, saltBytes, index, bytes);
        std::memcpy(sum, bytes, kDigest);
    }
    void Add() {
        for (size_t j = 0; j < kDigest; ++j)
            sum[j] ^= bytes[j];
    }
};

} // namespace

std::string DeriveKey(std::string_view password, const unsigned char *salt, size_t saltBytes, int iterations,
                      size_t length) {
    const Hmac hmac(password);
    std::string out(length, '\0');
    size_t done = 0;
    uint32_t index = 1;
    // Two output blocks at a time: their rounds are independent, so the processor overlaps them.
    while (done < length) {
        const bool two = length - done > kDigest;
        RoundBlock a, b;
        a.Start(hmac, salt, saltBytes, index);
        if (two)
            b.Start(hmac, salt, saltBytes, index + 1);
        for (int i = 1; i < iterations; ++i) {
            SHA_CTX ca = hmac.inner, cb = hmac.inner;
            SHA1_Transform(&ca, a.bytes);
            if (two)
                SHA1_Transform(&cb, b.bytes);
            StoreDigest(ca, a.bytes);
            if (two)
                StoreDigest(cb, b.bytes);
            ca = hmac.outer;
            cb = hmac.outer;
            SHA1_Transform(&ca, a.bytes);
            if (two)
                SHA1_Transform(&cb, b.bytes);
            StoreDigest(ca, a.bytes);
            a.Add();
            if (two) {
                StoreDigest(cb, b.bytes);
                b.Add();
            }
            OPENSSL_cleanse(&ca, sizeof ca);
            OPENSSL_cleanse(&cb, sizeof cb);
        }
        for (const RoundBlock *block : {&a, &b}) {
            if (done == length || (block == &b && !two))
                break;
            const size_t n = std::min(kDigest, length - done);
            std::memcpy(out.data() + done, block->sum, n);
            done += n;
        }
        index += 2;
    }
    return out;
}

void PrepareCipherLibrary() {
    // One block through the page cipher and one page digest, on zeros.
    unsigned char key[32] = {}, iv[16] = {}, block[16] = {}, out[32], digest[EVP_MAX_MD_SIZE];
    if (EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new()) {
        int n = 0;
        if (EVP_CipherInit_ex(c, EVP_aes_256_cbc(), nullptr, key, iv, 0) == 1) {
            EVP_CIPHER_CTX_set_padding(c, 0);
            (void)EVP_CipherUpdate(c, out, &n, block, int(sizeof block));
        }
        EVP_CIPHER_CTX_free(c);
    }
    unsigned int digestBytes = 0;
    (void)HMAC(EVP_sha1(), key, int(sizeof key), block, sizeof block, digest, &digestBytes);
}

std::optional<CipherSalt> NewSalt() {
    CipherSalt salt{};
    if (RAND_bytes(salt.data(), int(salt.size())) != 1)
        return std::nullopt;
    return salt;
}

int ApplyKey(sqlite3 *handle, const std::string &password, const std::optional<CipherSalt> &salt,
             const CipherSettings &settings) {
    int rc = SQLITE_OK;
    if (salt) {
        // The cipher's raw form x'<key><salt>': the key as it would derive it, and the file's salt.
        std::string key = DeriveKey(password, salt->data(), salt->size(), settings.kdfIterations, kKeyBytes);
        static const char kHex[] = "0123456789abcdef";
        std::string keyText = "x'";
        keyText.reserve(3 + 2 * (kKeyBytes + kSaltBytes));
        auto hex = [&](unsigned char c) {
            keyText += kHex[c >> 4];
            keyText += kHex[c & 15];
        };
        for (char c : key)
            hex(static_cast<unsigned char>(c));
        for (unsigned char c : *salt)
            hex(c);
        keyText += '\'';
        rc = sqlite3_key(handle, keyText.data(), int(keyText.size()));
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(keyText.data(), keyText.size());
    } else {
        rc = sqlite3_key(handle, password.data(), int(password.size()));
    }
    if (rc != SQLITE_OK)
        return rc;
    const std::string pragmas = "PRAGMA cipher_page_size = " + std::to_string(settings.pageSize) +
                                "; PRAGMA kdf_iter = " + std::to_string(settings.kdfIterations) +
                                "; PRAGMA cipher_use_hmac = " + (settings.useHmac ? "ON" : "OFF") + ";";
    return sqlite3_exec(handle, pragmas.c_str(), nullptr, nullptr, nullptr);
}

} // namespace db
