// Sound totals records (summary.dat, the scale's side) for the tests that serve a scale's totals.
#pragma once

#include "scalefiles/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The records of the products 1 to `records`, each with a day weight of 10 and nothing else. 256 of
// them are 7,168 bytes: served over and over, 7 blocks hold a whole number of them.
inline std::vector<uint8_t> SoundTotals(int records) {
    std::string bytes;
    for (int plu = 1; plu <= records; ++plu) {
        scalefiles::SummaryRecord r;
        r.pluNum = plu;
        r.dayWeight = 10;
        bytes += *scalefiles::Encode(r);
    }
    return {bytes.begin(), bytes.end()};
}

} // namespace testsupport
