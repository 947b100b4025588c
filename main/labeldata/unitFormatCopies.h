// Copies of standard rows: a bar-code format, a logo or a whole label format of the reference database
// copied over the row of the user database that has the target number. The target keeps its key and
// number and takes the standard row's title and content.
//
//   - A target number without a row is no copy: nothing changes and the outcome says so (the wizard's
//     label page copies onto number 0, which a user database may lack).
//   - The title is the standard row's; outside working mode 2000 "_" is appended while another row of
//     the user database has it. The target's own title does not count: a copy onto a row of the same
//     title keeps that title.
//   - Each copy runs in one transaction: a failure leaves the target as it was.
//
// Threads: as the connections (one thread at a time).
#pragma once

#include "core/unitProgress.h"
#include "core/unitSharedQueries.h"
#include "db/connection.h"
#include "db/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace labeldata {

enum class CopyOutcome {
    kCopied,
    kNoTarget, // no row has the target number: nothing was written
    kFailed,   // a database failure: see status; nothing was written
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::kFailed;
    db::Status status;
    std::string title; // the title the copy took
    bool Copied() const { return outcome == CopyOutcome::kCopied; }
};

// The key of the row of a kind's table (core::TitleKind: bar codes, logos, labels) with that NUM;
// `found` false when there is none.
db::Status FindRowByNum(db::Connection &conn, int kind, int num, bool &found, int64_t &id);

// The title a copy onto the row `targetId` takes (see above).
db::Status MakeCopyTitle(db::Connection &conn, int kind, int64_t targetId, std::string_view title,
                         int workMode, std::string &copyTitle);

// The positions 1 to 12 of the bar-code format :bar_id (`found` false without such a row).
db::Status ReadBarPositions(db::Connection &conn, int64_t barId, bool &found, core::BarPositions &positions);

// A standard bar-code format: title and positions 1 to 12; position 13 becomes K, 1.
CopyResult CopyStandardBarcode(db::Connection &user, int targetNum, std::string_view title,
                               const core::BarPositions &positions, int workMode);
// A standard logo: title and picture (none: no picture).
CopyResult CopyStandardLogo(db::Connection &user, int targetNum, std::string_view title,
                            const std::optional<std::string> &picture, int workMode);

// A standard label format of the reference database.
struct StandardLabel {
    int64_t labelId = 0;
    std::string title;
    int64_t sizeId = 0;
};
// Title, size and every element of the standard format, element by element in field order: place,
// size, parameter and status as whole numbers (NULL gives 0), the ScaleText as stored and the
// DisplayText cut to 250 characters. Elements the standard format lacks keep their values, and
// PARAM_TEXT stays as it is (the label editor works it out again when it opens the format).
// `progress` (may be null) shows one step a copied element on its file bar, with the caption.
CopyResult CopyStandardLabel(db::Connection &user, db::Connection &reference, int targetNum,
                             const StandardLabel &standard, int workMode, core::Progress *progress,
                             const std::string &caption);

} // namespace labeldata
