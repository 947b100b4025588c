// The proxy between a grid and its source model: filter conditions, a caller's own filter predicate,
// multi-column sort, caption overrides, per-column text formatting and fonts. It never reorders or hides
// columns, so a proxy column is the source column of the same number.
#pragma once

#include "condition.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>

#include <functional>
#include <optional>

namespace grid {

struct SortKey {
    int column = -1; // source column
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey &) const = default;
};

// A caller's own filter: true keeps the source row.
using RowPredicate = std::function<bool(const QAbstractItemModel &source, int sourceRow)>;
// Text shown for a cell value of a column (e.g. a price with its decimals).
using Formatter = std::function<QString(const QVariant &value)>;

// A stored date or date and time ("2026-12-14", "2026-12-14 10:05:00", also without the seconds), as the
// database gives it; nothing for any other value.
struct StoredDate {
    QDateTime value;
    bool withTime = false;
};
std::optional<StoredDate> ParseStoredDate(const QVariant &value);
// The format (a QDateTime::toString pattern) in which the grid shows a stored date: the short date of
// the default locale (the chosen language) with the year in four digits, and with a time its short time.
QString ShownDateFormat(bool withTime);

class GridProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridProxy(QObject *parent = nullptr);

    // Conditions: all of them must hold while the filter is active.
    void AddCondition(const Condition &condition);
    // Replaces the conditions of the condition's column by this one.
    void SetCondition(const Condition &condition);
    void RemoveConditions(int column);
    void ClearConditions();
    const QList<Condition> &Conditions() const { return conditions_; }
    std::optional<Condition> ConditionOf(int column) const;
    void SetFilterActive(bool active);
    bool FilterActive() const { return active_; }
    void SetRowPredicate(RowPredicate predicate);
    // "Caption op display text" for every condition, joined by the join text (default " и ").
    QString FilterText() const;
    void SetOperatorText(Op op, const QString &text);
    void SetJoinText(const QString &text);

    // Multi-column sort; an empty list shows the source order.
    void SetSortKeys(const QList<SortKey> &keys);
    // Hands sorting to the source: the keys are still kept (and SortChanged told), but the proxy shows
    // the source's order and `apply` gets every new list of keys to sort the source by. An empty
    // function gives sorting back to the proxy.
    using SourceSort = std::function<void(const QList<SortKey> &keys)>;
    void SetSourceSort(SourceSort apply);
    const QList<SortKey> &SortKeys() const { return keys_; }

    void SetCaption(int column, const QString &caption);
    QString Caption(int column) const;
    void SetFormatter(int column, Formatter formatter);
    bool HasFormatter(int column) const { return formatters_.contains(column); }
    void SetFont(int column, const QFont &font);
    // Shows a column as a check box: ticked when the value equals `checked`; ticking writes `checked`,
    // clearing writes `unchecked` (as the source's edit role). Not while read-only.
    void SetCheckColumn(int column, const QVariant &checked = 1, const QVariant &unchecked = 0);
    bool IsCheckColumn(int column) const { return checks_.contains(column); }
    // The words a screen reader tells a tick's state by, after its column's caption ("Выбрано:
    // отмечено"); Russian until the window's language gives its own.
    void SetTickWords(const QString &ticked, const QString &unticked);
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // One column that is never edited nor ticked, whatever the grid and the source allow.
    void SetColumnReadOnly(int column, bool readOnly);
    bool IsColumnReadOnly(int column) const { return readOnlyColumns_.contains(column); }
    // The role whose values are filtered, sorted and summed.
    static constexpr int ValueRole() { return Qt::DisplayRole; }

    void setSourceModel(QAbstractItemModel *source) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column caption set through the model (as a translation component does) is the grid's own
    // caption (SetCaption); the source model is left alone.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void FilterChanged();
    void SortChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void Refilter();

    QList<Condition> conditions_;
    bool active_ = true;
    RowPredicate predicate_;
    QList<SortKey> keys_;
    SourceSort sourceSort_;
    QHash<int, QString> captions_;
    QHash<int, Formatter> formatters_;
    QHash<int, QFont> fonts_;
    QHash<int, QString> opTexts_;
    QString join_ = QStringLiteral(" и ");
    QHash<int, QPair<QVariant, QVariant>> checks_; // column -> (checked, unchecked)
    QString tickedWord_ = QStringLiteral("отмечено");
    QString untickedWord_ = QStringLiteral("не отмечено");
    bool readOnly_ = true;
    QSet<int> readOnlyColumns_;
};

} // namespace grid
