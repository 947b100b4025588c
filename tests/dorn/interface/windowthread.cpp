/*
 * Runs a message window on a thread of its own and records each message it receives as a Note. The
 * constructor blocks until that thread has created the window and handed over its handle. The
 * thread then loops: under mutex_ it checks destroy_ and stop_, and outside the lock it pumps
 * messages. Proc turns each message into a Note, runs the hook, appends the Note to notes_ and
 * signals changed_. WaitUntil, WaitCount and DestroyWindow wait on changed_.
 */
#include "windowthread.h"

#include <future>

namespace {
constexpr UINT kSearch = WM_USER + 1;
constexpr UINT kSend = WM_USER + 6;
constexpr UINT kFetch = WM_USER + 7;
} // namespace

WindowThread::WindowThread() {
    std::promise<HWND> made;
    auto ready = made.get_future();
    // made is captured by reference; this only works because the constructor blocks in ready.get()
    // until set_value has run.
    thread_ = std::thread([this, &made] {
        HWND h = CreateMessageWindow(&WindowThread::Proc, this);
        made.set_value(h);
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                // h is zeroed after destroying, so the window is destroyed once and the loop then
                // only sleeps until stop_ is set.
                if (destroy_ && h) {
                    DestroyMessageWindow(h);
                    h = 0;
                    changed_.notify_all();
                }
                if (stop_)
                    break;
            }
            if (h)
                PumpMessages(h, 20);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Covers a stop while the window still exists.
        if (h)
            DestroyMessageWindow(h);
    });
    hwnd_ = ready.get();
}

WindowThread::~WindowThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

void WindowThread::DestroyWindow() {
    std::unique_lock lock(mutex_);
    destroy_ = true;
    changed_.wait(lock, [&] { return !IsWindow(hwnd_); });
}

void WindowThread::SetHook(std::function<void(const Note &)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

LRESULT WindowThread::Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void *ctx) {
    auto *self = static_cast<WindowThread *>(ctx);
    Note note;
    note.msg = msg;
    note.wParam = static_cast<intptr_t>(wParam);
    note.lParam = lParam;
    if ((msg == kSend || msg == kFetch) && wParam) {
        note.progress = true;
        note.recordAddress = wParam;
        // For these two messages a nonzero wParam is read as the address of a FileProgress, and
        // the record is copied into the Note by value.
        note.record = *reinterpret_cast<const FileProgress *>(wParam);
        // The Note's wParam becomes the record's nResult, as Note's field comment states; the
        // original address stays in recordAddress.
        note.wParam = note.record.nResult;
        note.filename = note.record.Filename ? note.record.Filename : "";
    }
    if (msg == kSearch && wParam == 1 && lParam) {
        note.answer = *reinterpret_cast<const SearchAnswer *>(lParam);
        note.address = note.answer.Address ? note.answer.Address : "";
    }
    // The hook is copied under the lock and called without it, so a hook that calls SetHook does
    // not deadlock on the non-recursive mutex_.
    std::function<void(const Note &)> hook;
    {
        std::lock_guard lock(self->mutex_);
        hook = self->hook_;
    }
    if (hook)
        hook(note);
    std::lock_guard lock(self->mutex_);
    self->notes_.push_back(note);
    self->changed_.notify_all();
    return 1;
}

bool WindowThread::WaitUntil(const std::function<bool(const std::vector<Note> &)> &pred,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(notes_); });
}

bool WindowThread::WaitCount(UINT msg, size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&](const std::vector<Note> &notes) {
            size_t n = 0;
            // Counts every note recorded since construction, so messages that came earlier also
            // count toward count.
            for (const Note &x : notes)
                n += x.msg == msg;
            return n >= count;
        },
        timeout);
}

std::vector<Note> WindowThread::Notes(UINT msg) {
    std::lock_guard lock(mutex_);
    std::vector<Note> out;
    for (const Note &n : notes_)
        if (n.msg == msg)
            out.push_back(n);
    return out;
}

std::vector<Note> WindowThread::All() {
    std::lock_guard lock(mutex_);
    return notes_;
}
