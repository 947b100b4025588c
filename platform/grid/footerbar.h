// The footer of a grid: one label under each visible column, holding its summary (row count, sum).
// Labels (not painting) so that the values are readable by accessibility tools. A figure wider than
// its column ends in "…" (the whole of it in the tool tip and the accessible name), never cut; the
// grid widens a column to its figure (NeededWidth). The labels follow the header whenever it is drawn.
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
    // Places the labels under their columns again, with the texts last computed.
    void Place();
    QString Text(int column) const;
    // The text of a column as last computed (empty for none).
    QString Computed(int column) const { return texts_.value(column); }
    // The width a column needs for its label to show `text` whole.
    int NeededWidth(const QString &text) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QHeaderView> header_;
    std::function<QString(int)> source_;
    std::function<int()> offset_;
    QList<QLabel *> labels_;
    QStringList texts_; // by column, as last computed
};

} // namespace grid
