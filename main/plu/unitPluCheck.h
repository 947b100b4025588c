// The one check of a product's fields that every way into TBL_PLU shares (the product card, the
// dBase import, the old-database import): a row passes only when the scale-file writer can write
// it and the card would accept it, so nothing goes into the catalogue that cannot go out to a scale.
//
// The ranges are the writer's field widths (scalefiles) narrowed where the card is stricter (price,
// shelf-life hours and minutes, the certificate code's form).
//
// Threads: pure functions; any thread.
#pragma once

#include "core/dmMainDataQueries.h"
#include "unitPluCard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plu {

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
std::vector<RowProblem> CheckProductRow(const maindata::PluValues &row);

// The same problems, each column set to a value that fits: a number to the nearer end of its range, a
// sell-by date to none, a certificate code to empty, a malformed text to the empty ScaleText, texts too
// long together cut to what the record holds (the last text first, by whole lines, then within a
// line). The texts that go with a fitted column follow it: UPTIME is rebuilt from the fitted shelf
// life in the card's wording (`units`), and a fitted ScaleText's DisplayText is made again from what
// is left of it.
std::vector<RowProblem> FitProductRow(maindata::PluValues &row, const ShelfUnits &units);

} // namespace plu
