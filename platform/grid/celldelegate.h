// Item delegate of a grid: the editors of its look-up, validated and range columns.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace grid {

// One choice of a look-up column: the stored key and the text shown for it.
struct LookupItem {
    QVariant key;
    QString text;
};

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(QObject *parent = nullptr);
    // Edits a column with a drop-down list of choices (the key is stored).
    void SetLookup(int column, const QList<LookupItem> &items);
    // Edits a column with a line edit that accepts only texts the expression matches whole.
    void SetValidator(int column, const QRegularExpression &expression);
    // Edits a column of whole numbers with a spin box of minimum .. maximum; a number typed outside
    // it is refused (RangeRefused), never cut to fit.
    void SetRange(int column, int minimum, int maximum);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // A number typed outside the column's range was refused; the cell keeps its value.
    void RangeRefused(int column, int minimum, int maximum, const QString &typed);

private:
    QHash<int, QList<LookupItem>> lookups_;
    QHash<int, QRegularExpression> validators_;
    QHash<int, QPair<int, int>> ranges_;
};

} // namespace grid
