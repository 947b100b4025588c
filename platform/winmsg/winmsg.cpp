// Message windows: per-window queues of sent and posted messages under one process-wide lock.
//
// The lock guards only the tables and queues: no system call and no wake-up runs while it is held.
// Whoever changes what a sleeping thread waits for notes that thread under the lock and wakes it
// after the lock is released, and only a thread that really sleeps is woken. Each thread sleeps on a
// parker of its own (a futex word), so waking one thread never touches another.
//
// The wake descriptor of a window (an eventfd) is written only once somebody has asked for it, only
// when it is not readable already, and not while the owner sits in PumpMessages looking at that
// window's queues (it sees a new message anyway; when it leaves the pump with messages still
// pending, it makes the descriptor readable itself).
//
// A sent message wakes its window's owner as it is queued and its sender once its handler has
// returned, each only when that thread sleeps: at most one wake each way. Sent messages are taken from a free
// list under the lock, so queueing one costs no heap allocation once the list holds enough of them.
#include "winmsg.h"

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// One thread's sleep: Park waits until Unpark (or the time-out); an Unpark that comes first is kept.
class Parker {
public:
    void Unpark() {
        word_.store(1, std::memory_order_release);
        syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
    // timeoutMs < 0: no time-out. The caller checks its condition again after every return.
    void Park(int timeoutMs) {
        if (word_.exchange(0, std::memory_order_acquire) == 1)
            return;
        timespec rel{};
        if (timeoutMs >= 0) {
            rel.tv_sec = timeoutMs / 1000;
            rel.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        }
        syscall(SYS_futex, &word_, FUTEX_WAIT_PRIVATE, 0, timeoutMs >= 0 ? &rel : nullptr, nullptr, 0);
        word_.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<uint32_t> word_{0};
};

struct ThreadState {
    Parker parker;
    bool sleeping = false;   // parked or about to park (under the lock); a waker clears it
    std::vector<HWND> owned; // under the lock
};

struct SentItem {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uintptr_t key = 0;
    LRESULT result = 0;
    bool done = false;
    int refs = 0; // under the lock: the queue, the sender's handle, an owner running it
    std::shared_ptr<ThreadState> sender; // the thread that waits for it, once known
    SentItem *nextFree = nullptr;
};

struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct Window {
    ~Window() {
        if (wakeFd >= 0)
            close(wakeFd);
    }

    HWND id = 0;
    WNDPROC proc = nullptr;
    void *ctx = nullptr;
    std::thread::id owner;
    std::shared_ptr<ThreadState> ownerState;
    std::deque<Posted> posted;
    std::deque<SentItem *> sent;
    bool alive = true;
    // The owner is in PumpMessages for this window and looks at its queues before it runs a handler
    // or returns (under the lock).
    bool watched = false;

    // The wake descriptor, closed with the last reference to the window (a poster may be writing).
    int wakeFd = -1;
    bool fdWanted = false;           // handed out by MessageWakeFd (under the lock)
    std::atomic<int> fdSignalled{0}; // 1 from a write (made or on its way) until the owner drains it
    uint64_t fdOwed = 0;             // owner only: writes counted as drained that had not yet come
};

std::mutex g_mu;
std::map<HWND, std::shared_ptr<Window>> g_windows;
std::set<uintptr_t> g_cancelledKeys;
HWND g_nextId = 0x10;

// Sent messages no longer referenced, for reuse (under the lock).
SentItem *g_freeItems = nullptr;
size_t g_freeCount = 0;
constexpr size_t kMaxFreeItems = 256;

SentItem *newItemLocked() {
    SentItem *item = g_freeItems;
    if (item) {
        g_freeItems = item->nextFree;
        --g_freeCount;
        *item = SentItem{};
    } else {
        item = new SentItem;
    }
    return item;
}

void releaseLocked(SentItem *item) {
    if (--item->refs > 0)
        return;
    item->sender.reset();
    if (g_freeCount >= kMaxFreeItems) {
        delete item;
        return;
    }
    item->nextFree = g_freeItems;
    g_freeItems = item;
    ++g_freeCount;
}

std::shared_ptr<ThreadState> &threadState() {
    thread_local std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
    return state;
}

std::shared_ptr<Window> findLocked(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

// Makes the descriptor readable unless a write is made or on its way already.
void signalFd(Window &w) {
    if (w.fdSignalled.exchange(1) == 0) {
        uint64_t one = 1;
        ssize_t r = write(w.wakeFd, &one, sizeof one);
        (void)r;
    }
}

// Owner only, before it looks at the queues: takes back every write counted so far. A write still on
// its way is remembered and drained by a later call, so the descriptor is never left readable.
void drainFd(Window &w) {
    uint64_t expected = w.fdOwed + (w.fdSignalled.exchange(0) == 1 ? 1 : 0);
    if (!expected)
        return;
    uint64_t got = 0;
    if (read(w.wakeFd, &got, sizeof got) != static_cast<ssize_t>(sizeof got))
        got = 0;
    w.fdOwed = expected > got ? expected - got : 0;
}

// What must happen once the lock is released: threads to wake, descriptors to signal. The usual one
// or two are kept in place (no allocation); more go to a list.
class Wakes {
public:
    // Under the lock: a thread that sleeps is noted (once) and counts as awake from now on.
    void Thread(const std::shared_ptr<ThreadState> &t) {
        if (t && t->sleeping) {
            t->sleeping = false;
            if (nThreads_ < kInPlace)
                threads_[nThreads_++] = t;
            else
                moreThreads_.push_back(t);
        }
    }
    // Under the lock: a window that got a message its owner does not watch for.
    void Message(const std::shared_ptr<Window> &w) {
        Thread(w->ownerState);
        if (w->fdWanted && !w->watched) {
            if (nFds_ < kInPlace)
                fds_[nFds_++] = w;
            else
                moreFds_.push_back(w);
        }
    }
    // Without the lock.
    void Run() {
        for (size_t i = 0; i < nThreads_; ++i) {
            threads_[i]->parker.Unpark();
            threads_[i].reset();
        }
        nThreads_ = 0;
        for (auto &t : moreThreads_)
            t->parker.Unpark();
        moreThreads_.clear();
        for (size_t i = 0; i < nFds_; ++i) {
            signalFd(*fds_[i]);
            fds_[i].reset();
        }
        nFds_ = 0;
        for (auto &w : moreFds_)
            signalFd(*w);
        moreFds_.clear();
    }
    ~Wakes() { Run(); }

private:
    static constexpr size_t kInPlace = 2;
    std::shared_ptr<ThreadState> threads_[kInPlace];
    size_t nThreads_ = 0;
    std::vector<std::shared_ptr<ThreadState>> moreThreads_;
    std::shared_ptr<Window> fds_[kInPlace];
    size_t nFds_ = 0;
    std::vector<std::shared_ptr<Window>> moreFds_;
};

// Completes a sent message (under the lock); its sender is woken later.
void completeLocked(SentItem &item, LRESULT result, Wakes &wakes) {
    if (item.done)
        return;
    item.result = result;
    item.done = true;
    wakes.Thread(item.sender);
}

// Runs the first sent message of the window; the lock is held on entry and on return. Wakes that
// are due are run while the lock is released for the handler.
void runSent(std::unique_lock<std::mutex> &lock, const std::shared_ptr<Window> &w, Wakes &wakes) {
    SentItem *item = w->sent.front(); // the queue's reference, now the running owner's
    w->sent.pop_front();
    const bool watched = w->watched;
    w->watched = false;
    lock.unlock();
    wakes.Run();
    LRESULT result = w->proc(w->id, item->msg, item->wParam, item->lParam, w->ctx);
    lock.lock();
    w->watched = watched && w->alive;
    completeLocked(*item, result, wakes);
    releaseLocked(item);
}

// Runs one message sent to any window of the calling thread; lock held. True when it ran one.
bool runOwnSent(std::unique_lock<std::mutex> &lock, Wakes &wakes) {
    auto &state = threadState();
    for (HWND id : state->owned) {
        auto w = findLocked(id);
        if (w && !w->sent.empty()) {
            runSent(lock, w, wakes);
            return true;
        }
    }
    return false;
}

// Queues a sent message (under the lock) and returns it with a reference for its sender; nullptr
// when the window is gone or the key cancelled.
SentItem *queueLocked(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uintptr_t key, Wakes &wakes) {
    auto w = findLocked(hwnd);
    if (!w || (key && g_cancelledKeys.count(key)))
        return nullptr;
    SentItem *item = newItemLocked();
    item->msg = msg;
    item->wParam = wParam;
    item->lParam = lParam;
    item->key = key;
    item->refs = 2;
    w->sent.push_back(item);
    wakes.Message(w);
    return item;
}

// Waits until the item is done, running what is sent to the thread's own windows meanwhile; lock
// held on entry and on return.
LRESULT waitSent(std::unique_lock<std::mutex> &lock, SentItem *item, Wakes &wakes) {
    auto &me = threadState();
    item->sender = me;
    while (!item->done) {
        if (runOwnSent(lock, wakes))
            continue;
        me->sleeping = true;
        lock.unlock();
        wakes.Run();
        me->parker.Park(-1);
        lock.lock();
        me->sleeping = false;
    }
    const LRESULT result = item->result;
    releaseLocked(item);
    return result;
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
    Wakes wakes; // run after the lock is released
    std::shared_ptr<Window> w;
    std::lock_guard<std::mutex> lock(g_mu);
    w = findLocked(hwnd);
    if (!w)
        return;
    g_windows.erase(hwnd);
    w->alive = false;
    w->watched = false;
    for (SentItem *item : w->sent) {
        completeLocked(*item, 0, wakes);
        releaseLocked(item);
    }
    w->sent.clear();
    w->posted.clear();
    auto &owned = w->ownerState->owned;
    owned.erase(std::remove(owned.begin(), owned.end(), hwnd), owned.end());
    wakes.Thread(w->ownerState); // a pump of this window returns
}

int IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mu);
    return findLocked(hwnd) ? 1 : 0;
}

int PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wakes wakes;
    std::lock_guard<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w)
        return 0;
    w->posted.push_back({msg, wParam, lParam});
    wakes.Message(w);
    return 1;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wakes wakes;
    std::unique_lock<std::mutex> lock(g_mu);
    auto w = findLocked(hwnd);
    if (!w)
        return 0;
    if (w->owner == std::this_thread::get_id()) {
        lock.unlock();
        return w->proc(hwnd, msg, wParam, lParam, w->ctx);
    }
    w.reset();
    SentItem *item = queueLocked(hwnd, msg, wParam, lParam, 0, wakes);
    return item ? waitSent(lock, item, wakes) : 0;
}

