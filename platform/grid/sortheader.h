// Column header of a grid that shows every sort key: an arrow per sorted column and, when several
// columns sort, the column's place in the sort order.
#pragma once

#include "gridproxy.h"

#include <QHeaderView>

namespace grid {

class SortHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeader(QWidget *parent = nullptr);
    void SetKeys(const QList<SortKey> &keys);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QList<SortKey> keys_;
};

} // namespace grid
