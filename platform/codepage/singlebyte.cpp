/*
 * Converts the bytes of any single-byte code page to Unicode and back, given the page's 128
 * characters for 0x80..0xFF; bytes below 0x80 map to themselves. Turning text into bytes decodes
 * each character with utf8::Next and searches the table linearly. The replacement goes wherever a
 * sequence is broken or the table lacks the character.
 */
#include "singlebyte.h"

#include "utf8.h"

namespace codepage::singlebyte {

char32_t ToUnicode(const HighTable &high, uint8_t byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(high[byte - 0x80]);
}

std::optional<uint8_t> FromUnicode(const HighTable &high, char32_t ch) {
    if (ch < 0x80)
        return uint8_t(ch);
    for (int i = 0; i < 128; ++i)
        if (high[i] == ch)
            return uint8_t(0x80 + i);
    return std::nullopt;
}

std::string BytesToUtf8(const HighTable &high, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        utf8::Append(out, ToUnicode(high, uint8_t(b)));
    return out;
}

std::string Utf8ToBytes(const HighTable &high, std::string_view text, char replacement, bool *lossless) {
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    for (size_t i = 0; i < text.size();) {
        // Next advances i by one character or by one broken byte per pass.
        auto c = utf8::Next(text, i);
        auto b = c ? FromUnicode(high, *c) : std::nullopt;
        if (b) {
            out += char(*b);
        } else {
            out += replacement;
            ok = false;
        }
    }
    if (lossless)
        *lossless = ok;
    return out;
}

} // namespace codepage::singlebyte
