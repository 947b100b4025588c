/*
 * Keeps a window's preview splitter open or closed and draws the preview when it opens. The
 * splitter counts as open when the frame's width is above 0. SetSize sets the widths and remembers
 * the last open width in openWidth_, while wasOpen_ holds the last known state so that
 * splitterMoved can tell when a drag opens the splitter. The constructor reads the saved state,
 * and its timer puts the first drawing off until the window is visible.
 */
#include "unitPreviewHost.h"

#include "fraPreviewFrame.h"

#include "startup/dmMainData.h"

#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <numeric>

TPreviewFrame *PlacePreviewFrame(QSplitter *splitter, QWidget *windowPart) {
    splitter->setObjectName(QStringLiteral("splPreview"));
    splitter->setOrientation(Qt::Horizontal);
    // Collapsible, so dragging the frame shut gives it width 0, which IsOpen reads as closed.
    splitter->setChildrenCollapsible(true);
    auto *frame = new TPreviewFrame(splitter);
    splitter->addWidget(windowPart);
    splitter->addWidget(frame);
    // The window's part (index 0) takes any extra room when the splitter is resized.
    splitter->setStretchFactor(0, 1);
    return frame;
}

TPreviewHost::TPreviewHost(QWidget *window, QSplitter *splitter, TPreviewFrame *frame, const QString &key,
                           std::function<void()> draw)
    : QObject(window), window_(window), splitter_(splitter), frame_(frame), key_(key),
      draw_(std::move(draw)) {
    tmrPreview = new QTimer(this);
    tmrPreview->setObjectName(QStringLiteral("tmrPreview"));
    tmrPreview->setInterval(100);
    connect(tmrPreview, &QTimer::timeout, this, &TPreviewHost::tmrPreviewTimer);
    splitter_->setCollapsible(splitter_->indexOf(frame_), true);
    // The frame's size hint gives the open width until the frame has been open with a real width.
    openWidth_ = frame_->sizeHint().width();
    connect(splitter_, &QSplitter::splitterMoved, this, &TPreviewHost::splitterMoved);

    int state = 0;
    if (TMainData *data = TMainData::Instance())
        data->GetSystemInt(key_, state, ckReference);
    SetSize(state == 1);
    wasOpen_ = state == 1;
    if (wasOpen_)
        tmrPreview->start();
}

bool TPreviewHost::IsOpen() const {
    const int index = splitter_->indexOf(frame_);
    const QList<int> sizes = splitter_->sizes();
    if (index < 0 || index >= sizes.size())
        return false;
    // A splitter never laid out nor sized has no sizes yet: its widgets are all shown.
    const bool unsized = std::all_of(sizes.begin(), sizes.end(), [](int s) { return s == 0; });
    return unsized || sizes[index] > 0;
}

void TPreviewHost::SetSize(bool open) {
    const int index = splitter_->indexOf(frame_);
    QList<int> sizes = splitter_->sizes();
    if (index < 0 || index >= sizes.size() || sizes.size() < 2)
        return;
    // Closing records the current width so that opening again restores it.
    if (!open && sizes[index] > 0)
        openWidth_ = sizes[index];
    const int total = std::max(std::accumulate(sizes.begin(), sizes.end(), 0), splitter_->width());
    // Example: total 1000 and openWidth_ 600 give the frame 500 and the other widget 500; closed,
    // the frame gets 0 and the other 1000. Several other widgets share the rest evenly, at least 1
    // each.
    const int frameSize = open ? std::min(openWidth_, total / 2) : 0;
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == index ? frameSize : std::max(1, (total - frameSize) / int(sizes.size() - 1));
    splitter_->setSizes(sizes);
}

void TPreviewHost::SetOpen(bool open) {
    // Asking for the state the splitter already has changes nothing and draws nothing.
    if (open == IsOpen())
        return;
    SetSize(open);
    wasOpen_ = open;
    if (open)
        Opened();
}

void TPreviewHost::Opened() {
    if (window_)
        window_->repaint();
    draw_();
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
    // The timer keeps firing every 100 ms until the window is visible and stops only then.
    if (!window_ || !window_->isVisible())
        return;
    tmrPreview->stop();
    // Draws only when the splitter is still open.
    RefreshPreview();
}

void TPreviewHost::splitterMoved() {
    const bool open = IsOpen();
    // Only a change from closed to open draws; a drag that keeps it open, or closes it, only
    // updates wasOpen_.
    const bool opened = open && !wasOpen_;
    wasOpen_ = open;
    if (opened)
        Opened();
}
