// Byte strings written as hex in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scalefiles::test {

// "03 02 41" -> the three bytes; blanks and line breaks between byte pairs are ignored.
inline std::string Hex(std::string_view text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out += char(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

// The bytes as "03 02 41", for readable failure messages.
inline std::string ToHex(std::string_view bytes) {
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

} // namespace scalefiles::test
