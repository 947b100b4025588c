// Fixed-point numbers as text: a whole number of the smallest units (a price in the smallest money
// unit, a weight in grams) shown as units / 10^decimals with the decimal separator the caller gives,
// and never a group separator, so that what is written reads back to the very same number. No locale
// of its own: the windows pass the desktop's separator (lang/numbertext.h), the label values and the
// product checks the one they were given.
//
// Threads: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fixedpoint {

// The most decimals a 64-bit number carries: 10^18 is its largest power of ten. More are taken as 18,
// fewer than 0 as 0.
inline constexpr int kMaxDecimals = 18;

// 10 to the power n: 1 for n at most 0, 10^18 for n from 18 on.
int64_t PowerOfTen(int n);

// units / 10^decimals: an optional "-", the whole digits, and for decimals > 0 the separator and exactly
// `decimals` digits. 123450, 2, "," -> "1234,50"; 5, 3, "." -> "0.005"; 7, 0 -> "7". Every 64-bit
// number is written, the smallest included.
std::string Format(int64_t units, int decimals, std::string_view separator);

// A real number rounded to `decimals` places (halves away from zero), in units; none for a number that
// is not finite or lies beyond the range of 64-bit units.
std::optional<int64_t> UnitsOf(double value, int decimals);

// Reads what Format writes, as a number of units: ASCII blanks around it, an optional "-", one or more
// digits, and for decimals > 0 one decimal separator followed by at most `decimals` digits (fewer are
// filled with zeros: "12,3" with 2 decimals is 1230). A comma and a point are taken as the separator
// whatever `separator` is (the format has no group separator, so neither can mean anything else), and
// `separator` too. None for any other text: empty, a group separator, more decimals than allowed, more
// than 18 digits in all.
std::optional<int64_t> Parse(std::string_view text, int decimals, std::string_view separator);

} // namespace fixedpoint
