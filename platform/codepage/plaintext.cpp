/*
 * Cuts UTF-8 on character boundaries and trims blanks, working on the bytes without decoding them.
 */
#include "plaintext.h"

#include <cstdint>

namespace codepage {

std::string CutChars(std::string_view utf8, size_t count) {
    size_t pos = 0;
    for (size_t chars = 0; pos < utf8.size() && chars < count; ++chars) {
        ++pos;
        // Each pass takes one lead byte and then every 10xxxxxx byte after it, so count 1 on D0 96
        // 61 yields D0 96.
        while (pos < utf8.size() && (uint8_t(utf8[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return std::string(utf8.substr(0, pos));
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace codepage
