/*
 * Wraps the multi-statement writes of the label library and editors. Clearing and deleting a
 * format run their label and element statements through InTransaction, while single-statement
 * writes call the command directly. AddMissingElements only creates elements when the format has
 * none, and TwinField maps a field number between the two label sides.
 */
#include "unitLabelFormats.h"

#include "unitFormatQueries.h"

#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace labeldata {

namespace {

const std::string kEmptyScaleText("\x00\x00\x0D", 3);

// Runs the steps in one transaction; the first failure rolls everything back.
template <typename... Steps> db::Status InTransaction(db::Connection &conn, Steps &&...steps) {
    db::Transaction tr(conn);
    if (!tr.status().ok())
        return tr.status();
    db::Status failed;
    const bool ok = ((failed = steps(), failed.ok()) && ...);
    if (!ok)
        return failed;
    return tr.Commit();
}

} // namespace

// On side 2, 5 gives 37 and 40 stays 40. On any other side, 37 gives 5 and 5 stays 5.
int64_t TwinField(int64_t fieldNumber, int side) {
    constexpr int64_t kOffset = 32;
    if (side == 2)
        return fieldNumber <= kOffset ? fieldNumber + kOffset : fieldNumber;
    return fieldNumber > kOffset ? fieldNumber - kOffset : fieldNumber;
}

db::Status ClearBarcodeFormat(db::Connection &conn, int64_t barId, std::string_view title) {
    return cmdClearBar(conn, barId, title);
}

db::Status ClearLogo(db::Connection &conn, int64_t logoId, std::string_view title) {
    return cmdClearLogo(conn, logoId, title);
}

db::Status ClearLabelFormat(db::Connection &conn, int64_t labelId, std::string_view title) {
    return InTransaction(
        conn, [&] { return cmdClearLabel(conn, labelId, title); },
        [&] { return cmdClearLabelDetail(conn, labelId); });
}

DeleteOutcome DeleteLabelFormat(db::Connection &conn, int64_t labelId, db::Status &status) {
    db::Statement def(conn, "SELECT DEF FROM TBL_LABEL WHERE LABEL_ID = :label_id");
    if (def.IsPrepared())
        (void)def.Bind("label_id", labelId);
    // A missing row counts as not default, so the deletes still run and affect no rows.
    const bool isDefault = def.Next() && def.Column(0).AsInt64() == 1;
    status = def.status();
    if (!status.ok())
        return DeleteOutcome::kFailed;
    if (isDefault)
        return DeleteOutcome::kDefaultFormat;
    // The format row and its elements are removed together or not at all.
    status = InTransaction(
        conn, [&] { return cmdDeleteLabel(conn, labelId); },
        [&] { return cmdDeleteLabelDetail(conn, labelId); });
    return status.ok() ? DeleteOutcome::kDeleted : DeleteOutcome::kFailed;
}

db::Status SetDefaultLabelFormat(db::Connection &conn, int64_t labelId) {
    return cmdSetDef(conn, labelId);
}

db::Status AddMissingElements(db::Connection &conn, int64_t labelId, bool &added) {
    added = false;
    db::Statement find = qryFindLabelDetail(conn, labelId);
    const bool any = find.Next();
    if (!find.status().ok())
        return find.status();
    // A format with at least one element is left as it is, and added stays false.
    if (any)
        return {};
    db::Status s = core::cmdAddLabelDetail(conn, labelId, kEmptyScaleText);
    added = s.ok();
    return s;
}

db::Status ClearLabelElement(db::Connection &conn, int64_t labelId, int64_t fieldNumber) {
    return cmdClearLabelElement(conn, labelId, fieldNumber);
}

} // namespace labeldata
