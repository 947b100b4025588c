// Band captions above a grid's column header: each band spans its visible columns (which should be
// next to each other); a band whose columns are all hidden is not shown. The bands follow the header
// whenever it is drawn, so a column the header stretches by itself (the last one over the empty
// space) carries its band along.
#pragma once

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace grid {

struct Band {
    QString caption;
    QList<int> columns; // source columns
};

class BandBar : public QWidget {
    Q_OBJECT
public:
    explicit BandBar(QHeaderView *header, QWidget *parent = nullptr);
    void SetBands(const QList<Band> &bands);
    const QList<Band> &Bands() const { return bands_; }
    void SetLeftOffset(std::function<int()> offset) { offset_ = std::move(offset); }
    void Refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QHeaderView> header_;
    std::function<int()> offset_;
    QList<Band> bands_;
    QList<QLabel *> labels_;
};

} // namespace grid
