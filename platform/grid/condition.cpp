/*
 * Decides how two cell values order and whether a cell passes a filter condition. CompareValues
 * puts nulls first, orders numbers and dates by value (with coerce it tries to read the other
 * side's text as one), and otherwise compares text case-folded, then exactly. Matches maps each Op
 * onto CompareValues, onto LikeMatch or onto the case-ignoring text tests. DefaultOpText gives the
 * filter bar's labels.
 */
#include "condition.h"
#include "exports.h"

#include <QDateTime>

#include <optional>

namespace grid {

namespace {

// Numbers and truth values compare as numbers.
bool IsNumeric(const QVariant &v) {
    return exports::IsNumber(v) || v.typeId() == QMetaType::Bool;
}

bool IsDate(const QVariant &v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

bool IsText(const QVariant &v) {
    return v.typeId() == QMetaType::QString;
}

std::optional<double> AsNumber(const QVariant &v) {
    if (IsNumeric(v))
        return v.toDouble();
    if (IsText(v)) {
        bool ok = false;
        QString t = v.toString().trimmed();
        // A decimal comma is read as a point, so "12,5" gives 12.5; a text that still does not
        // parse gives none.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<QDateTime> AsDateTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (IsText(v)) {
        const QString t = v.toString().trimmed();
        // Full date-times are tried before plain dates, and each format must match the whole
        // trimmed text.
        for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd.MM.yyyy HH:mm:ss"}) {
            const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
            if (dt.isValid())
                return dt;
        }
        for (const char *format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
            const QDate d = QDate::fromString(t, QString::fromLatin1(format));
            if (d.isValid())
                return d.startOfDay();
        }
    }
    return std::nullopt;
}

template <typename T> int Order(const T &a, const T &b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsNull(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

} // namespace

int CompareValues(const QVariant &a, const QVariant &b, bool coerce) {
    const bool na = IsNull(a), nb = IsNull(b);
    // Two nulls are equal; otherwise the null side is smaller: null against 5 gives -1, and 5
    // against null gives 1.
    if (na || nb)
        return int(nb) - int(na) == 0 ? 0 : (na ? -1 : 1);
    if (IsNumeric(a) && IsNumeric(b))
        return Order(a.toDouble(), b.toDouble());
    if (IsDate(a) || IsDate(b)) {
        // A date against a non-date falls through to text order unless coerce can read both sides
        // as dates.
        if (IsDate(a) && IsDate(b))
            return Order(AsDateTime(a).value(), AsDateTime(b).value());
        if (coerce) {
            const auto da = AsDateTime(a), db = AsDateTime(b);
            if (da && db)
                return Order(*da, *db);
        }
    } else if (coerce && (IsNumeric(a) || IsNumeric(b))) {
        const auto da = AsNumber(a), db = AsNumber(b);
        if (da && db)
            return Order(*da, *db);
    }
    // Case-folded order comes first, so "apple" < "Banana"; only texts equal without case are
    // ordered exactly, and 0 therefore means identical text.
    const QString sa = a.toString(), sb = b.toString();
    const int folded = sa.compare(sb, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0 ? -1 : 1;
    return Order(sa, sb);
}

bool LikeMatch(const QString &text, const QString &pattern) {
    // Greedy match with one backtrack point for the last '%', linear in practice.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '%' match the empty rest, so "ab%" matches "ab".
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

bool Matches(const Condition &condition, const QVariant &cell) {
    const bool nullCell = IsNull(cell);
    switch (condition.op) {
    case Op::Equal:
        // Null equals only null; a null condition value matches null cells and nothing else.
        if (nullCell || IsNull(condition.value))
            return nullCell && IsNull(condition.value);
        // CompareValues tells "ABC" from "abc", so two texts that are equal without case are
        // caught by the second test.
        return CompareValues(cell, condition.value, true) == 0 ||
               (IsText(cell) && IsText(condition.value) &&
                cell.toString().compare(condition.value.toString(), Qt::CaseInsensitive) == 0);
    case Op::NotEqual:
        // NotEqual is the exact negation of Equal, so a null cell passes "<> 5" and fails "<>
        // null".
        return !Matches(Condition{condition.column, Op::Equal, condition.value, {}}, cell);
    case Op::Less:
        // The ordering and text operators never pass a null cell, whatever the value.
        return !nullCell && CompareValues(cell, condition.value, true) < 0;
    case Op::LessEqual:
        return !nullCell && CompareValues(cell, condition.value, true) <= 0;
    case Op::Greater:
        return !nullCell && CompareValues(cell, condition.value, true) > 0;
    case Op::GreaterEqual:
        return !nullCell && CompareValues(cell, condition.value, true) >= 0;
    case Op::Like:
        return !nullCell && LikeMatch(cell.toString(), condition.value.toString());
    case Op::NotLike:
        return !nullCell && !LikeMatch(cell.toString(), condition.value.toString());
    case Op::BeginsWith:
        return !nullCell && cell.toString().startsWith(condition.value.toString(), Qt::CaseInsensitive);
    case Op::Contains:
        return !nullCell && cell.toString().contains(condition.value.toString(), Qt::CaseInsensitive);
    }
    return false;
}

QString DefaultOpText(Op op) {
    switch (op) {
    case Op::Equal:
        return QStringLiteral("=");
    case Op::NotEqual:
        return QStringLiteral("<>");
    case Op::Less:
        return QStringLiteral("<");
    case Op::LessEqual:
        return QStringLiteral("<=");
    case Op::Greater:
        return QStringLiteral(">");
    case Op::GreaterEqual:
        return QStringLiteral(">=");
    case Op::Like:
        return QStringLiteral("like");
    case Op::NotLike:
        return QStringLiteral("not like");
    case Op::BeginsWith:
        return QStringLiteral("begins with");
    case Op::Contains:
        return QStringLiteral("contains");
    }
    return {};
}

} // namespace grid
