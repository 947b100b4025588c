// The filter bar of a grid: shows the active filter as text, switches it off and on, and clears it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace grid {

class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget *parent = nullptr);
    void Show(const QString &text, bool active);
    QString Text() const { return label_->text(); }

signals:
    void ActiveToggled(bool active);
    void ClearRequested();

private:
    QCheckBox *active_;
    QLabel *label_;
    QToolButton *clear_;
};

} // namespace grid
