/*
 * Keeps one raised label per band over the header's sections. Paint events of the header viewport,
 * resizes of the bar and SetBands all call Refresh. Refresh measures the visible sections of each
 * band, then places, elides or hides its label. The optional offset function shifts every label
 * sideways by what it returns.
 */
#include "bandbar.h"

#include <algorithm>
#include <climits>

#include <QEvent>

namespace grid {

BandBar::BandBar(QHeaderView *header, QWidget *parent) : QWidget(parent), header_(header) {
    setFixedHeight(fontMetrics().height() + 8);
    // Watching the viewport rather than the header makes every repaint, scrolling included, move
    // the labels along.
    header->viewport()->installEventFilter(this);
}

bool BandBar::eventFilter(QObject *watched, QEvent *event) {
    // The sections are where they are drawn: a stretch of the last one tells no resize.
    if (event->type() == QEvent::Paint && header_ && watched == header_->viewport())
        Refresh();
    return QWidget::eventFilter(watched, event);
}

void BandBar::SetBands(const QList<Band> &bands) {
    bands_ = bands;
    qDeleteAll(labels_);
    labels_.clear();
    for (const Band &b : bands_) {
        auto *label = new QLabel(b.caption, this);
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setAlignment(Qt::AlignCenter);
        labels_ << label;
    }
    setVisible(!bands_.isEmpty());
    Refresh();
}

void BandBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Refresh();
}

void BandBar::Refresh() {
    if (!header_)
        return;
    const int offset = offset_ ? offset_() : 0;
    for (int i = 0; i < bands_.size(); ++i) {
        // Starting from INT_MAX and INT_MIN, a band with no visible column keeps left >= right and
        // is hidden below.
        int left = INT_MAX, right = INT_MIN;
        for (int column : bands_[i].columns) {
            if (column < 0 || column >= header_->count() || header_->isSectionHidden(column))
                continue;
            const int x = header_->sectionViewportPosition(column);
            left = std::min(left, x);
            right = std::max(right, x + header_->sectionSize(column));
        }
        if (left >= right) {
            labels_[i]->hide();
            continue;
        }
        labels_[i]->setGeometry(offset + left, 0, right - left, height());
        // A caption wider than its columns ends in "…" (the whole of it in the tool tip).
        const int room = right - left - 2 * labels_[i]->frameWidth() - 4;
        const QString shown = labels_[i]->fontMetrics().elidedText(bands_[i].caption, Qt::ElideRight, room);
        labels_[i]->setText(shown);
        labels_[i]->setToolTip(shown == bands_[i].caption ? QString() : bands_[i].caption);
        labels_[i]->show();
    }
}

} // namespace grid
