// One label picture at its full size, one screen pixel per printer dot, in a window without border or
// caption; a click anywhere on the picture closes it.
#pragma once

#include "startup/frmSimpleForm.h"

#include <QImage>

class QLabel;

class TPreviewForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TPreviewForm(const QImage &picture, QWidget *parent = nullptr);

    QLabel *imgWatch = nullptr;
    const QImage &Picture() const { return picture_; }

    void imgWatchClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage picture_;
};

// ShowPreviewForm: opens the window modally on a copy of the picture; true only when it ends with OK,
// which a click never gives (callers ignore the result).
bool ShowPreviewForm(const QImage &picture);
