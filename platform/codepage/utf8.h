// The one UTF-8 encoder and decoder of the single-byte code pages (Windows-1251 and DOS 866).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace codepage::utf8 {

// Appends the UTF-8 bytes of one character.
void Append(std::string &out, char32_t c);
// Decodes one UTF-8 character at i and advances i past it; none for a broken sequence (i then moves
// one byte on).
std::optional<char32_t> Next(std::string_view s, size_t &i);

} // namespace codepage::utf8
