// Numbers as the windows show them and read them back: fixed point with a given number of decimals,
// the decimal separator of the system's locale (the desktop's LC_NUMERIC, whatever language the
// program speaks) and never a group separator, so that what a field shows reads back to the very same
// number. The writing and reading are fixedpoint/fixedpoint.h's, given the desktop's separator. File
// formats do not use this: they are read independently of any locale.
#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace lang {

// The decimal separator of the system's locale.
QChar DecimalSeparator();

// units / 10^decimals: an optional "-", the whole digits, and for decimals > 0 the separator and exactly
// `decimals` digits. 123450, 2 -> "1234,50" on a Russian desktop, "1234.50" on an English one; 5, 0 ->
// "5".
QString FixedText(int64_t units, int decimals);
// A real number rounded to `decimals` places, written as above (nothing for a number beyond the range
// of whole units).
QString FixedText(double value, int decimals);

// Reads what FixedText writes, as a number of units: blanks around it, an optional "-", one or more
// digits, and (for decimals > 0) one decimal separator (a comma, a point or the system's) followed by
// at most `decimals` digits (fewer are filled with zeros: "12,3" with 2 decimals is 1230). Nothing for any
// other text: empty, a group separator, more decimals than allowed, a number beyond 18 digits.
std::optional<int64_t> ParseFixed(const QString &text, int decimals);

// What a line edit accepts while the operator types such a number of at most `wholeDigits` whole
// digits (no sign), as a regular expression: a text that may still become one.
QString FixedPattern(int decimals, int wholeDigits);

} // namespace lang
