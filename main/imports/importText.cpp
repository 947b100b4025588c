/*
 * Turns the field values of old databases into what the scale files hold: UTF-8 text becomes bytes
 * of the scales' code page, then length-prefixed line records or a one-line display text, and
 * prices, whole numbers and dates are read from text or from day numbers. The helpers in the
 * unnamed namespace serve the public functions. PackImportText converts before it splits, so line
 * lengths are counted in code-page bytes. The double form of PriceHundredths formats its value and
 * passes it to the text form, so both round the same way. The only shared state is the conversion
 * table, built on the first call.
 */
#include "importText.h"

#include "codepage/codepage.h"
#include "codepage/plaintext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace imports {

namespace {

// Empty input is false, so callers reject an empty number part instead of reading it as zero.
bool Digits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A failed parse leaves 0; callers pass only runs already checked with Digits.
int Num(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Civil date of a day number counted from 1970-01-01.
void CivilFromDays(int64_t z, int &y, int &m, int &d) {
    // Shifts the count to start on 1 March of year 0, so a leap day is the last day of its year.
    // Example: day 0 gives era 4, doe 135080, yoe 369, doy 306, mp 10, which is 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// UTF-8 to the scales' code page through a table built once from the code page's own one ('?' for a
// character outside it): the product import packs every text of every record.
std::string ToCodePage(std::string_view utf8) {
    // Indexed by code point below 0x10000; when two bytes map to one code point, the later byte
    // wins. Unmapped slots stay '?'.
    static const std::vector<uint8_t> kTable = [] {
        std::vector<uint8_t> t(0x10000, uint8_t('?'));
        for (int b = 0; b < 256; ++b) {
            const char32_t c = codepage::ToUnicode(uint8_t(b));
            if (c < 0x10000)
                t[c] = uint8_t(b);
        }
        return t;
    }();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // A stray continuation byte (0x80–0xBF) gets n = 1 and so counts as invalid.
        const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = n == 4 ? b & 0x07 : n == 3 ? b & 0x0F : b & 0x1F;
        // A sequence cut short by the end of the input is invalid.
        bool valid = n > 1 && i + n <= utf8.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const uint8_t cont = uint8_t(utf8[i + k]);
            valid = (cont & 0xC0) == 0x80;
            c = c << 6 | (cont & 0x3F);
        }
        out += valid && c < 0x10000 ? char(kTable[c]) : '?';
        // After an invalid byte only one byte is skipped, so each bad byte gives one '?' and the
        // next byte is read fresh.
        i += valid ? n : 1;
    }
    return out;
}

} // namespace

// The do-while keeps empty lines as one empty line. A longer line is cut into pieces of
// kMaxLineBytes with the same font: 600 bytes with a limit of 255 give 255, 255 and 90.
std::vector<scalefiles::ScaleLine> SplitLongLines(const std::vector<scalefiles::ScaleLine> &lines) {
    std::vector<scalefiles::ScaleLine> out;
    out.reserve(lines.size());
    for (const scalefiles::ScaleLine &line : lines) {
        std::string_view rest = line.text;
        do {
            const size_t n = std::min(rest.size(), scalefiles::kMaxLineBytes);
            out.push_back({line.font, std::string(rest.substr(0, n))});
            rest.remove_prefix(n);
        } while (!rest.empty());
    }
    return out;
}

// Each line becomes a zero byte, a length byte, the bytes, then a marker. Empty input gives an
// empty result. A trailing CRLF adds no empty line, because rest is then empty. A lone CR or LF
// stays in the line.
std::string PackImportText(std::string_view utf8) {
    const std::string bytes = ToCodePage(utf8);
    std::string out;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const size_t brk = rest.find("\r\n");
        std::string_view line = rest.substr(0, brk);
        rest = brk == std::string_view::npos ? std::string_view() : rest.substr(brk + 2);
        while (true) {
            const size_t n = std::min(line.size(), scalefiles::kMaxLineBytes);
            const bool tail = line.size() > n;
            out += '\0';
            out += char(uint8_t(n));
            out.append(line.substr(0, n));
            line.remove_prefix(n);
            // kTextEnd only on the last piece of the last line; every other piece is followed by
            // kLineFollows.
            out += char(tail || !rest.empty() ? scalefiles::kLineFollows : scalefiles::kTextEnd);
            if (!tail)
                break;
        }
    }
    return out;
}

// Each CRLF becomes one space and a lone CR or LF is kept. Only then is the text cut to
// kDisplayTextChars.
std::string ImportDisplayText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return CutChars(out, scalefiles::kDisplayTextChars);
}

