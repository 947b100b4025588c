// Which label format and bar-code format a product goes to the scale with, chosen once for every
// reader: the writer of products.dat puts these numbers into the product's record, and the label
// preview draws the stored formats the scale prints under them.
//
// Pure functions: any thread.
#pragma once

#include "unitDataServices.h"

#include <cstdint>

namespace core {

// Format numbers as the scale receives them (never 0).
struct ScaleFormats {
    int64_t label = 1;
    int64_t barcode = 1;
};

// The formats of a product whose LABEL_FMT and BAR_FMT read `labelFmt` and `barFmt` (NULL reads 0).
// Working mode 2000: always 1 and 1 (the single fixed formats). Otherwise the product's own numbers,
// where a 0 takes the default label's (`def`, from GetDefaultLabel in the same working mode); a
// number that is still 0 goes to the scale as 1.
ScaleFormats ChooseScaleFormats(int workMode, int64_t labelFmt, int64_t barFmt, const DefaultLabel &def);

// The NUM of the stored format (TBL_LABEL or TBL_BAR) that the scale prints under a number it was
// sent: in working mode 2000 the fixed format 0 (sent as 1); otherwise the number itself.
int64_t StoredFormatNumber(int workMode, int64_t scaleNumber);

} // namespace core
