// The writes of the label library, the label editor and the bar-code and logo editors that change more
// than the row being edited: clearing a format or one element, deleting a format, choosing the default
// format, giving a new format its elements; and the geometry rules of the editor (the measures an
// element may take, and the twin of a field on the other label side).
//
// Every write of several statements runs in one transaction.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "db/connection.h"
#include "db/status.h"

#include <cstdint>
#include <string_view>

namespace labeldata {

// The measures of an element in millimetres: X and l within the printable width, Y and h within the
// longest label.
inline constexpr int kMaxElementX = 54, kMaxElementL = 54;
inline constexpr int kMaxElementY = 90, kMaxElementH = 90;

// A field's twin on the label side `side` (1 main, 2 totals): a totals field is its main twin + 32.
int64_t TwinField(int64_t fieldNumber, int side);

// A bar-code format or logo back to its cleared state, with the title given.
db::Status ClearBarcodeFormat(db::Connection &conn, int64_t barId, std::string_view title);
db::Status ClearLogo(db::Connection &conn, int64_t logoId, std::string_view title);

// A label format back to its cleared state: 90 mm, the title given, every element unplaced and empty.
db::Status ClearLabelFormat(db::Connection &conn, int64_t labelId, std::string_view title);

enum class DeleteOutcome {
    kDeleted,
    kDefaultFormat, // the default format is not deleted
    kFailed,        // see the status; nothing was deleted
};
// Deletes a format and its elements; the default format (DEF 1) is refused.
DeleteOutcome DeleteLabelFormat(db::Connection &conn, int64_t labelId, db::Status &status);

// Makes a format the only default one.
db::Status SetDefaultLabelFormat(db::Connection &conn, int64_t labelId);

// Gives a format that has no element one unplaced, empty element per label field; `added` tells
// whether it did.
db::Status AddMissingElements(db::Connection &conn, int64_t labelId, bool &added);

// One element of a format back to unplaced, without parameter and status (its texts stay).
db::Status ClearLabelElement(db::Connection &conn, int64_t labelId, int64_t fieldNumber);

} // namespace labeldata
