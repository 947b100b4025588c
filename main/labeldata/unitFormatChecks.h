// The checks before a bar-code format, a logo or a label format is saved. Each gives what is wrong in
// the order the windows report it:
//   1. the problems collected together under one heading (no title, no number, incomplete positions,
//      no size);
//   2. otherwise one refusal on its own: a logo picture that is no logo, a title another row has, and
//      in working mode 1000 (where numbers are edited) a number another row has.
// The windows turn the problems into their texts. A row passes only when nothing is wrong.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "db/connection.h"
#include "db/status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace labeldata {

enum class RowProblem {
    kNoTitle,
    kNoNumber,
    kIncompletePositions, // a position's letter or digit is empty
    kNoSize,              // a label format without a size of the size list
    kWrongColour,         // a logo picture that is a bitmap, but not one bit a dot
    kBadPicture,          // a logo picture that is no bitmap, a damaged one or a kind the writer does not
                          // read (AcceptLogoPicture tells the reason)
    kWrongSize,           // a one-bit logo picture that is not 128 x 64
    kTitleTaken,
    kNumberTaken,
};

struct RowCheck {
    std::vector<RowProblem> items;     // step 1, in order
    std::optional<RowProblem> refusal; // step 2
    db::Status status;                 // a failed title or number look-up
    bool Passed() const { return items.empty() && !refusal && status.ok(); }
};

// A bar-code format: a number above 0, a title, all 26 position columns filled.
struct BarcodeRow {
    int64_t barId = 0; // 0 for a new row
    int64_t num = 0;
    std::string title;
    std::array<std::string, 26> positions; // "1a", "1b" ... "13b"
};
RowCheck CheckBarcodeRow(db::Connection &conn, int workMode, const BarcodeRow &row);

// A logo: a number other than 0 (the certification-mark rows are negative), a title; a logo's picture
// (number above 0), when it has one, must be a logo (unitLogoPicture.h).
struct LogoRow {
    int64_t logoId = 0;
    int64_t num = 0;
    std::string title;
    std::optional<std::string> picture;
};
RowCheck CheckLogoRow(db::Connection &conn, int workMode, const LogoRow &row);

// A label format: a number above 0, a title and a size of SPR_SIZE.
struct LabelRow {
    int64_t labelId = 0;
    int64_t num = 0;
    std::string title;
    std::optional<int64_t> sizeId;
};
RowCheck CheckLabelRow(db::Connection &conn, int workMode, const LabelRow &row);

} // namespace labeldata
