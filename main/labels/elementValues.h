// The value routines of the label: the text each field number shows for a product, the digits of its
// bar code with the EAN check digit, and an element's millimetre geometry in printer dots.
//
// No window, no database and no clock of their own: the product row, the current time and the
// decimal separator are passed in, so the same product always gives the same texts. Texts are UTF-8;
// ScaleTexts are the scale's bytes (code page 1251). Pure functions: any thread.
#pragma once

#include "labelModel.h"

#include "db/datetime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace labels {

// What the values depend on besides the product.
struct ValueContext {
    db::DateTime now{2000, 1, 1, 0, 0, 0}; // the current date and time
    std::string decimalSeparator = ".";    // the system's
    int priceDecimal = 2;                  // the setting PRICEdecimal: decimals of a price
};

// Shown for a date or time that lies outside the calendar (years 1 to 9999): a shelf life so long
// that the sell-by moment cannot be written, or a stored sell-by date that is no date.
inline constexpr std::string_view kDatePlaceholder = "--/--/--";
inline constexpr std::string_view kTimePlaceholder = "--:--:--";

// ElementValueText: the plain value of a field for the product: the PLU number (4), the sample weight
// 1.54 kg with three decimals (5), the price per kilogram PLU_PRICE / 10^PRICEdecimal (6), the cost of
// the sample weight (7), the tare (8), the product code (9), the current date DD/MM/YY (10) and time
// HH:MM:SS (11), the sell-by date (12) and time (13): DAT_SALE when the product has one, else now plus
// the shelf life, the main group (14), the certification code as stored (17); each totals twin
// (n + 32) alike, and field 40 the sample pack count "23". Any other number gives an empty text.
std::string ElementValueText(int64_t fieldNumber, const PluRecord &plu, const ValueContext &context);

// ElementScaleText: the product's own ScaleText for the name, contents and advertisement (1..3 and
// 33..35; an empty column gives 00 00 0D); for any other number the one-line ScaleText of
// ElementValueText in font 0 (the element's font).
std::string ElementScaleText(int64_t fieldNumber, const PluRecord &plu, const ValueContext &context);

// ElementAlignment: left for the name, contents and advertisement (1..3, 33..35), right for the rest.
TextAlignment ElementAlignment(int64_t fieldNumber);

// MakeScaleTextLine: a one-line ScaleText: the font byte (the low byte of `font`), the length byte,
// the text in the code page and 0x0D. A character outside the code page becomes "?"; a text longer than
// a line can say (255 bytes) is cut there.
std::string MakeScaleTextLine(std::string_view text, int64_t font);

// PadTwoDigits: "0" in front of a one-character text; any other text unchanged.
std::string PadTwoDigits(std::string_view text);

// DigitFromRight: the n-th character of the value counted from the right (1 = the last); "0" when
// the value is shorter than that or n is not at least 1.
std::string DigitFromRight(std::string_view value, int64_t n);

// CalcEanCheckDigit: the EAN check digit of a digit string (over twelve digits, the EAN-13 check
// digit); the single character with code 0 when any character is not a decimal digit.
std::string CalcEanCheckDigit(std::string_view digits);

// The three digit groups of the product's bar code (the first digit, the left six, the right six),
// built position by position from its bar-code format (none: no row, every position empty). A
// position whose class letter is not one of barclass (an empty one included) keeps the value of the
// position before it; a digit index that is not a digit counts as 0, which gives the digit "0".
std::array<std::string, 3> BarcodeDigitGroups(const PluRecord &plu, const BarcodeFormat *format,
                                              const ValueContext &context);
// BuildBarcodeDigits: the same groups as one-line ScaleTexts in font 4.
std::array<std::string, 3> BuildBarcodeDigits(const PluRecord &plu, const BarcodeFormat *format,
                                              const ValueContext &context);

// A moment plus a shelf life, with calendar arithmetic (minutes, then hours, then whole days); none
// when the result lies outside the years 1 to 9999 (or the shelf life overflows).
std::optional<db::DateTime> AddShelfLife(const db::DateTime &start, int64_t days, int64_t hours,
                                         int64_t minutes);

// A rectangle in printer dots on the label picture: columns x .. x + w - 1, rows y .. y + h - 1.
struct DotRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// ElementGeometry: an element's place on the picture: x = X x 8 + 16, width l x 8, height h x 8 and
// y = 720 - Y x 8 - height. The bar code (15, 47) is always 208 dots (26 mm) wide, the logo (16, 48)
// 128 x 64 dots and the certification mark (17, 49) 72 x 80 dots. Millimetres far outside any label
// are held at +-100,000 so that no sum overflows.
DotRect ElementGeometry(int64_t fieldNumber, int64_t x, int64_t y, int64_t l, int64_t h);

} // namespace labels
