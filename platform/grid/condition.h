// Filter conditions of a grid and the value comparison used for filtering and sorting.
#pragma once

#include <QString>
#include <QVariant>

namespace grid {

enum class Op {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like, // SQL pattern: '%' any run of characters, '_' one character; case ignored
    NotLike,
    BeginsWith, // literal prefix, case ignored
    Contains,   // literal part, case ignored
};

// One condition on one column. The display text is what the filter bar shows for the value
// (e.g. the typed text "12" of the condition LIKE "12%", or a date in the user's format).
struct Condition {
    int column = -1; // column of the source model
    Op op = Op::Equal;
    QVariant value;
    QString displayText;
};

// Compares two cell values: null first; numbers as numbers; dates and times as such; texts without
// regard to case (Cyrillic included), then exactly. With coerce, a text meets a number or a date by
// being read as one ("12.5", "2009-03-05 14:07:00", "05.03.2009 14:07:00", "2009-03-05"), as a filter
// on a column of number texts needs. Returns <0, 0 or >0.
int CompareValues(const QVariant &a, const QVariant &b, bool coerce = false);
// SQL LIKE without regard to case.
bool LikeMatch(const QString &text, const QString &pattern);
// Whether a cell value passes a condition; a null cell passes only "= null" and "<> value".
bool Matches(const Condition &condition, const QVariant &cell);
// Default operator texts of the filter bar: "=", "<>", "<", "<=", ">", ">=", "like", "not like",
// "begins with", "contains".
QString DefaultOpText(Op op);

} // namespace grid
