/*
 * Picks the format numbers a product is sent with. Mode 2000 gives the struct's 1 and 1, otherwise
 * a product's 0 falls back to the default label's number, and a 0 that remains becomes 1.
 */
#include "unitScaleFormats.h"

namespace core {

namespace {

int64_t SentAs(int64_t number) {
    return number == 0 ? 1 : number;
}

} // namespace

ScaleFormats ChooseScaleFormats(int workMode, int64_t labelFmt, int64_t barFmt, const DefaultLabel &def) {
    if (workMode == 2000)
        return {};
    return {SentAs(labelFmt != 0 ? labelFmt : def.labelNum), SentAs(barFmt != 0 ? barFmt : def.barNum)};
}

int64_t StoredFormatNumber(int workMode, int64_t scaleNumber) {
    return workMode == 2000 ? 0 : scaleNumber;
}

} // namespace core
