// The conversions every single-byte code page makes the same way, given the characters of its bytes
// 0x80..0xFF (the bytes below are ASCII): byte to character and back, bytes to UTF-8 and UTF-8 to
// bytes with a replacement for what the page lacks. Used by the code pages of this folder only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage::singlebyte {

using HighTable = char16_t[128];

char32_t ToUnicode(const HighTable &high, uint8_t byte);
std::optional<uint8_t> FromUnicode(const HighTable &high, char32_t ch);
std::string BytesToUtf8(const HighTable &high, std::string_view bytes);
std::string Utf8ToBytes(const HighTable &high, std::string_view text, char replacement, bool *lossless);

} // namespace codepage::singlebyte
