// Item delegate of a grid: per-column cell painters and a grid-wide cell styler.
#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <functional>

namespace grid {

// Paints one cell; the index is the source model's. Returning false leaves the cell to the default
// painting (with the option as the painter may have changed it).
using CellPainter = std::function<bool(QPainter *painter, QStyleOptionViewItem &option, const QModelIndex &sourceIndex)>;
// Adjusts the look of any cell (colours, font) before it is painted.
using CellStyler = std::function<void(QStyleOptionViewItem &option, const QModelIndex &sourceIndex)>;

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const QSortFilterProxyModel &proxy, QObject *parent = nullptr);
    void SetPainter(int column, CellPainter painter);
    void SetStyler(CellStyler styler) { styler_ = std::move(styler); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QSortFilterProxyModel &proxy_;
    QHash<int, CellPainter> painters_;
    CellStyler styler_;
};

} // namespace grid
