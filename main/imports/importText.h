// Text and value rules the two imports share: long lines split into ScaleText lines of at most 255
// characters, DisplayTexts, prices taken from their decimal text, dates of the product file and the
// old databases' date values, and how long a list of what an import did may grow.
//
// Threads: pure functions; any thread.
#pragma once

#include "codepage/plaintext.h"
#include "db/datetime.h"
#include "scalefiles/scaletext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

// The first `count` characters of UTF-8 text.
using codepage::CutChars;

// The ScaleText of an imported text (UTF-8, lines separated by CR LF), every line in font 0: a line
// of more than 255 characters keeps its first 255 and the rest becomes a line of its own; a text
// ending in CR LF gives no empty last line; an empty text gives no bytes. Characters outside the
// scales' code page become '?'.
std::string PackImportText(std::string_view utf8);

// Lines of code-page bytes, each longer one split into lines of at most 255 bytes in its own font
// (the rule PackImportText applies).
std::vector<scalefiles::ScaleLine> SplitLongLines(const std::vector<scalefiles::ScaleLine> &lines);

// The DisplayText of an imported text: each CR LF replaced by one blank, then cut to 250 characters.
std::string ImportDisplayText(std::string_view utf8);

// A price text ("12,5", "12.50", " 0.125", "-3") in hundredths, taken from its decimal digits (no
// binary floating point) and rounded to the nearest hundredth, halves to the even neighbour. A blank
// text is 0. None when the text is no number or does not fit 64 bits.
std::optional<int64_t> PriceHundredths(std::string_view text);
// The same for a price the old databases hold as a floating-point number: its shortest decimal text,
// then as above.
std::optional<int64_t> PriceHundredths(double value);

// A whole number of a numeric text: blanks around ignored, a fraction of zeros allowed ("12.00"),
// blank = 0; none when it is no whole number or does not fit 32 bits.
std::optional<int32_t> WholeNumber(std::string_view text);

// A date of the product file: "YYYYMMDD" (a date field), "DD.MM.YYYY" with an optional time
// "HH:MM[:SS]", or ISO. An empty text is none; `ok` false for a text that is no valid date.
std::optional<db::DateTime> ImportDate(std::string_view text, bool &ok);

// A list an import shows (the rows of the product import's result, the products the old-database
// import names in a box) holds the first kListedEntries entries of each kind; the others are only
// counted, and the list closes with their number. So a file of millions of records gives a list of the
// same size as a file of thousands.
inline constexpr size_t kListedEntries = 1000;
class ListBound {
public:
    // True when the next entry is listed; false when it is only counted.
    bool Take() {
        if (listed_ < kListedEntries) {
            ++listed_;
            return true;
        }
        ++unlisted_;
        return false;
    }
    size_t Unlisted() const { return unlisted_; }

private:
    size_t listed_ = 0, unlisted_ = 0;
};

// An Access date value (days since 30 December 1899, the fraction the time of day) as a date; 0
// is no date (what the old programs left in an empty date), and so is a value outside the years 100
// to 9999.
std::optional<db::DateTime> AccessDate(double days);

} // namespace imports
