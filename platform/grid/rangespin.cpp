/*
 * Keeps an out-of-range whole number in the spin box while it is typed and refuses it when the
 * entry ends. validate lets such text through as Intermediate instead of Invalid. At Enter or
 * focus-out, HoldsOutOfRange tells whether the text is a whole number outside the range; if so,
 * Restore puts the last value back and OutOfRange reports what was typed. Keyboard tracking is
 * off, so value() still holds the value from before the entry when Restore runs.
 */
#include "rangespin.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <optional>

namespace grid {

namespace {

// A whole number (at most 18 digits, so it reads as one), the minus only where the range allows it.
std::optional<qlonglong> WholeNumber(const QString &text, bool negative) {
    // At most 18 digits keeps every match within qlonglong, so toLongLong cannot overflow; a run
    // of 19 nines is not a number here.
    static const QRegularExpression number(QStringLiteral("^-?\\d{1,18}$"));
    const QString t = text.trimmed();
    // The minus is refused when the minimum is not negative, so "-5" in a box of 0 to 90 is not a
    // number at all, rather than an out-of-range one.
    if (!number.match(t).hasMatch() || (!negative && t.startsWith(QLatin1Char('-'))))
        return std::nullopt;
    return t.toLongLong();
}

} // namespace

RangeSpinBox::RangeSpinBox(QWidget *parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
}

QString RangeSpinBox::Typed() const {
    QString t = lineEdit()->text();
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    return t.trimmed();
}

bool RangeSpinBox::HoldsOutOfRange() const {
    const QString t = Typed();
    // The special value text stands for the minimum, so it never counts as out of range.
    if (!specialValueText().isEmpty() && lineEdit()->text() == specialValueText())
        return false;
    const std::optional<qlonglong> n = WholeNumber(t, minimum() < 0);
    // In a box of 0 to 90, typing 95 gives n = 95 > 90, so true; an empty or non-numeric text
    // gives no number, so false.
    return n && (*n < minimum() || *n > maximum());
}

QValidator::State RangeSpinBox::validate(QString &input, int &pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    // Only the base validator's Invalid verdict is reconsidered; anything it accepts or leaves
    // intermediate passes unchanged.
    if (state != QValidator::Invalid)
        return state;
    QString t = input;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    // A number out of range stays, to be refused when the entry ends.
    return WholeNumber(t, minimum() < 0) ? QValidator::Intermediate : QValidator::Invalid;
}

QString RangeSpinBox::Restore() {
    const QString typed = Typed();
    // At the minimum, with a special value text set, the box shows that text, as the base class
    // does.
    lineEdit()->setText(value() == minimum() && !specialValueText().isEmpty() ? specialValueText()
                                                                              : textFromValue(value()));
    return typed;
}

void RangeSpinBox::focusOutEvent(QFocusEvent *event) {
    if (!HoldsOutOfRange())
        return QSpinBox::focusOutEvent(event);
    // The text is put back before the base focus-out handling runs, so that handling finds the
    // last value in the box, not the refused number.
    const QString typed = Restore();
    QSpinBox::focusOutEvent(event);
    emit OutOfRange(typed);
}

void RangeSpinBox::keyPressEvent(QKeyEvent *event) {
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !HoldsOutOfRange())
        return QSpinBox::keyPressEvent(event);
    const QString typed = Restore();
    // The Enter is consumed and not passed to the base handler, so the refused text is never
    // interpreted as the new value.
    event->accept();
    emit OutOfRange(typed);
}

} // namespace grid
