#include "footerbar.h"

namespace grid {

FooterBar::FooterBar(QHeaderView *header, int leftOffset, QWidget *parent)
    : QWidget(parent), header_(header) {
    offset_ = [leftOffset] { return leftOffset; };
    // Named for screen readers in the built-in language; a window's translation renames it.
    setAccessibleName(QStringLiteral("Итоги"));
    setProperty("accessibleTextId", QStringLiteral("Grid.Footer"));
    setFixedHeight(fontMetrics().height() + 8);
}

QString FooterBar::Text(int column) const {
    return source_ ? source_(column) : QString();
}

void FooterBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Refresh();
}

void FooterBar::Refresh() {
    if (!header_)
        return;
    const int count = header_->count();
    while (labels_.size() < count) {
        auto *label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setContentsMargins(2, 0, 2, 0);
        labels_ << label;
    }
    const int offset = offset_ ? offset_() : 0;
    for (int column = 0; column < labels_.size(); ++column) {
        QLabel *label = labels_[column];
        const QString text = column < count ? Text(column) : QString();
        if (column >= count || header_->isSectionHidden(column) || text.isEmpty()) {
            label->hide();
            continue;
        }
        label->setText(text);
        label->setAccessibleName(text);
        label->setGeometry(offset + header_->sectionViewportPosition(column), 1, header_->sectionSize(column),
                           height() - 2);
        label->show();
    }
}

} // namespace grid
