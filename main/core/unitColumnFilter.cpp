/*
 * Maps each field's typed text to a begins-with condition on the data set, which keeps it as its
 * display text. An empty text removes the condition instead, and TextOf reads that display text
 * back.
 */
#include "unitColumnFilter.h"

namespace core {

db::Status ColumnFilter::SetText(std::string_view field, std::string_view typed) {
    if (typed.empty())
        return Remove(field);
    const std::string text(typed);
    return ds_.SetCondition(field, {db::FilterOp::BeginsWith, db::Value(text), text});
}

db::Status ColumnFilter::Remove(std::string_view field) {
    // Removing a field that has no condition succeeds without touching the data set.
    if (!ds_.Condition(field))
        return {};
    return ds_.RemoveCondition(field);
}

db::Status ColumnFilter::Clear() {
    return ds_.ClearConditions();
}

std::string ColumnFilter::TextOf(std::string_view field) const {
    const db::FieldCondition *c = ds_.Condition(field);
    return c ? c->displayText : std::string();
}

} // namespace core
