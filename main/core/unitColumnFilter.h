// The filter bar of a list window as conditions on its data set: at most one criterion per field, each
// keeping the rows whose field, read as text, begins with what the operator typed; all criteria hold
// at once. The typed text is taken literally ('%', '_' and quotes are plain characters) and without
// regard to case; a number field is matched by its decimal text ("12" keeps 12, 120 ... 1200). The
// criterion keeps the typed text as its display text, so the bar can show it again.
//
// The data set holds the criteria itself, so its record count and navigation follow the filter.
// Threads: as the data set.
#pragma once

#include "db/dataset.h"

#include <string>
#include <string_view>

namespace core {

class ColumnFilter {
public:
    explicit ColumnFilter(db::DataSet &dataSet) : ds_(dataSet) {}

    // Replaces the field's criterion by the typed text; an empty text removes it.
    db::Status SetText(std::string_view field, std::string_view typed);
    db::Status Remove(std::string_view field);
    db::Status Clear();
    // The text typed for the field (empty when it has no criterion).
    std::string TextOf(std::string_view field) const;

private:
    db::DataSet &ds_;
};

} // namespace core
