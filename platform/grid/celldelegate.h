// Item delegate of a grid: per-column cell painters and a grid-wide cell styler.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <functional>

namespace grid {

// Paints one cell; the index is the source model's. Returning false leaves the cell to the default
// painting (with the option as the painter may have changed it).
using CellPainter =
    std::function<bool(QPainter *painter, QStyleOptionViewItem &option, const QModelIndex &sourceIndex)>;
// Adjusts the look of any cell (colours, font) before it is painted.
using CellStyler = std::function<void(QStyleOptionViewItem &option, const QModelIndex &sourceIndex)>;

// One choice of a look-up column: the stored key and the text shown for it.
struct LookupItem {
    QVariant key;
    QString text;
};

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const QSortFilterProxyModel &proxy, QObject *parent = nullptr);
    void SetPainter(int column, CellPainter painter);
    void SetStyler(CellStyler styler) { styler_ = std::move(styler); }
    // Edits a column with a drop-down list of choices (the key is stored).
    void SetLookup(int column, const QList<LookupItem> &items);
    // Edits a column with a line edit that accepts only texts the expression matches whole.
    void SetValidator(int column, const QRegularExpression &expression);
    // Edits a column of whole numbers with a spin box of minimum .. maximum; a number typed outside
    // it is refused (RangeRefused), never cut to fit.
    void SetRange(int column, int minimum, int maximum);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // A number typed outside the column's range was refused; the cell keeps its value.
    void RangeRefused(int column, int minimum, int maximum, const QString &typed);

private:
    const QSortFilterProxyModel &proxy_;
    QHash<int, CellPainter> painters_;
    CellStyler styler_;
    QHash<int, QList<LookupItem>> lookups_;
    QHash<int, QRegularExpression> validators_;
    QHash<int, QPair<int, int>> ranges_;
};

} // namespace grid
