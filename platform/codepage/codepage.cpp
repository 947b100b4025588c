/*
 * Converts between the scales' single-byte code page and Unicode through one 128-entry table for
 * the bytes 0x80..0xFF, with the bytes below passed through as ASCII. Bytes become text by a table
 * look-up and then the local UTF-8 encoder. Text becomes bytes by the local UTF-8 decoder and then
 * a linear search of the table for each character, with the replacement byte written wherever
 * either step fails. The helpers in the unnamed namespace are private to this file.
 */
#include "codepage.h"

namespace codepage {
namespace {

// Characters of the bytes 0x80..0xFF.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// Picks the length by value: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise
// four. For example, 0x3B1 gives 0xC0 | 0x0E = 0xCE and 0x80 | 0x31 = 0xB1.
void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at i; advances i; none for a broken sequence (i moves one byte).
std::optional<char32_t> nextUtf8(std::string_view s, size_t &i) {
    auto b0 = uint8_t(s[i]);
    // The lead byte sets how many continuation bytes follow: 0xxxxxxx none, 110xxxxx one, 1110xxxx
    // two, 11110xxx three. A stray continuation byte, or 0xF8 and above, gives -1.
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence that would run past the end counts as broken. The +1 for ASCII keeps the last
    // byte valid: with size 5 and i 4, a two-byte lead fails (5 >= 5) while an ASCII byte passes
    // (4 < 6).
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return std::nullopt;
    }
    // Keeps only the payload bits of the lead byte, masked by the sequence length.
    char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto b = uint8_t(s[i + k]);
        // A byte that is not 10xxxxxx breaks the sequence. i moves just past the lead, so the next
        // call reads that byte afresh.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        // Each continuation byte adds six bits: CE B1 gives (0x0E << 6) | 0x31 = 0x3B1.
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return c;
}

} // namespace

// Below 0x80 a byte is its own character; above it, the character is the table entry at byte -
// 0x80.
char32_t ToUnicode(uint8_t byte) { return byte < 0x80 ? char32_t(byte) : char32_t(kHigh[byte - 0x80]); }

std::optional<uint8_t> FromUnicode(char32_t ch) {
    if (ch < 0x80)
        return uint8_t(ch);
    // Linear search of the 128 high entries; the first match gives byte 0x80 + index.
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == ch)
            return uint8_t(0x80 + i);
    return std::nullopt;
}

std::string BytesToUtf8(std::string_view bytes) {
    std::string out;
    // A size hint only: the table holds char16_t values, so each byte becomes at most three UTF-8
    // bytes, and the string grows if needed.
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        appendUtf8(out, ToUnicode(uint8_t(b)));
    return out;
}

std::string Utf8ToBytes(std::string_view utf8, char replacement, bool *lossless) {
    std::string out;
    out.reserve(utf8.size());
    bool ok = true;
    // nextUtf8 advances i, not the loop, so each pass consumes one character or one broken byte.
    for (size_t i = 0; i < utf8.size();) {
        auto c = nextUtf8(utf8, i);
        auto b = c ? FromUnicode(*c) : std::nullopt;
        if (b) {
            out += char(*b);
        } else {
            // One replacement per unmappable character or per broken byte, so a broken multi-byte
            // sequence can yield several.
            out += replacement;
            ok = false;
        }
    }
    // lossless is optional; with null, no report is made.
    if (lossless)
        *lossless = ok;
    return out;
}

} // namespace codepage
