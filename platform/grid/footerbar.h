// The footer of a grid: one label under each visible column, holding its summary (row count, sum).
// Labels (not painting) so that the values are readable by accessibility tools.
#pragma once

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace grid {

class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(QHeaderView *header, int leftOffset, QWidget *parent = nullptr);
    void SetTextSource(std::function<QString(int column)> source) { source_ = std::move(source); }
    void SetLeftOffset(std::function<int()> offset) { offset_ = std::move(offset); }
    // Recomputes the texts and places the labels.
    void Refresh();
    QString Text(int column) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QHeaderView> header_;
    std::function<QString(int)> source_;
    std::function<int()> offset_;
    QList<QLabel *> labels_;
};

} // namespace grid
