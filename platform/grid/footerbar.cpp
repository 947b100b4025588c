/*
 * Keeps one framed, right-aligned label per header section, placed at the section's viewport
 * position plus a left offset. Refresh asks the text source for each visible column and stores the
 * texts, then places the labels. Place only positions labels from the stored texts, without
 * recomputing them. It runs on every paint of the header's viewport (through the event filter) and
 * on the bar's own resize, so labels follow scrolling and column resizes.
 */
#include "footerbar.h"

#include <QEvent>

#include <algorithm>

namespace grid {

FooterBar::FooterBar(QHeaderView *header, int leftOffset, QWidget *parent)
    : QWidget(parent), header_(header) {
    // The fixed offset is wrapped in a function so that SetLeftOffset can replace it with one that
    // is evaluated on each Place.
    offset_ = [leftOffset] { return leftOffset; };
    // Named for screen readers in the built-in language; a window's translation renames it.
    setAccessibleName(QStringLiteral("Итоги"));
    setProperty("accessibleTextId", QStringLiteral("Grid.Footer"));
    setFixedHeight(fontMetrics().height() + 8);
    // Filtering the viewport's events is what lets eventFilter call Place whenever the header is
    // drawn.
    header->viewport()->installEventFilter(this);
}

namespace {
// A label's margins left and right of its text, within its frame.
constexpr int kTextMargin = 2;
// The frame of a label (a sunken panel one pixel wide).
constexpr int kFrame = 1;
} // namespace

int FooterBar::NeededWidth(const QString &text) const {
    // Frame and margins take 2 × (2 + 1) = 6 pixels, so a text 40 pixels wide needs a column 46
    // wide.
    return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * (kTextMargin + kFrame);
}

bool FooterBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && header_ && watched == header_->viewport())
        Place();
    return QWidget::eventFilter(watched, event);
}

QString FooterBar::Text(int column) const {
    return source_ ? source_(column) : QString();
}

void FooterBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Place();
}

void FooterBar::Refresh() {
    if (!header_)
        return;
    const int count = header_->count();
    texts_.clear();
    for (int column = 0; column < count; ++column)
        texts_ << (header_->isSectionHidden(column) ? QString() : Text(column));
    Place();
}

void FooterBar::Place() {
    if (!header_)
        return;
    // Labels are only ever added. Labels beyond the current texts get an empty text and are hidden
    // below.
    while (labels_.size() < texts_.size()) {
        auto *label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(kFrame);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
        labels_ << label;
    }
    const int offset = offset_ ? offset_() : 0;
    for (int column = 0; column < labels_.size(); ++column) {
        QLabel *label = labels_[column];
        const QString text = column < texts_.size() ? texts_[column] : QString();
        if (text.isEmpty() || column >= header_->count() || header_->isSectionHidden(column)) {
            label->hide();
            continue;
        }
        const int width = header_->sectionSize(column);
        const int room = width - 2 * (kTextMargin + kFrame);
        // The text is elided only when it does not fit whole. The room is clamped at zero, so a
        // very narrow column elides to zero width instead of a negative one.
        const QString shown = NeededWidth(text) <= width
                                  ? text
                                  : label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, room));
        label->setText(shown);
        label->setToolTip(shown == text ? QString() : text);
        label->setAccessibleName(text);
        label->setGeometry(offset + header_->sectionViewportPosition(column), 1, width, height() - 2);
        label->show();
    }
}

} // namespace grid
