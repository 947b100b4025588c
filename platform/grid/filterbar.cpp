#include "filterbar.h"

#include <QHBoxLayout>

namespace grid {

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), active_(new QCheckBox(this)), label_(new QLabel(this)), clear_(new QToolButton(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    clear_->setText(QStringLiteral("×"));
    clear_->setAutoRaise(true);
    active_->setAccessibleName(QStringLiteral("Filter active"));
    clear_->setAccessibleName(QStringLiteral("Clear filter"));
    label_->setAccessibleName(QStringLiteral("Filter"));
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(clear_);
    layout->addWidget(active_);
    layout->addWidget(label_, 1);
    connect(active_, &QCheckBox::toggled, this, &FilterBar::ActiveToggled);
    connect(clear_, &QToolButton::clicked, this, &FilterBar::ClearRequested);
}

void FilterBar::Show(const QString &text, bool active) {
    label_->setText(text);
    const QSignalBlocker block(active_);
    active_->setChecked(active);
}

} // namespace grid
