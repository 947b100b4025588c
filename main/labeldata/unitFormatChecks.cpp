/*
 * Runs the save checks of bar-code formats, logos and label formats in two steps. Field problems
 * are collected first; only when none is found does CheckTaken run its database look-ups, which
 * give at most one refusal. A failed look-up is returned in status, and the check stops there.
 * Logos add a picture test between the two steps, and label formats look up their size before step
 * 1 ends.
 */
#include "unitFormatChecks.h"

#include "unitLogoPicture.h"

#include "core/unitDataServices.h"
#include "db/statement.h"

#include <algorithm>

namespace labeldata {

namespace {

// Step 2's title and number look-ups.
void CheckTaken(db::Connection &conn, int kind, int workMode, int64_t ownId, const std::string &title,
                int64_t num, RowCheck &check) {
    // The title is checked first and a taken title ends the check, so the number look-up runs only
    // in working mode 1000 and only after the title was found free; an empty title with the number
    // asks whether the number is taken.
    bool taken = false;
    check.status = core::IsTitleTaken(conn, kind, ownId, title, 0, taken);
    if (!check.status.ok())
        return;
    if (taken) {
        check.refusal = RowProblem::kTitleTaken;
        return;
    }
    if (workMode != 1000)
        return;
    check.status = core::IsTitleTaken(conn, kind, ownId, "", int(num), taken);
    if (check.status.ok() && taken)
        check.refusal = RowProblem::kNumberTaken;
}

} // namespace

RowCheck CheckBarcodeRow(db::Connection &conn, int workMode, const BarcodeRow &row) {
    RowCheck check;
    if (row.title.empty())
        check.items.push_back(RowProblem::kNoTitle);
    if (row.num <= 0)
        check.items.push_back(RowProblem::kNoNumber);
    if (std::any_of(row.positions.begin(), row.positions.end(),
                    [](const std::string &p) { return p.empty(); }))
        check.items.push_back(RowProblem::kIncompletePositions);
    if (check.items.empty())
        CheckTaken(conn, core::tkBar, workMode, row.barId, row.title, row.num, check);
    return check;
}

RowCheck CheckLogoRow(db::Connection &conn, int workMode, const LogoRow &row) {
    RowCheck check;
    if (row.title.empty())
        check.items.push_back(RowProblem::kNoTitle);
    if (row.num == 0)
        check.items.push_back(RowProblem::kNoNumber);
    if (!check.items.empty())
        return check;
    // Only a logo with a positive number and a non-empty picture is tested; negative rows and
    // logos without a picture go straight to the look-ups.
    if (row.num > 0 && row.picture && !row.picture->empty()) {
        switch (AcceptLogoPicture(*row.picture).verdict) {
        case LogoVerdict::kAccepted:
            break;
        case LogoVerdict::kWrongSize:
            check.refusal = RowProblem::kWrongSize;
            return check;
        case LogoVerdict::kWrongColour:
            check.refusal = RowProblem::kWrongColour;
            return check;
        // Every verdict other than the three named ones becomes kBadPicture.
        default:
            check.refusal = RowProblem::kBadPicture;
            return check;
        }
    }
    CheckTaken(conn, core::tkLogo, workMode, row.logoId, row.title, row.num, check);
    return check;
}

RowCheck CheckLabelRow(db::Connection &conn, int workMode, const LabelRow &row) {
    RowCheck check;
    if (row.title.empty())
        check.items.push_back(RowProblem::kNoTitle);
    if (row.num <= 0)
        check.items.push_back(RowProblem::kNoNumber);
    bool sized = false;
    // A row without a size id skips the query and counts as having no size.
    if (row.sizeId) {
        db::Statement st(conn, "SELECT 1 FROM SPR_SIZE WHERE SIZE_ID = :size_id LIMIT 1");
        if (st.IsPrepared())
            (void)st.Bind("size_id", *row.sizeId);
        // sized is true only when the query returns a row for this id; a failed query returns at
        // once with its status.
        sized = st.Next();
        if (!st.status().ok()) {
            check.status = st.status();
            return check;
        }
    }
    if (!sized)
        check.items.push_back(RowProblem::kNoSize);
    if (check.items.empty())
        CheckTaken(conn, core::tkLabel, workMode, row.labelId, row.title, row.num, check);
    return check;
}

} // namespace labeldata
