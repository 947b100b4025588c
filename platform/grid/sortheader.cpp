/*
 * Draws on each header section that carries a sort key an arrow for its direction and, with two or
 * more keys, the key's one-based place. It also tracks whether a mouse button is held on the
 * header. SetKeys stores the keys and repaints. Sections are widened so the mark fits. pressed_
 * stays set across the base press, release and double-click handling, so Pressed() is true while
 * the base class sizes or moves sections in answer to the mouse.
 */
#include "sortheader.h"

#include <QPainter>
#include <QPolygon>

namespace grid {

SortHeader::SortHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    // The single built-in indicator is off because paintSection marks every key itself.
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

void SortHeader::SetKeys(const QList<SortKey> &keys) {
    keys_ = keys;
    viewport()->update();
}

QSize SortHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.rwidth() += 24; // room for the arrow and the place number
    return size;
}

void SortHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    painter->save();
    // Saving and restoring around the base paint keeps its pen, brush and font out of the mark
    // drawing.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    int place = -1;
    // Should a column appear twice in keys_, its last place is the one drawn.
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].column == logicalIndex)
            place = i;
    // A section with no key, or one narrower than 16 pixels, gets no mark.
    if (place < 0 || rect.width() < 16)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    // The arrow is centred 8 pixels from the right edge and points up for ascending, down for
    // descending.
    const int x = rect.right() - 8, y = rect.center().y();
    QPolygon arrow;
    if (keys_[place].order == Qt::AscendingOrder)
        arrow << QPoint(x - 4, y + 2) << QPoint(x + 4, y + 2) << QPoint(x, y - 3);
    else
        arrow << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 3);
    painter->drawPolygon(arrow);
    if (keys_.size() > 1) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::ButtonText));
        // The number is right-aligned in a 14-pixel strip ending 6 pixels left of the arrow's
        // centre; the second key shows "2".
        painter->drawText(QRect(x - 20, rect.top(), 14, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(place + 1));
    }
    painter->restore();
}

void SortHeader::mousePressEvent(QMouseEvent *event) {
    pressed_ = true;
    QHeaderView::mousePressEvent(event);
}

void SortHeader::mouseReleaseEvent(QMouseEvent *event) {
    QHeaderView::mouseReleaseEvent(event);
    pressed_ = false;
}

void SortHeader::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click on a section's edge sizes the column to its content: the user's size too.
    pressed_ = true;
    QHeaderView::mouseDoubleClickEvent(event);
    pressed_ = false;
}

} // namespace grid
