// What every fuzz target shares: a check that stops the run (the fuzzer keeps the input as its
// reproducer, the seed driver names the seed), and the input as a string view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(cond)                                                                            \
    do {                                                                                            \
        if (!(cond)) {                                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);           \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

inline std::string_view FuzzBytes(const uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}
