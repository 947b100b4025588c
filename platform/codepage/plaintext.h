// Plain text as the layers that read and store it cut and trim it: UTF-8 cut by characters, never
// inside one, and the blanks (spaces and tabs) around a value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {

// The first `count` characters of UTF-8 text.
std::string CutChars(std::string_view utf8, size_t count);

// The text without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view s);

} // namespace codepage
