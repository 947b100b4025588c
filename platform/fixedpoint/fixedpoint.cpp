/*
 * Converts between whole numbers of smallest units and their decimal text, with every decimals
 * argument first clamped to 0..kMaxDecimals. Format writes the digits of the magnitude and inserts
 * the separator. Parse strips blanks and gathers whole and fraction digits into one unsigned
 * value, padding missing decimals with zeros. UnitsOf scales a double and rounds it.
 */
#include "fixedpoint.h"

#include <algorithm>
#include <cmath>

namespace fixedpoint {

namespace {

int Clamped(int decimals) {
    return std::clamp(decimals, 0, kMaxDecimals);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int64_t PowerOfTen(int n) {
    int64_t p = 1;
    for (int i = 0; i < Clamped(n); ++i)
        p *= 10;
    return p;
}

std::string Format(int64_t units, int decimals, std::string_view separator) {
    decimals = Clamped(decimals);
    const bool negative = units < 0;
    // The magnitude as unsigned, so the smallest number is written too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        if (digits.size() <= size_t(decimals))
            digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), separator);
    }
    return negative ? "-" + digits : digits;
}

std::optional<int64_t> UnitsOf(double value, int decimals) {
    const double scaled = std::round(value * double(PowerOfTen(decimals)));
    // 9.2e18 lies below the largest 64-bit value (about 9.22e18), so the cast below stays in
    // range; NaN and infinities fail isfinite.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    return int64_t(scaled);
}

std::optional<int64_t> Parse(std::string_view text, int decimals, std::string_view separator) {
    decimals = Clamped(decimals);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    uint64_t value = 0;
    int digits = 0;
    auto take = [&](char c) {
        // The count covers whole and fraction digits together, so at most 18 digits enter value,
        // which then stays below 10^18 and fits int64_t.
        if (++digits > kMaxDecimals)
            return false;
        value = value * 10 + uint64_t(c - '0');
        return true;
    };
    int whole = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++whole)
        if (!take(text[i]))
            return std::nullopt;
    if (whole == 0)
        return std::nullopt;
    // The separator: a comma, a point or the caller's.
    size_t separatorSize = 0;
    if (i < text.size() && (text[i] == ',' || text[i] == '.'))
        separatorSize = 1;
    else if (!separator.empty() && text.substr(i).starts_with(separator))
        separatorSize = separator.size();
    int fraction = 0;
    if (decimals > 0 && separatorSize > 0) {
        for (i += separatorSize; i < text.size() && IsDigit(text[i]); ++i, ++fraction)
            if (fraction >= decimals || !take(text[i]))
                return std::nullopt;
    }
    // With 0 decimals the separator is never consumed, so "12.5" ends here as none.
    if (i != text.size())
        return std::nullopt;
    // Missing decimals are filled: "12,3" with 2 decimals takes 1, 2, 3 and then one '0', giving
    // 1230.
    for (; fraction < decimals; ++fraction)
        if (!take('0'))
            return std::nullopt;
    const int64_t units = int64_t(value);
    return negative ? -units : units;
}

} // namespace fixedpoint
