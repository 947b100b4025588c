/*
 * Filters and sorts a source model and reshapes its display for a grid. A row passes when every
 * column condition matches (while the filter is active) and the optional row predicate accepts it.
 * Sorting compares ValueRole values key by key, with the source row as the last tie breaker,
 * unless a source sort function takes the keys and the proxy stays unsorted. data turns check
 * columns into check states, formats shown values by column or shows stored date strings in the
 * locale's short format, and right-aligns numbers. Every change to conditions, activity or
 * predicate goes through Refilter.
 */
#include "gridproxy.h"
#include "exports.h"
#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace grid {

GridProxy::GridProxy(QObject *parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(true);
}

void GridProxy::Refilter() {
    // This re-runs filterAcceptsRow over the source rows; FilterChanged lets listeners redraw
    // FilterText.
    invalidateFilter();
    emit FilterChanged();
}

void GridProxy::AddCondition(const Condition &condition) {
    conditions_.append(condition);
    Refilter();
}

void GridProxy::SetCondition(const Condition &condition) {
    // Any earlier condition on the same column goes first, so a column holds one condition
    // afterwards; AddCondition instead allows several.
    conditions_.removeIf([&](const Condition &c) { return c.column == condition.column; });
    conditions_.append(condition);
    Refilter();
}

void GridProxy::RemoveConditions(int column) {
    // removeIf returns how many conditions went, so nothing is refiltered when the column had
    // none.
    if (conditions_.removeIf([&](const Condition &c) { return c.column == column; }) > 0)
        Refilter();
}

void GridProxy::ClearConditions() {
    if (conditions_.isEmpty())
        return;
    conditions_.clear();
    Refilter();
}

std::optional<Condition> GridProxy::ConditionOf(int column) const {
    for (const Condition &c : conditions_)
        if (c.column == column)
            return c;
    return std::nullopt;
}

void GridProxy::SetFilterActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    Refilter();
}

void GridProxy::SetRowPredicate(RowPredicate predicate) {
    predicate_ = std::move(predicate);
    Refilter();
}

void GridProxy::SetOperatorText(Op op, const QString &text) {
    opTexts_[int(op)] = text;
    emit FilterChanged();
}

void GridProxy::SetJoinText(const QString &text) {
    join_ = text;
    emit FilterChanged();
}

QString GridProxy::FilterText() const {
    QStringList parts;
    for (const Condition &c : conditions_) {
        // A text set by SetOperatorText wins even when it is empty; otherwise the operator's
        // default text is used.
        const QString op = opTexts_.contains(int(c.op)) ? opTexts_.value(int(c.op)) : DefaultOpText(c.op);
        const QString shown = c.displayText.isEmpty() ? c.value.toString() : c.displayText;
        parts << QStringLiteral("%1 %2 %3").arg(Caption(c.column), op, shown);
    }
    // The parts are joined by join_ exactly as given, so the joining text must carry its own
    // blanks, as FilterBar::JoinText does.
    return parts.join(join_);
}

void GridProxy::SetSortKeys(const QList<SortKey> &keys) {
    QList<SortKey> clean;
    for (const SortKey &k : keys) {
        const bool seen =
            std::any_of(clean.cbegin(), clean.cend(), [&](const SortKey &c) { return c.column == k.column; });
        // Negative columns are dropped, and so is any later key on a listed column, so the first
        // key wins: keys (2 descending, 2 ascending, -1) become (2 descending).
        if (k.column >= 0 && !seen)
            clean << k;
    }
    keys_ = clean;
    // With a source sort, the keys are handed to it and the proxy itself does not order rows.
    if (sourceSort_) {
        sourceSort_(keys_);
        emit SortChanged();
        return;
    }
    if (keys_.isEmpty())
        sort(-1);
    else {
        invalidate(); // the keys changed even when the proxy's own sort column did not
        // sort(0) only switches the proxy's sorting on; lessThan ignores that column and uses
        // keys_, which is why the invalidate comes first.
        sort(0, Qt::AscendingOrder);
    }
    emit SortChanged();
}

void GridProxy::SetSourceSort(SourceSort apply) {
    sourceSort_ = std::move(apply);
    if (sourceSort_)
        sort(-1); // the source's own order from now on
    // Re-applying the current keys passes them to the new source sort, or, when apply is empty,
    // lets the proxy sort by them again.
    SetSortKeys(keys_);
}

void GridProxy::setSourceModel(QAbstractItemModel *source) {
    if (sourceModel())
        disconnect(sourceModel(), &QAbstractItemModel::dataChanged, this, nullptr);
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // The base class re-sorts only for its own sort column; a change in any sort key column counts.
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Under a source sort the proxy does not order rows, so a change needs no
                // invalidate.
                if (sourceSort_)
                    return;
                for (const SortKey &k : keys_) {
                    // With a key on column 3, a change spanning columns 2 to 4 invalidates the
                    // order; a change in column 5 alone does not.
                    if (k.column >= from.column() && k.column <= to.column()) {
                        invalidate();
                        return;
                    }
                }
            });
}

void GridProxy::SetCaption(int column, const QString &caption) {
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString GridProxy::Caption(int column) const {
    if (captions_.contains(column))
        return captions_.value(column);
    return sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
}

void GridProxy::SetFormatter(int column, Formatter formatter) {
    formatters_[column] = std::move(formatter);
    // Announces the column's shown values as changed so views redraw them through the new
    // formatter. Nothing is emitted for an empty proxy.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void GridProxy::SetFont(int column, const QFont &font) {
    fonts_[column] = font;
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && captions_.contains(section))
        return captions_.value(section);
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool GridProxy::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    // Only horizontal display or edit captions for an existing column are accepted. They go to the
    // caption map, not to the source.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= columnCount())
        return false;
    SetCaption(section, value.toString());
    return true;
}

