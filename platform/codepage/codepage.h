// The scales' single-byte code page (Windows-1251) and its meeting point with Unicode text.
//
// The table is total and one-to-one: every byte has exactly one character and back. The byte 0x98,
// unassigned in the code page, stands for U+0098. Bytes below 0x80 are ASCII, control bytes included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

char32_t ToUnicode(uint8_t byte);
// The byte of a character; none for a character outside the code page.
std::optional<uint8_t> FromUnicode(char32_t ch);

// Bytes of the code page to UTF-8 text; never fails.
std::string BytesToUtf8(std::string_view bytes);
// UTF-8 text to bytes of the code page. A character outside the code page (or a broken UTF-8
// sequence) becomes `replacement`; `lossless` tells whether that happened.
std::string Utf8ToBytes(std::string_view utf8, char replacement = '?', bool *lossless = nullptr);

} // namespace codepage
