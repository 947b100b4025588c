#include "celldelegate.h"

#include <QApplication>

namespace grid {

CellDelegate::CellDelegate(const QSortFilterProxyModel &proxy, QObject *parent) : QStyledItemDelegate(parent), proxy_(proxy) {}

void CellDelegate::SetPainter(int column, CellPainter painter) {
    if (painter)
        painters_[column] = std::move(painter);
    else
        painters_.remove(column);
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QModelIndex source = proxy_.mapToSource(index);
    if (styler_)
        styler_(opt, source);
    const auto it = painters_.constFind(index.column());
    if (it != painters_.cend() && (*it)(painter, opt, source))
        return;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace grid
