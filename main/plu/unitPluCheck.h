// The one check of a product's fields that every way into TBL_PLU shares (the product card, the
// dBase import, the old-database import): a row passes only when the scale-file writer can write
// it and the card would accept it, so nothing goes into the catalogue that cannot go out to a scale.
//
// The ranges are the writer's field widths (scalefiles) narrowed where the card is stricter (price,
// shelf-life hours and minutes, the certificate code's form). The limits live here, and the card's
// own check (unitPluCard.h) and its window take them from here.
//
// Threads: pure functions; any thread.
#pragma once

#include "core/unitSharedQueries.h"
#include "core/unitTextLookup.h"
#include "db/datetime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plu {

// The largest values the scale files hold, so the largest the card accepts.
inline constexpr int64_t kMaxMainGroup = 65535;
inline constexpr int64_t kMaxPriceUnits = 15999999; // PLU_PRICE, in the smallest money unit
inline constexpr int64_t kMaxShelfDays = 65535;
inline constexpr int64_t kMaxShelfHours = 23;
inline constexpr int64_t kMaxShelfMinutes = 59;
inline constexpr int kMaxPluDigits = 8;
inline constexpr int kFirstSaleYear = 2000, kLastSaleYear = 2099; // the files keep two year digits

// A sell-by date the scale files can hold (none always can).
bool SaleDateFits(const std::optional<db::DateTime> &date);
// Exactly four characters: two letters of the scales' code page, then two decimal digits.
bool IsSertCode(std::string_view utf8);
// Each part of the shelf life within what the scale files hold.
bool ShelfLifeFits(int64_t days, int64_t hours, int64_t minutes);

// Texts of the shelf-life units for the UPTIME column (the data module's texts).
struct ShelfUnits {
    std::string day = " дн.", hour = " ч.", minute = " мин.";
};
// The units of the data module's table (IDS_44, IDS_45, IDS_46) in the look-up's language.
ShelfUnits ShelfUnitsOf(const core::TextLookup &texts);
// The card's UPTIME text of a shelf life: "3 дн. 4 ч.", each part that is not 0.
std::string ShelfLifeText(int64_t days, int64_t hours, int64_t minutes, const ShelfUnits &units);

// A column of a product row that does not fit. For a number column, low and high give the range that
// fits; DAT_SALE (the years 2000 to 2099), SERT_CODE (empty, or two letters and two digits) and the
// three ScaleText columns have none.
struct RowProblem {
    std::string column; // as in TBL_PLU: "PACK_WEIG", "UPTIMEDAY", "DAT_SALE", ...
    int64_t low = 0, high = 0;
    bool operator==(const RowProblem &) const = default;
};

// Every column of the row that does not fit, in the order of TBL_PLU's columns. PLU_NUM 0 fits (the
// standard product of working mode 1000; the card and the imports give other products a number).
std::vector<RowProblem> CheckProductRow(const core::PluValues &row);

// The same problems, each column set to a value that fits: a number to the nearer end of its range, a
// sell-by date to none, a certificate code to empty, a malformed text to the empty ScaleText, texts too
// long together cut to what the record holds (the last text first, by whole lines, then within a
// line). The texts that go with a fitted column follow it: UPTIME is rebuilt from the fitted shelf
// life in the card's wording (`units`), and a fitted ScaleText's DisplayText is made again from what
// is left of it.
std::vector<RowProblem> FitProductRow(core::PluValues &row, const ShelfUnits &units);

} // namespace plu
