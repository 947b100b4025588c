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
    // The user holds a mouse button on the header (sizing or moving a column).
    bool Pressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QList<SortKey> keys_;
    bool pressed_ = false;
};

} // namespace grid