void GridProxy::SetCheckColumn(int column, const QVariant &checked, const QVariant &unchecked) {
    checks_[column] = {checked, unchecked};
}

void GridProxy::SetTickWords(const QString &ticked, const QString &unticked) {
    tickedWord_ = ticked;
    untickedWord_ = unticked;
}

void GridProxy::SetColumnReadOnly(int column, bool readOnly) {
    if (readOnly)
        readOnlyColumns_.insert(column);
    else
        readOnlyColumns_.remove(column);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    // Read-only wins over a check column, so such a cell can be neither edited nor ticked. A check
    // column is tickable but not editable as text.
    if (readOnly_ || readOnlyColumns_.contains(index.column()))
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    else if (checks_.contains(index.column()))
        f = (f | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable;
    return f;
}

bool GridProxy::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (readOnly_ || readOnlyColumns_.contains(index.column()))
        return false;
    const auto check = checks_.constFind(index.column());
    if (check != checks_.cend()) {
        if (role != Qt::CheckStateRole)
            return false;
        // Any state other than Checked writes the column's unchecked value. The source receives
        // the stored value in EditRole, never the check state.
        const bool on = value.toInt() == Qt::Checked;
        return sourceModel()->setData(mapToSource(index), on ? check->first : check->second, Qt::EditRole);
    }
    return QSortFilterProxyModel::setData(index, value, role);
}

std::optional<StoredDate> ParseStoredDate(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The pattern checks only the shape "yyyy-MM-dd", optionally followed by a blank and "HH:mm"
    // or "HH:mm:ss". QDate and QTime then check the numbers, so day 30 of month 02 matches but is
    // refused.
    static const QRegularExpression stored(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?: (\\d{2}:\\d{2}(?::\\d{2})?))?$"));
    const QRegularExpressionMatch m = stored.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    const bool withTime = !m.captured(2).isEmpty();
    QTime time(0, 0);
    if (withTime) {
        // "HH:mm" is 5 characters long and "HH:mm:ss" is 8, so a longer capture carries seconds.
        time = QTime::fromString(m.captured(2), m.captured(2).size() > 5 ? QStringLiteral("HH:mm:ss")
                                                                         : QStringLiteral("HH:mm"));
        if (!time.isValid())
            return std::nullopt;
    }
    // A bare date gets midnight. withTime records which form was stored, so the display can leave
    // the time out.
    return StoredDate{QDateTime(date, time), withTime};
}

QString ShownDateFormat(bool withTime) {
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened: "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    if (withTime)
        format += QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
    return format;
}

namespace {

// A text that is a plain decimal number ("12", "-3.50").
bool IsNumberText(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return false;
    // "12" and "-3.50" match; "1e5", "+3", ".5" and "3." do not.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(value.toString()).hasMatch();
}

// A stored date or date and time in the format of the default locale (the chosen language); anything
// else as it is.
QVariant LocalDateTime(const QVariant &value) {
    const std::optional<StoredDate> date = ParseStoredDate(value);
    if (!date)
        return value;
    return QLocale().toString(date->value, ShownDateFormat(date->withTime));
}

} // namespace

QVariant GridProxy::data(const QModelIndex &index, int role) const {
    const auto check = checks_.constFind(index.column());
    if (check != checks_.cend()) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = QSortFilterProxyModel::data(index, Qt::EditRole);
            // Any stored value other than the checked one, the unchecked value included, shows as
            // unchecked.
            return CompareValues(v, check->first, true) == 0 ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole)
            return {};
        // A tick shows no text; a screen reader names it by its column and its state.
        if (role == Qt::AccessibleTextRole) {
            const bool ticked = data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
            // A caption "Paid" and a ticked word "yes" give "Paid: yes".
            return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() +
                   QStringLiteral(": ") + (ticked ? tickedWord_ : untickedWord_);
        }
    }
    if (role == Qt::DisplayRole && formatters_.contains(index.column()))
        return formatters_.value(index.column())(QSortFilterProxyModel::data(index, Qt::DisplayRole));
    if (role == Qt::DisplayRole)
        return LocalDateTime(QSortFilterProxyModel::data(index, Qt::DisplayRole));
    if (role == Qt::TextAlignmentRole) {
        const QVariant own = QSortFilterProxyModel::data(index, role);
        // An alignment from the source wins; one is derived only when the source gives none.
        if (own.isValid())
            return own;
        // Numbers are right-aligned, whether the model gives them as numbers or as their text.
        const QVariant shown = QSortFilterProxyModel::data(index, Qt::DisplayRole);
        if (exports::IsNumber(shown) || IsNumberText(shown))
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    if (role == Qt::FontRole && fonts_.contains(index.column()))
        return fonts_.value(index.column());
    return QSortFilterProxyModel::data(index, role);
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return true;
    // Conditions are kept while the filter is inactive but ignored, so switching it on again
    // restores the same filter.
    if (active_) {
        for (const Condition &c : conditions_)
            if (!Matches(c, source->index(sourceRow, c.column, sourceParent).data(ValueRole())))
                return false;
    }
    // The predicate applies whether or not the filter is active.
    return !predicate_ || predicate_(*source, sourceRow);
}

bool GridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const QAbstractItemModel *source = sourceModel();
    for (const SortKey &k : keys_) {
        // Each key compares the rows' ValueRole values; the first key that differs decides, and a
        // descending key reverses the result.
        const int c = CompareValues(source->index(left.row(), k.column, left.parent()).data(ValueRole()),
                                    source->index(right.row(), k.column, right.parent()).data(ValueRole()));
        if (c != 0)
            return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    // Rows equal on every key keep their source order.
    return left.row() < right.row();
}

} // namespace grid
