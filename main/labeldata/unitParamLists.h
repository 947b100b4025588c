// The parameter of a label element and its title. What PARAM holds depends on the field's
// ElementParamType (labels/labelModel.h); the label editor shows and chooses it by its title from one
// list per type, and keeps the title in PARAM_TEXT:
//   0 certification mark: the mark rows of the reference database's TBL_LOGO (NUM -1, -2)
//   1 text, 5 data value: the fonts SPR_FONT of the reference database
//   2 line or frame:      the line widths SPR_FRAME of the reference database (PARAM 0 or none: no title)
//   3 bar code:           the bar-code formats of the user database, NUM > 0
//   4 logo:               the logos of the user database
//
// Both directions go through the same list and by number: the title shown for a PARAM is the title of
// the list's row with that NUM, and a title chosen gives back the NUM of that row. An element whose
// title the operator did not choose anew keeps its PARAM when the row is saved, so moving or resizing
// an element never changes its font, line width or any other parameter, whatever the lists hold
// (titles that differ between databases, rows out of order, more or fewer than ten line widths).
//
// Threads: as the connections (one thread at a time).
#pragma once

#include "db/connection.h"
#include "db/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labeldata {

struct ParamItem {
    int64_t num = 0;
    std::string title;
};
using ParamList = std::vector<ParamItem>;

// The title of the row with that number; none when the list has no such row.
std::optional<std::string> TitleOf(const ParamList &list, int64_t num);
// The number of the first row with that title; none when no row has it.
std::optional<int64_t> NumOf(const ParamList &list, std::string_view title);

struct ParamLists {
    ParamList marks, fonts, frames, barcodes, logos;
    // The list of a parameter type; null for a type without one.
    const ParamList *For(int64_t paramType) const;
};
// Reads the five lists: marks, fonts and line widths from the reference database, bar-code formats
// and logos from the user database.
db::Status LoadParamLists(db::Connection &user, db::Connection &reference, ParamLists &lists);

// PARAM_TEXT of an element: the title of its PARAM in its type's list; for a line an empty title when
// PARAM is none or 0 or has no row; none for any other PARAM without a row and for a type without list.
std::optional<std::string> ParamText(const ParamLists &lists, int64_t paramType,
                                     std::optional<int64_t> param);

// Writes PARAM_TEXT of every element of a format from the lists, in one transaction.
db::Status UpdateParamText(db::Connection &user, int64_t labelId, const ParamLists &lists);

// PARAM when an element is saved: unchanged unless the operator chose another title (`titleChosen`
// with a title that is not the one of the current PARAM); then the number of that title in the list,
// or none when the list lacks it. Without a list PARAM stays.
std::optional<int64_t> ParamAfterEdit(const ParamList *list, std::optional<int64_t> param, bool titleChosen,
                                      std::string_view title);

} // namespace labeldata