uintptr_t BeginSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uintptr_t key) {
    Wakes wakes;
    std::lock_guard<std::mutex> lock(g_mu);
    return reinterpret_cast<uintptr_t>(queueLocked(hwnd, msg, wParam, lParam, key, wakes));
}

LRESULT FinishSendMessage(uintptr_t sent) {
    if (!sent)
        return 0;
    Wakes wakes;
    std::unique_lock<std::mutex> lock(g_mu);
    return waitSent(lock, reinterpret_cast<SentItem *>(sent), wakes);
}

int CancelSentMessages(uintptr_t key) {
    if (!key)
        return 0;
    Wakes wakes;
    std::lock_guard<std::mutex> lock(g_mu);
    g_cancelledKeys.insert(key);
    int withdrawn = 0;
    for (auto &entry : g_windows) {
        auto &queue = entry.second->sent;
        for (auto it = queue.begin(); it != queue.end();) {
            if ((*it)->key == key) {
                completeLocked(**it, 0, wakes);
                releaseLocked(*it);
                it = queue.erase(it);
                ++withdrawn;
            } else {
                ++it;
            }
        }
    }
    return withdrawn;
}

void ReleaseSentMessageKey(uintptr_t key) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_cancelledKeys.erase(key);
}

int PumpMessages(HWND hwnd, int timeoutMs) {
    auto &me = threadState();
    std::shared_ptr<Window> w;
    bool fd;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        w = findLocked(hwnd);
        if (!w || w->owner != std::this_thread::get_id())
            return 0;
        fd = w->fdWanted;
    }
    // Everything written so far is for messages that this pump runs, or leaves pending and signals.
    if (fd)
        drainFd(*w);

    Wakes wakes;
    std::unique_lock<std::mutex> lock(g_mu);
    w->watched = w->alive;
    auto pending = [&] { return !w->alive || !w->sent.empty() || !w->posted.empty(); };
    if (timeoutMs != 0 && !pending()) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pending()) {
            int left = -1;
            if (timeoutMs > 0) {
                auto ms =
                    std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                if (ms.count() <= 0)
                    break;
                left = static_cast<int>(ms.count());
            }
            me->sleeping = true;
            lock.unlock();
            wakes.Run();
            me->parker.Park(left);
            lock.lock();
            me->sleeping = false;
        }
    }

    int count = 0;
    while (w->alive && !w->sent.empty()) {
        runSent(lock, w, wakes);
        ++count;
    }
    // Posted messages that arrive while these run wait for the next pump.
    size_t n = w->posted.size();
    for (size_t i = 0; i < n && w->alive && !w->posted.empty(); ++i) {
        Posted p = w->posted.front();
        w->posted.pop_front();
        w->watched = false;
        lock.unlock();
        wakes.Run();
        w->proc(w->id, p.msg, p.wParam, p.lParam, w->ctx);
        lock.lock();
        w->watched = w->alive;
        ++count;
        while (w->alive && !w->sent.empty()) {
            runSent(lock, w, wakes);
            ++count;
        }
    }
    w->watched = false;
    fd = w->alive && w->fdWanted;
    lock.unlock();
    wakes.Run();
    if (fd) {
        // Nobody signals a message that came while this pump watched: leave the descriptor readable
        // exactly when something is still pending.
        drainFd(*w);
        bool left;
        {
            std::lock_guard<std::mutex> again(g_mu);
            left = w->alive && (!w->sent.empty() || !w->posted.empty());
        }
        if (left)
            signalFd(*w);
    }
    return count;
}

int MessageWakeFd(HWND hwnd) {
    std::shared_ptr<Window> w;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        w = findLocked(hwnd);
        if (!w)
            return -1;
        w->fdWanted = true;
        pending = !w->sent.empty() || !w->posted.empty();
    }
    if (pending)
        signalFd(*w);
    return w->wakeFd;
}

} // extern "C"
