/*
 * Turns a certificate-code mask into an anchored regular expression in one left-to-right pass of
 * MaskParser over the mask's bytes. Group reads up to an end character and dispatches on the byte
 * at pos_: a quote, a square bracket, a backslash or anything else. Each helper returns its piece
 * of pattern and moves pos_ past what it read. Bracket calls Group again for brackets that hold a
 * bracket, a quote or '|', so one parser and its position are shared through that recursion.
 * Quoted text goes through Escape so that it matches literally.
 */
#include "unitSertMask.h"

#include "codepage/utf8.h"

#include <cstdint>

namespace plu {
namespace {

// The length of the UTF-8 character at i (one byte for a broken sequence).
size_t CharLength(std::string_view s, size_t i) {
    size_t next = i;
    // When Next decodes a character it moves `next` past it; a broken sequence counts as one byte,
    // so callers still move forward.
    return codepage::utf8::Next(s, next) ? next - i : 1;
}

// Blanks in the sense of Unicode: the ASCII white space, NEL and the separators.
bool IsBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Text matched literally: every character but letters, digits and '_' behind a backslash, NUL as \0.
std::string Escape(std::string_view s) {
    std::string out;
    // Example: "a-b" gives "a\-b"; a multi-byte character gets one backslash before its whole
    // UTF-8 sequence.
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\0') {
            out += "\\0";
            ++i;
        } else if (IsWordChar(s[i])) {
            out += s[i++];
        } else {
            const size_t n = CharLength(s, i);
            out += '\\';
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

class MaskParser {
public:
    explicit MaskParser(std::string_view mask) : mask_(mask) {}

    // The pattern of the mask up to `end` (NUL at the outer level), pos left on `end`.
    std::string Group(char end) {
        std::string r;
        // At the outer level the end is NUL, so the loop runs to the mask's end unless the mask
        // holds a NUL byte.
        while (pos_ < mask_.size() && mask_[pos_] != end) {
            const char c = mask_[pos_];
            if (c == '\'')
                r += Quoted();
            else if (c == '[')
                r += Bracket();
            else if (c == '\\' && pos_ + 1 < mask_.size())
                r += Escaped();
            else
                r += Plain();
        }
        return r;
    }

private:
    size_t Find(char c, size_t from) const {
        const size_t at = mask_.find(c, from);
        return at == std::string_view::npos ? mask_.size() : at;
    }

    std::string Quoted() {
        // An unclosed quote takes the rest of the mask; pos_ then lands past the end, which stops
        // Group's loop.
        const size_t stop = Find('\'', pos_ + 1);
        std::string r = Escape(mask_.substr(pos_ + 1, stop - pos_ - 1));
        pos_ = stop + 1;
        return r;
    }

    std::string Bracket() {
        const size_t close = mask_.find(']', pos_ + 1);
        const std::string_view inner =
            close == std::string_view::npos ? std::string_view() : mask_.substr(pos_ + 1, close - pos_ - 1);
        // Example with "[[А-Яа-я][А-Яа-я]\d\d | '']": the first ']' closes the inner class, so
        // inner holds '[' and the whole bracket is parsed as a group, giving
        // "(?:[А-Яа-я][А-Яа-я]\d\d|)".
        if (inner.find_first_of("['|") != std::string_view::npos) {
            ++pos_;
            std::string r = "(?:" + Group(']') + ")";
            // Steps over the ']' that Group stopped on.
            ++pos_;
            return r;
        }
        const std::string_view cls =
            close == std::string_view::npos ? mask_.substr(pos_) : mask_.substr(pos_, close - pos_ + 1);
        pos_ = close == std::string_view::npos ? mask_.size() : close + 1;
        return std::string(cls);
    }

    std::string Escaped() {
        // The backslash plus the whole character after it, so "\d" stays "\d" and an escaped
        // multi-byte letter is not split.
        const size_t n = 1 + CharLength(mask_, pos_ + 1);
        std::string r(mask_.substr(pos_, n));
        pos_ += n;
        return r;
    }

    std::string Plain() {
        size_t next = pos_;
        const auto c = codepage::utf8::Next(mask_, next);
        // Blanks are dropped so that spaces around '|' do not become part of an alternative; a
        // byte that does not decode is kept.
        std::string r = c && IsBlank(*c) ? std::string() : std::string(mask_.substr(pos_, next - pos_));
        pos_ = next;
        return r;
    }

    std::string_view mask_;
    size_t pos_ = 0;
};

} // namespace

std::string SertMaskPattern(std::string_view mask) {
    MaskParser parser(mask);
    // The non-capturing group makes a top-level '|' cover the whole pattern: "^(?:a|b)$", not
    // "^a|b$".
    return "^(?:" + parser.Group('\0') + ")$";
}

} // namespace plu
