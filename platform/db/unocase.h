// Case-insensitive text rules shared by the SQL side (collation UNOCASE, UFOLD(), LIKE) and the
// data sets (sort, filter, locate), so that both agree.
//
// Folding maps capital letters to small ones for Basic Latin, Latin-1, Latin Extended-A and the
// whole Cyrillic block (Ё/ё, Є/є, І/і, Ї/ї, Ґ/ґ, Ў/ў included); every other code point stays as it
// is. Ё and Е stay different letters. Texts compare by their folded code points, so folded text
// compares the same way byte by byte (UTF-8 keeps code-point order). A byte that is not part of a
// valid UTF-8 sequence counts as the code point 0xDC00 + byte, so any input has a defined order.
//
// Pure functions without state: safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

char32_t FoldChar(char32_t ch);

// The folded text (valid UTF-8 in, same length class out).
std::string FoldText(std::string_view utf8);
// Appends the folded text to `out` (no temporary string).
void AppendFolded(std::string &out, std::string_view utf8);

// <0, 0, >0 by folded code points.
int CompareNoCase(std::string_view a, std::string_view b);

// Decodes the code point at text[pos] and advances pos (see the note on invalid bytes above).
char32_t NextCodePoint(std::string_view text, size_t &pos);

// A LIKE pattern prepared once and matched many times: '%' any run of characters, '_' exactly one
// character, the escape character (when given) makes the next character literal. Case-insensitive
// by FoldChar. Matching runs in O(pattern x text) at worst, never exponential.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern, std::optional<char32_t> escape = std::nullopt);
    bool Matches(std::string_view text) const;
    // True when the pattern is "literal%" (no other wildcards): Matches is then a prefix test.
    bool IsPrefix() const { return prefixOnly_; }

private:
    enum Kind : char { Literal, Any, AnyRun };
    struct Item {
        Kind kind;
        char32_t ch;
    };
    std::vector<Item> items_;
    bool prefixOnly_ = false;
};

inline bool LikeMatch(std::string_view pattern, std::string_view text,
                      std::optional<char32_t> escape = std::nullopt) {
    return LikePattern(pattern, escape).Matches(text);
}

} // namespace db