// Blank text gives 0, not an error. A lone sign, or a separator with no digits, gives nullopt.
// Either '.' or ',' may separate the fraction, and "5." and ".5" both parse.
std::optional<int64_t> PriceHundredths(std::string_view text) {
    text = codepage::TrimBlanks(text);
    if (text.empty())
        return 0;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const size_t sep = text.find_first_of(".,");
    std::string_view whole = text.substr(0, sep);
    std::string_view fraction = sep == std::string_view::npos ? std::string_view() : text.substr(sep + 1);
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !Digits(whole)) ||
        (!fraction.empty() && !Digits(fraction)))
        return std::nullopt;
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    // Leading zeros are stripped first. At most 16 whole digits plus the two hundredths stay far
    // inside int64.
    if (whole.size() > 16)
        return std::nullopt;
    int64_t value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    for (size_t i = 0; i < 2; ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 2) {
        // The digits behind the hundredths decide the rounding: more than half up, exactly half to
        // the even neighbour.
        const std::string_view rest = fraction.substr(2);
        const int first = rest.front() - '0';
        bool beyond = false;
        for (char c : rest.substr(1))
            beyond = beyond || c != '0';
        // "1.005" gives 100; the half goes to the even 100, so it stays. "1.015" gives 101, which
        // is odd, so it becomes 102. "1.0051" rounds up because a later digit is not zero.
        if (first > 5 || (first == 5 && (beyond || value % 2 == 1)))
            ++value;
    }
    return negative ? -value : value;
}

// Fixed format without a precision prints the shortest digits that read back to the same double,
// so 0.125 becomes "0.125" and then 12.
std::optional<int64_t> PriceHundredths(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return std::nullopt;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return PriceHundredths(std::string_view(buf, size_t(r.ptr - buf)));
}

// Blank gives 0. A fraction is allowed only if it is all zeros: "12,00" gives 12, and "12,5" gives
// nullopt. A minus sign is left to from_chars.
std::optional<int32_t> WholeNumber(std::string_view text) {
    text = codepage::TrimBlanks(text);
    if (text.empty())
        return 0;
    const size_t sep = text.find_first_of(".,");
    if (sep != std::string_view::npos) {
        for (char c : text.substr(sep + 1))
            if (c != '0')
                return std::nullopt;
        text = text.substr(0, sep);
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(v);
}

// ok is false only for text that cannot be read. A nullopt with ok true means blank text. The
// accepted forms are YYYYMMDD, DD.MM.YYYY with an optional HH:MM or HH:MM:SS after it, and
// anything db::ReadDateTime reads.
std::optional<db::DateTime> ImportDate(std::string_view text, bool &ok) {
    ok = true;
    text = codepage::TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    db::DateTime dt;
    if (text.size() == 8 && Digits(text)) {
        dt.year = Num(text.substr(0, 4));
        dt.month = Num(text.substr(4, 2));
        dt.day = Num(text.substr(6, 2));
    } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.' && Digits(text.substr(0, 2)) &&
               Digits(text.substr(3, 2)) && Digits(text.substr(6, 4))) {
        dt.day = Num(text.substr(0, 2));
        dt.month = Num(text.substr(3, 2));
        dt.year = Num(text.substr(6, 4));
        // Everything after the year is the time, so "31.01.20245" leaves the time "5" and fails.
        std::string_view time = codepage::TrimBlanks(text.substr(10));
        if (!time.empty()) {
            if (time.size() != 5 && time.size() != 8) {
                ok = false;
                return std::nullopt;
            }
            if (time[2] != ':' || !Digits(time.substr(0, 2)) || !Digits(time.substr(3, 2)) ||
                (time.size() == 8 && (time[5] != ':' || !Digits(time.substr(6, 2))))) {
                ok = false;
                return std::nullopt;
            }
            dt.hour = Num(time.substr(0, 2));
            dt.minute = Num(time.substr(3, 2));
            dt.second = time.size() == 8 ? Num(time.substr(6, 2)) : 0;
        }
    } else {
        db::Status error;
        const std::optional<db::DateTime> iso = db::ReadDateTime(db::Value(std::string(text)), &error);
        ok = iso.has_value();
        return iso;
    }
    // Fields that do not form a real date or time, such as 31.02, make the whole value unreadable.
    if (!dt.IsValid()) {
        ok = false;
        return std::nullopt;
    }
    return dt;
}

std::optional<db::DateTime> AccessDate(double days) {
    // A value of 0 is taken as an empty date.
    if (!std::isfinite(days) || days == 0.0 || days < -657434.0 || days > 2958465.0)
        return std::nullopt;
    // Whole days count from 30 December 1899; the fraction is the time of day, also for negative days.
    double whole = std::trunc(days);
    // The fraction is taken without its sign, so -1.25 is day -1 at 06:00.
    const double fraction = std::fabs(days - whole);
    int64_t seconds = std::llround(fraction * 86400.0);
    // A fraction that rounds to a full day moves to the next day away from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days < 0 ? -1 : 1;
    }
    db::DateTime dt;
    // Subtracting 25569 turns the 1899 count into the 1970 count that CivilFromDays uses. Example:
    // 25569.5 gives 1970-01-01 12:00:00.
    CivilFromDays(int64_t(whole) - 25569, dt.year, dt.month, dt.day);
    dt.hour = int(seconds / 3600);
    dt.minute = int(seconds / 60 % 60);
    dt.second = int(seconds % 60);
    return dt;
}

} // namespace imports
