/*
 * Appending encodes through the header's Put. Decoding reads one character at a time and steps an
 * index the caller holds.
 */
#include "utf8.h"

#include <cstdint>

namespace codepage::utf8 {

void Append(std::string &out, char32_t c) {
    char bytes[4];
    out.append(bytes, Put(bytes, c));
}

std::optional<char32_t> Next(std::string_view s, size_t &i) {
    auto b0 = uint8_t(s[i]);
    int extra = b0 < 0x80             ? 0
                : (b0 & 0xE0) == 0xC0 ? 1
                : (b0 & 0xF0) == 0xE0 ? 2
                : (b0 & 0xF8) == 0xF0 ? 3
                                      : -1;
    // A sequence that would run past the end counts as broken: with size 5 and i 4, a two-byte
    // lead fails (5 >= 5) while an ASCII byte passes (4 < 6).
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return std::nullopt;
    }
    char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // i moves only past the lead, so the next call reads the offending byte afresh.
            ++i;
            return std::nullopt;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return c;
}

} // namespace codepage::utf8
