// What every fuzz target shares: a check that stops the run (the fuzzer keeps the input as its
// reproducer, the seed driver names the seed), the input as a string view, and a folder of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

inline std::string_view FuzzBytes(const uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

// A new folder "taleko-fuzz-<name>-XXXXXX" for the files of this process: under TMPDIR when set, else
// in memory where the machine has it (/dev/shm), else in /tmp. The target removes it at exit.
inline std::string FuzzFolder(const char *name) {
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    dir += std::string("/taleko-fuzz-") + name + "-XXXXXX";
    FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr);
    return dir;
}

// Whether `s` is well-formed UTF-8 (what every text handed to the database and the windows must be).
inline bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        const unsigned char c = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if ((n == 3 && b == 0xE0 && c < 0xA0) || (n == 3 && b == 0xED && c >= 0xA0) ||
            (n == 4 && b == 0xF0 && c < 0x90) || (n == 4 && b > 0xF4) || (n == 4 && b == 0xF4 && c >= 0x90))
            return false;
        i += n;
    }
    return true;
}
