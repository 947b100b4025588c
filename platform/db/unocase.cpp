/*
 * Folds UTF-8 text to lower case for ASCII, Latin-1, Latin Extended-A and Cyrillic, compares texts
 * by folded code points, and matches LIKE patterns. NextCodePoint decodes one code point and turns
 * each byte it cannot decode into 0xDC00 plus that byte. AppendFolded writes such bytes back
 * unchanged, while CompareNoCase and LikePattern compare them as code points.
 */
#include "unocase.h"

#include "codepage/utf8.h"

namespace db {

namespace {

inline char32_t FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
}

} // namespace

char32_t FoldChar(char32_t ch) {
    if (ch < 0x80)
        return FoldAscii((unsigned char)ch);
    // Example: 0xC4 folds to 0xE4, while 0xD7 and 0xDF stay as they are.
    if (ch < 0x100) // Latin-1: À..Þ except ×
        return (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) ? ch + 0x20 : ch;
    if (ch < 0x180) { // Latin Extended-A
        // In these ranges the capitals are even (0x100 folds to 0x101); in the next ranges they
        // are odd (0x139 folds to 0x13A).
        if (ch <= 0x12F || (ch >= 0x132 && ch <= 0x137) || (ch >= 0x14A && ch <= 0x177))
            return (ch & 1) ? ch : ch + 1;
        if ((ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E))
            return (ch & 1) ? ch + 1 : ch;
        if (ch == 0x178)
            return 0xFF;
        if (ch == 0x17F)
            return U's';
        return ch;
    }
    if (ch < 0x400 || ch > 0x52F)
        return ch;
    // Example: 0x401 folds to 0x451, and 0x410 folds to 0x430.
    if (ch <= 0x40F) // Ѐ..Џ: Ё, Є, І, Ї, Ў and the others
        return ch + 0x50;
    if (ch <= 0x42F) // А..Я
        return ch + 0x20;
    if (ch < 0x460)
        return ch;
    // Example: 0x490 folds to 0x491.
    if (ch <= 0x481 || (ch >= 0x48A && ch <= 0x4BF) || ch >= 0x4D0) // pairs, capital even: Ґ/ґ ...
        return (ch & 1) ? ch : ch + 1;
    if (ch == 0x4C0)
        return 0x4CF;
    if (ch >= 0x4C1 && ch <= 0x4CE)
        return (ch & 1) ? ch + 1 : ch;
    return ch;
}

// pos must be below text.size(); it advances past the code point read, or by one byte when the
// bytes do not decode.
char32_t NextCodePoint(std::string_view text, size_t &pos) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    unsigned char c = s[pos];
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    }
    if (len == 0 || pos + len > n) {
        ++pos;
        return 0xDC00 + c;
    }
    for (int i = 1; i < len; ++i) {
        unsigned char cc = s[pos + i];
        if ((cc & 0xC0) != 0x80) {
            ++pos;
            return 0xDC00 + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, values past 0x10FFFF and surrogates are refused: 0xC0 0x80 decodes to 0,
    // below the minimum 0x80, and is returned as 0xDCC0 with one byte consumed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xDC00 + c;
    }
    pos += len;
    return cp;
}

std::string FoldText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    AppendFolded(out, utf8);
    return out;
}

void AppendFolded(std::string &out, std::string_view utf8) {
    // A folded letter never takes more bytes than the letter (the cases of a script sit in the same
    // UTF-8 length), so the text is folded into room made once; the check below keeps that true
    // should the table ever say otherwise.
    size_t at = out.size();
    out.resize(at + utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        unsigned char c = (unsigned char)utf8[pos];
        if (c < 0x80) {
            out[at++] = char(FoldAscii(c));
            ++pos;
            continue;
        }
        size_t start = pos;
        char32_t cp = NextCodePoint(utf8, pos);
        // Only an undecodable byte gives a value in 0xDC80..0xDCFF with one byte consumed, since
        // decoding a real surrogate is refused above.
        if (cp >= 0xDC80 && cp <= 0xDCFF && pos == start + 1 && c >= 0x80) {
            out[at++] = char(c); // invalid byte: kept as it is
            continue;
        }
        char bytes[4];
        const size_t n = codepage::utf8::Put(bytes, FoldChar(cp));
        // When the room is too short, the output grows by the folded bytes plus the rest of the
        // input.
        if (at + n > out.size())
            out.resize(at + n + (utf8.size() - pos));
        for (size_t i = 0; i < n; ++i)
            out[at++] = bytes[i];
    }
    // Trims the output to the bytes actually written.
    out.resize(at);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
        char32_t fa, fb;
        // When both bytes are ASCII, one byte is compared from each text; otherwise one code point
        // is decoded and folded from each.
        if (ca < 0x80 && cb < 0x80) {
            fa = FoldAscii(ca), fb = FoldAscii(cb);
            ++i, ++j;
        } else {
            fa = FoldChar(NextCodePoint(a, i));
            fb = FoldChar(NextCodePoint(b, j));
        }
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // A text that is a prefix of the other sorts first: "a" against "ab" gives -1, while "Ab"
    // against "aB" gives 0.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape) {
    size_t pos = 0;
    while (pos < pattern.size()) {
        char32_t ch = NextCodePoint(pattern, pos);
        if (escape && ch == *escape) {
            // An escape at the very end of the pattern stands for itself.
            char32_t lit = pos < pattern.size() ? NextCodePoint(pattern, pos) : ch;
            items_.push_back({Literal, FoldChar(lit)});
        } else if (ch == U'%') {
            // Consecutive % signs collapse into one run.
            if (items_.empty() || items_.back().kind != AnyRun)
                items_.push_back({AnyRun, 0});
        } else if (ch == U'_') {
            items_.push_back({Any, 0});
        } else {
            items_.push_back({Literal, FoldChar(ch)});
        }
    }
    // Literals followed by one final %, as in "ab%", are matched as a prefix; "%" alone has no
    // literals and so matches any text.
    prefixOnly_ = !items_.empty() && items_.back().kind == AnyRun;
    for (size_t i = 0; prefixOnly_ && i + 1 < items_.size(); ++i)
        prefixOnly_ = items_[i].kind == Literal;
}

bool LikePattern::Matches(std::string_view text) const {
    const size_t m = items_.size();
    if (prefixOnly_) {
        size_t pos = 0;
        for (size_t p = 0; p + 1 < m; ++p) {
            if (pos >= text.size())
                return false;
            if (FoldChar(NextCodePoint(text, pos)) != items_[p].ch)
                return false;
        }
        return true;
    }
    size_t p = 0, pos = 0;
    size_t starP = size_t(-1), starPos = 0;
    // Backtracks to the last %: on a mismatch the % takes one more code point and matching resumes
    // after it. For "a%b" against "axb", a matches, % is recorded at position 1, and x fails
    // against b. The % then takes x, and b matches at position 2.
    while (pos < text.size()) {
        size_t next = pos;
        char32_t ch = FoldChar(NextCodePoint(text, next));
        if (p < m && (items_[p].kind == Any || (items_[p].kind == Literal && items_[p].ch == ch))) {
            ++p;
            pos = next;
        } else if (p < m && items_[p].kind == AnyRun) {
            // The % first takes nothing, and pos stays, so the same character is tried against the
            // next item.
            starP = p++;
            starPos = pos;
        } else if (starP != size_t(-1)) {
            p = starP + 1;
            NextCodePoint(text, starPos);
            pos = starPos;
        } else {
            return false;
        }
    }
    // A trailing % matches the empty rest of the text.
    while (p < m && items_[p].kind == AnyRun)
        ++p;
    return p == m;
}

} // namespace db
