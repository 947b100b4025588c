// How long work without a window (building the scale files, the exchange with a scale, reading the
// files back) shows itself on the window that started it: that window's two progress bars, the
// per-file bar pbProc and the whole-operation bar pbTotal, and its message boxes.
//
// While a bar runs its window is busy (controls disabled, no closing); Stop() frees it, and the work
// calls it on every way out. Texts are UTF-8 with LF CR line breaks. The program's implementation is
// TWindowProgress (startup/unitWindowProgress.h); tests record the calls.
//
// Threads: the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace core {

enum class Bar {
    kFile,  // pbProc: the file being written, sent or read
    kTotal, // pbTotal: the whole operation
};

class Progress {
public:
    virtual ~Progress() = default;

    // Shows the bar from 0 to `maximum`, at 0, with the caption (an empty caption: none of its own).
    virtual void Start(Bar bar, int64_t maximum, const std::string &caption) = 0;
    // Advances the bar by one.
    virtual void Step(Bar bar) = 0;
    // Puts the bar at `position`; a maximum other than 0 replaces the bar's maximum first.
    virtual void Move(Bar bar, int64_t position, int64_t maximum = 0) = 0;
    // Replaces the bar's caption.
    virtual void Caption(Bar bar, const std::string &caption) = 0;
    // Stops both bars (hidden, emptied) and frees the window.
    virtual void Stop() = 0;
    // Lets the window process what is pending (painting, input, the device library's reports). Loops
    // call it after every step (the window's implementation does the work at most about every 20 ms,
    // so a call costs next to nothing); code that runs inside a message handler does not.
    virtual void KeepAlive() = 0;

    // An error box with one OK button.
    virtual void ErrorBox(const std::string &text) = 0;
    // A plain message box with one OK button.
    virtual void PlainBox(const std::string &text) = 0;

    // Offers the operator to stop the work: while offered, the window shows a button with `caption`
    // beside its bars that stays usable while the rest of the window is busy, and pressing it calls
    // `cancel` (on the window thread, from the event loop, never from inside the work's own steps).
    // An empty `cancel` withdraws the offer, and so does Stop(). Without a window nothing is shown.
    virtual void OfferCancel(const std::string &caption, std::function<void()> cancel) {
        (void)caption;
        (void)cancel;
    }
};

// Shows nothing: for work run without a window (tools, benchmarks), and the engine between exchanges.
class NoProgress : public Progress {
public:
    void Start(Bar, int64_t, const std::string &) override {}
    void Step(Bar) override {}
    void Move(Bar, int64_t, int64_t) override {}
    void Caption(Bar, const std::string &) override {}
    void Stop() override {}
    void KeepAlive() override {}
    void ErrorBox(const std::string &) override {}
    void PlainBox(const std::string &) override {}
};

// The progress of work done inside a longer task, such as the import of the fetched totals inside the
// exchange that fetched them: it shows on the task's bars and boxes, but the task keeps its window
// busy until the task itself ends. Stop() leaves the bars to the task, and KeepAlive() does nothing,
// because the inner work runs inside one of the task's message handlers.
class NestedProgress : public Progress {
public:
    explicit NestedProgress(Progress &outer) : outer_(outer) {}
    void Start(Bar bar, int64_t maximum, const std::string &caption) override {
        outer_.Start(bar, maximum, caption);
    }
    void Step(Bar bar) override { outer_.Step(bar); }
    void Move(Bar bar, int64_t position, int64_t maximum) override { outer_.Move(bar, position, maximum); }
    void Caption(Bar bar, const std::string &caption) override { outer_.Caption(bar, caption); }
    void Stop() override {}
    void KeepAlive() override {}
    void ErrorBox(const std::string &text) override { outer_.ErrorBox(text); }
    void PlainBox(const std::string &text) override { outer_.PlainBox(text); }

private:
    Progress &outer_;
};

} // namespace core
