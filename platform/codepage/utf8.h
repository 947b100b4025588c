// The one UTF-8 encoder and decoder of the single-byte code pages (Windows-1251 and DOS 866); the
// database's case folding encodes with it too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace codepage::utf8 {

// Writes the UTF-8 bytes of one character to `out`, which has room for four; the number written.
inline size_t Put(char *out, char32_t c) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Appends the UTF-8 bytes of one character.
void Append(std::string &out, char32_t c);
// Decodes one UTF-8 character at i and advances i past it; none for a broken sequence (i then moves
// one byte on).
std::optional<char32_t> Next(std::string_view s, size_t &i);

} // namespace codepage::utf8
