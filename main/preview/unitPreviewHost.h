// How a window embeds the preview frame: in a splitter splPreview whose open state (1 open, 0 closed)
// is a setting of the reference database, one key per window (splStdLabel, splLabelSR, splLabelRV,
// splLabelDetail, splPLU, splPLUCard, splKeyDetailCard).
//
//   - Creation reads the key: 1 opens the splitter and starts a 100 ms timer, anything else closes it.
//     The timer waits until the window is visible, stops and draws the preview once, so the first
//     drawing never delays the window's showing.
//   - Opening the splitter repaints the window and draws; while it is closed RefreshPreview does
//     nothing, so a host calls RefreshPreview on every change of its current row.
//   - After the modal run the host calls SaveState: 1 when the splitter is open, 0 when closed.
//
// The host gives its own drawing (RenderLabelPreview with its label or product) as `draw`.
//
// The splitter's layout is the same in every host: PlacePreviewFrame lays it out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QSplitter;
class QTimer;
class QWidget;
class TPreviewFrame;

// Lays out a window's splitter splPreview (made by the window, its own part built in it): horizontal,
// its children collapsible, the window's part `windowPart` first, taking the room the frame leaves,
// and a new preview frame beside it. Returns the frame.
TPreviewFrame *PlacePreviewFrame(QSplitter *splitter, QWidget *windowPart);

class TPreviewHost : public QObject {
    Q_OBJECT
public:
    // `splitter` holds `frame` as one of its widgets; `key` is the window's setting.
    TPreviewHost(QWidget *window, QSplitter *splitter, TPreviewFrame *frame, const QString &key,
                 std::function<void()> draw);

    bool IsOpen() const;
    // Opens or closes the splitter; opening repaints the window and draws.
    void SetOpen(bool open);
    // Draws when the splitter is open.
    void RefreshPreview();
    // Stores the splitter's state in the window's setting.
    bool SaveState() const;

    QTimer *tmrPreview = nullptr;

private:
    void tmrPreviewTimer();
    void splitterMoved();
    void SetSize(bool open);
    void Opened(); // the splitter's after-open event: repaint and draw

    QPointer<QWidget> window_;
    QSplitter *splitter_;
    TPreviewFrame *frame_;
    QString key_;
    std::function<void()> draw_;
    bool wasOpen_ = false;
    int openWidth_ = 0; // the frame's width when it was last open
};
