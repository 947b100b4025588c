// DOS code page 866, the code page of older dBase tables, beside the scales' Windows-1251
// (codepage.h). The same shape and the same UTF-8 encoder: the table is total and one-to-one, bytes
// below 0x80 are ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage::cp866 {

char32_t ToUnicode(uint8_t byte);
// The byte of a character; none for a character outside the code page.
std::optional<uint8_t> FromUnicode(char32_t ch);

// Bytes of the code page to UTF-8 text; never fails.
std::string BytesToUtf8(std::string_view bytes);
// UTF-8 text to bytes of the code page. A character outside the code page (or a broken UTF-8
// sequence) becomes `replacement`; `lossless` tells whether that happened.
std::string Utf8ToBytes(std::string_view utf8, char replacement = '?', bool *lossless = nullptr);

} // namespace codepage::cp866
