#include "filterbar.h"

#include <QHBoxLayout>

namespace grid {

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), active_(new QCheckBox(this)), label_(new QLabel(this)), clear_(new QToolButton(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    clear_->setText(QStringLiteral("×"));
    clear_->setAutoRaise(true);
    // Named for screen readers in the built-in language; a window's translation renames them.
    const std::pair<QWidget *, const char *> names[] = {{active_, "Grid.FilterActive"},
                                                        {clear_, "Grid.ClearFilter"},
                                                        {label_, "Grid.Filter"}};
    for (const auto &[w, id] : names)
        w->setProperty("accessibleTextId", QString::fromLatin1(id));
    active_->setAccessibleName(QStringLiteral("Фильтр включён"));
    clear_->setAccessibleName(QStringLiteral("Очистить фильтр"));
    label_->setAccessibleName(QStringLiteral("Фильтр"));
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
