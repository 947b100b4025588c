// Message windows: per-window queues of sent and posted messages, one process-wide lock.
#include "winmsg.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct ThreadState {
    std::condition_variable cv;
    std::vector<HWND> owned;
};

struct SentItem {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadState> sender;
};

struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct Window {
    HWND id = 0;
    WNDPROC proc = nullptr;
    void *ctx = nullptr;
    std::thread::id owner;
    std::shared_ptr<ThreadState> ownerState;
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    int wakeFd = -1;
    bool alive = true;
};

std::mutex g_mu;
std::map<HWND, std::shared_ptr<Window>> g_windows;
HWND g_nextId = 0x10;

std::shared_ptr<ThreadState> &threadState() {
    thread_local std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
    return state;
}

std::shared_ptr<Window> findLocked(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

void signalLocked(Window &w) {
    uint64_t one = 1;
    if (w.wakeFd >= 0) {
        ssize_t r = write(w.wakeFd, &one, sizeof one);
        (void)r;
    }
    w.ownerState->cv.notify_all();
}

void drainIfIdleLocked(Window &w) {
    if (w.wakeFd >= 0 && w.posted.empty() && w.sent.empty()) {
        uint64_t value;
        ssize_t r = read(w.wakeFd, &value, sizeof value);
        (void)r;
    }
}

// Runs one sent message of the window; called with the lock held, returns with it held.
void runSent(std::unique_lock<std::mutex> &lock, const std::shared_ptr<Window> &w) {
    std::shared_ptr<SentItem> item = w->sent.front();
    w->sent.pop_front();
    lock.unlock();
    LRESULT result = w->proc(w->id, item->msg, item->wParam, item->lParam, w->ctx);
    lock.lock();
    if (!item->done) {
        item->result = result;
        item->done = true;
        item->sender->cv.notify_all();
    }
}

// Runs messages sent to any window of the calling thread; lock held. True when it ran one.
bool runOwnSent(std::unique_lock<std::mutex> &lock) {
    auto &state = threadState();
    for (HWND id : std::vector<HWND>(state->owned)) {
        auto w = findLocked(id);
        if (w && !w->sent.empty()) {
            runSent(lock, w);
            drainIfIdleLocked(*w);
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" {

HWND CreateMessageWindow(WNDPROC proc, void *ctx) {
    if (!proc)
        return 0;
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return 0;
    auto w = std::make_shared<Window>();
    w->proc = proc;
    w->ctx = ctx;
    w->owner = std::this_thread::get_id();
    w->ownerState = threadState();
    w->wakeFd = fd;
    std::lock_guard<std::mutex> lock(g_mu);
    w->id = g_nextId;
    g_nextId += 0x10;
    g_windows[w->id] = w;
    w->ownerState->owned.push_back(w->id);
    return w->id;
}

void DestroyMessageWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w)
        return;
    g_windows.erase(hwnd);
    w->alive = false;
    for (auto &item : w->sent) {
        item->result = 0;
        item->done = true;
        item->sender->cv.notify_all();
    }
    w->sent.clear();
    w->posted.clear();
    auto &owned = w->ownerState->owned;
    owned.erase(std::remove(owned.begin(), owned.end(), hwnd), owned.end());
    if (w->wakeFd >= 0) {
        close(w->wakeFd);
        w->wakeFd = -1;
    }
    w->ownerState->cv.notify_all();
}

int IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mu);
    return findLocked(hwnd) ? 1 : 0;
}

int PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w)
        return 0;
    w->posted.push_back({msg, wParam, lParam});
    signalLocked(*w);
    return 1;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w)
        return 0;
    if (w->owner == std::this_thread::get_id()) {
        lock.unlock();
        return w->proc(hwnd, msg, wParam, lParam, w->ctx);
    }
    auto item = std::make_shared<SentItem>();
    item->msg = msg;
    item->wParam = wParam;
    item->lParam = lParam;
    item->sender = threadState();
    w->sent.push_back(item);
    signalLocked(*w);
    w.reset();
    while (!item->done) {
        if (runOwnSent(lock))
            continue;
        item->sender->cv.wait(lock);
    }
    return item->result;
}

int PumpMessages(HWND hwnd, int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w || w->owner != std::this_thread::get_id())
        return 0;
    auto pending = [&] { return !w->alive || !w->sent.empty() || !w->posted.empty(); };
    if (timeoutMs < 0)
        w->ownerState->cv.wait(lock, pending);
    else if (timeoutMs > 0)
        w->ownerState->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pending);

    int count = 0;
    while (w->alive && !w->sent.empty()) {
        runSent(lock, w);
        ++count;
    }
    // Posted messages that arrive while these run wait for the next pump.
    size_t n = w->posted.size();
    for (size_t i = 0; i < n && w->alive && !w->posted.empty(); ++i) {
        Posted p = w->posted.front();
        w->posted.pop_front();
        lock.unlock();
        w->proc(w->id, p.msg, p.wParam, p.lParam, w->ctx);
        lock.lock();
        ++count;
        while (w->alive && !w->sent.empty()) {
            runSent(lock, w);
            ++count;
        }
    }
    if (w->alive)
        drainIfIdleLocked(*w);
    return count;
}

int MessageWakeFd(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    return w ? w->wakeFd : -1;
}

} // extern "C"
