// The progress of windowless work (core/unitProgress.h) on a window: its two bars pbProc (file) and
// pbTotal (total), driven by the data module's progress services, and its message boxes through the
// window's translation component.
//
// A bar is redrawn only when what it shows changes (its integer percentage, its caption), by the event
// loop, and KeepAlive() processes pending events at most about every 20 ms: work may step and keep
// alive as often as it likes. Both bars belong to one window derived from TSimpleForm; while a bar
// runs that window is busy (client panel panForm disabled, closing refused). Stop(), and the
// destructor, stop both bars and free the window (RunInsideHandler: see there). Either bar may be null, and
// so may the translation component (boxes then go straight to the dialog service). Window thread only.
//
// An offer to stop the work (OfferCancel) shows as a button "btnCancelWork" over the right end of the
// total bar (the file bar when there is none). It belongs to the window itself, not to its client
// panel, so it stays usable while the window is busy; it follows the bar when the window is resized.
#pragma once

#include "core/unitProgress.h"
#include "lang/translator.h"

#include <QPointer>
#include <QProgressBar>

#include <memory>

class TWindowProgress : public core::Progress {
public:
    // What a running bar shows besides its caption.
    enum class BarText {
        kCaptionAndPercent, // "caption 45%", or the percentage alone without a caption
        kCaption,           // the caption alone
    };

    TWindowProgress(QProgressBar *fileBar, QProgressBar *totalBar, const lang::Translator *texts,
                    BarText barText = BarText::kCaptionAndPercent);
    ~TWindowProgress() override;
    TWindowProgress(const TWindowProgress &) = delete;
    TWindowProgress &operator=(const TWindowProgress &) = delete;

    void Start(core::Bar bar, int64_t maximum, const std::string &caption) override;
    void Step(core::Bar bar) override;
    void Move(core::Bar bar, int64_t position, int64_t maximum = 0) override;
    void Caption(core::Bar bar, const std::string &caption) override;
    void Stop() override;
    void KeepAlive() override;
    void ErrorBox(const std::string &text) override;
    void PlainBox(const std::string &text) override;
    void OfferCancel(const std::string &caption, std::function<void()> cancel) override;

    // What the bars show besides their captions from the next Start or Caption on; returns what they
    // showed before. Work that runs on a caller's progress with captions of its own (the scale-file
    // builder) sets it for its length.
    BarText SetBarText(BarText barText);

    // For short work that runs inside one of the window's message handlers (the label preview's
    // drawing): its bars leave the window free (no disabled client panel, which would take the focus
    // from the control the operator is on, no hourglass), and a stopped bar stays shown, emptied.
    void RunInsideHandler();

private:
    class CancelOffer;
    QProgressBar *Of(core::Bar bar) const;
    QString BarFormat(const std::string &caption) const;

    QPointer<QProgressBar> file_, total_;
    const lang::Translator *texts_;
    BarText barText_;
    bool stayShown_ = false;
    std::unique_ptr<CancelOffer> cancel_;
};
