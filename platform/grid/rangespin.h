// A spin box of whole numbers that never cuts what is typed: a number outside its range stays in the
// box while the operator types (a plain spin box drops the key that takes it out of range, so 95 in a
// box of 0 to 90 becomes 9). When the entry ends (Enter, leaving the box) such a number is refused: the
// box goes back to its last value and OutOfRange tells the typed text, once.
#pragma once

#include <QSpinBox>

namespace grid {

class RangeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    // Its value follows what is typed only when the entry ends (no keyboard tracking), so a refused
    // number goes back to the value before the entry.
    explicit RangeSpinBox(QWidget *parent = nullptr);

    // The box holds a whole number outside its range (typed, not yet refused).
    bool HoldsOutOfRange() const;
    // The text typed, without prefix and suffix.
    QString Typed() const;

signals:
    void OutOfRange(const QString &typed);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
public:
    // Puts the last value in range back into the box; the text that was typed.
    QString Restore();
};

} // namespace grid
