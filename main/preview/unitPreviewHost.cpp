#include "unitPreviewHost.h"

#include "fraPreviewFrame.h"

#include "startup/dmMainData.h"

#include <QSplitter>
#include <QTimer>

TPreviewHost::TPreviewHost(QWidget *window, QSplitter *splitter, TPreviewFrame *frame, const QString &key,
                           std::function<void()> draw)
    : QObject(window), window_(window), splitter_(splitter), frame_(frame), key_(key), draw_(std::move(draw)) {
    tmrPreview = new QTimer(this);
    tmrPreview->setObjectName(QStringLiteral("tmrPreview"));
    tmrPreview->setInterval(100);
    connect(tmrPreview, &QTimer::timeout, this, &TPreviewHost::tmrPreviewTimer);
    splitter_->setCollapsible(splitter_->indexOf(frame_), true);
    openWidth_ = frame_->sizeHint().width();
    connect(splitter_, &QSplitter::splitterMoved, this, &TPreviewHost::splitterMoved);

    int state = 0;
    if (TMainData *data = TMainData::Instance())
        data->GetSystemInt(key_, state, ckReference);
    const bool open = state == 1;
    QList<int> sizes = splitter_->sizes();
    const int index = splitter_->indexOf(frame_);
    if (!open && index >= 0 && index < sizes.size()) {
        sizes[index] = 0;
        splitter_->setSizes(sizes);
    }
    frame_->setVisible(open);
    wasOpen_ = open;
    if (open)
        tmrPreview->start();
}

bool TPreviewHost::IsOpen() const {
    const int index = splitter_->indexOf(frame_);
    if (!frame_->isVisibleTo(splitter_) || index < 0)
        return false;
    // A splitter not laid out yet has no sizes: the frame counts as open while it is shown.
    const QList<int> sizes = splitter_->sizes();
    return index >= sizes.size() || sizes[index] > 0 || !splitter_->isVisible();
}

void TPreviewHost::SetOpen(bool open) {
    const int index = splitter_->indexOf(frame_);
    if (open == IsOpen())
        return;
    if (!open && frame_->width() > 0)
        openWidth_ = frame_->width();
    frame_->setVisible(open);
    QList<int> sizes = splitter_->sizes();
    if (index >= 0 && index < sizes.size()) {
        sizes[index] = open ? openWidth_ : 0;
        splitter_->setSizes(sizes);
    }
    wasOpen_ = open;
    if (open) {
        if (window_)
            window_->repaint();
        draw_();
    }
}

void TPreviewHost::RefreshPreview() {
    if (IsOpen())
        draw_();
}

bool TPreviewHost::SaveState() const {
    TMainData *data = TMainData::Instance();
    return data && data->SetSystemInt(key_, IsOpen() ? 1 : 0, ckReference);
}

void TPreviewHost::tmrPreviewTimer() {
    if (!window_ || !window_->isVisible())
        return;
    tmrPreview->stop();
    RefreshPreview();
}

void TPreviewHost::splitterMoved() {
    const bool open = IsOpen();
    if (open && !wasOpen_) {
        wasOpen_ = true;
        if (window_)
            window_->repaint();
        draw_();
    }
    wasOpen_ = open;
}
