/*
 * Builds the filter bar as a row of a clear button, an on/off check box and a stretching label,
 * and turns their clicks into signals. Show sets what the bar displays without echoing a toggle.
 * SetStandardTexts stores the translated words, which JoinText and OpText then hand out. The word
 * list holds the joining word first, then one word for each entry of WordedOps in that order, so
 * an operator's word sits one place after its index there.
 */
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
    const std::pair<QWidget *, const char *> names[] = {
        {active_, "Grid.FilterActive"}, {clear_, "Grid.ClearFilter"}, {label_, "Grid.Filter"}};
    for (const auto &[w, id] : names)
        w->setProperty("accessibleTextId", QString::fromLatin1(id));
    setProperty("standardTextIds",
                QStringList{QStringLiteral("Grid.FilterAnd"), QStringLiteral("Grid.FilterLike"),
                            QStringLiteral("Grid.FilterNotLike"), QStringLiteral("Grid.FilterBeginsWith"),
                            QStringLiteral("Grid.FilterContains")});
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
    // A screen reader names the label by its standard text and reads what it shows as its description.
    label_->setAccessibleDescription(text);
    // The blocker keeps setChecked from emitting ActiveToggled, so showing a filter's state never
    // comes back as if the user had toggled it.
    const QSignalBlocker block(active_);
    active_->setChecked(active);
}

const QList<Op> &FilterBar::WordedOps() {
    static const QList<Op> ops = {Op::Like, Op::NotLike, Op::BeginsWith, Op::Contains};
    return ops;
}

void FilterBar::SetStandardTexts(const QStringList &texts) {
    // Only a list of exactly five texts (the joining word plus four operator words) is taken. An
    // unchanged list is dropped, so WordsChanged fires only on a real change.
    if (texts.size() != 1 + WordedOps().size() || texts == words_)
        return;
    words_ = texts;
    emit WordsChanged();
}

QString FilterBar::JoinText() const {
    // The joining word gets a blank on each side: "and" gives " and ".
    return words_.isEmpty() ? QString() : QLatin1Char(' ') + words_.front() + QLatin1Char(' ');
}

QString FilterBar::OpText(Op op) const {
    const qsizetype at = WordedOps().indexOf(op);
    // Op::BeginsWith is at index 2 of WordedOps, so its word is words_[3]. An operator outside
    // WordedOps gives an empty text.
    return at < 0 || words_.isEmpty() ? QString() : words_[at + 1];
}

} // namespace grid
