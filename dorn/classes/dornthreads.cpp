#include "dornthreads.h"

#include "cntptr.h"
#include "dorn/dorni.h"
#include "dornclass.h"
#include "protocol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace dorn {
namespace {

std::atomic<int> g_failThreadStarts{0};
std::mutex g_timingMutex;
ProtocolTiming g_workerTiming;

ProtocolTiming WorkerTiming() {
    std::lock_guard lock(g_timingMutex);
    return g_workerTiming;
}

// A ticket of a worker: ended when its turn was taken, else given back, whichever way the worker
// leaves. After that the worker no longer touches the device.
class TicketGuard {
public:
    TicketGuard(CDevice &device, TurnQueue::Ticket ticket)
        : device_(device), queue_(device.Turns()), ticket_(ticket) {}
    ~TicketGuard() {
        if (ended_)
            return;
        if (waited_)
            queue_.End(ticket_);
        else
            queue_.Cancel(ticket_);
    }
    // Ends the turn with a notification that must be seen only once the device is free again; a
    // device being destroyed posts nothing (checked under the queue's lock, which the destroy
    // takes after marking the device).
    void EndWithPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        CDevice &device = device_;
        ended_ = true;
        queue_.End(ticket_, [&] {
            if (!device.Going())
                PostMessage(window, message, wParam, lParam);
        });
    }
    // Ends the turn together with the request's last sent notice: the notice is queued before the
    // next request of the device starts (so it comes before anything of that one), and a caller that
    // handles it finds the device free. Then waits for the handler, touching nothing of the device
    // (the caller may destroy it meanwhile; the key stays alive with its holder).
    void EndWithSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const NoticeKey &key) {
        CDevice &device = device_;
        ended_ = true;
        uintptr_t sent = 0;
        queue_.End(ticket_, [&] {
            if (!device.Going())
                sent = BeginSendMessage(window, message, wParam, lParam, key.Key());
        });
        FinishSendMessage(sent);
    }
    // Waits for the turn; false when the device is being destroyed (the exchange is skipped).
    bool Wait() {
        queue_.Wait(ticket_);
        waited_ = true;
        return !device_.Going();
    }
    TicketGuard(const TicketGuard &) = delete;
    TicketGuard &operator=(const TicketGuard &) = delete;

private:
    CDevice &device_;
    TurnQueue &queue_;
    TurnQueue::Ticket ticket_;
    bool waited_ = false;
    bool ended_ = false;
};

struct WorkerBlock {
    HWND window;
    UINT message;
    CDevice *device;
    TurnQueue::Ticket ticket;
};

struct ConnectBlock {
    HWND window;
    UINT message;
    CDevice *device;
    TurnQueue::Ticket ticket;
    std::unique_ptr<CPort> port;
};

struct ResetFilesBlock {
    HWND window;
    UINT message;
    uint16_t mask;
    CDevice *device;
    TurnQueue::Ticket ticket;
};

struct FileCloser {
    void operator()(std::FILE *f) const {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct FileBlock {
    HWND window;
    UINT message;
    uint8_t fileType;
    FilePtr file;
    std::string path;
    CDevice *device;
    TurnQueue::Ticket ticket;
    std::shared_ptr<NoticeKey> notices; // outlives the turn: the last notice is sent after it
};

LPARAM DeviceParam(CDevice *device) {
    return reinterpret_cast<LPARAM>(static_cast<DORN_DEVICE>(device));
}

// Runs a worker body; a failure of the library's classes ends it with -999 and no notification.
int Guarded(const std::function<int()> &body) {
    try {
        return body();
    } catch (...) {
        return DORN_E_INTERNAL;
    }
}

// Waits for the request's turn. False when the request gets nothing, not even the exchange: its window
// is gone (before or while it waited) or its device is being destroyed.
bool TakeTurnFor(TicketGuard &guard, HWND window) {
    return IsWindow(window) && guard.Wait() && IsWindow(window);
}

int ConnectThread(ConnectBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    if (!TakeTurnFor(guard, b.window))
        return -1;
    b.device->Connector().Install(std::move(b.port));
    b.device->Connector().SetTimeouts(10, 500, 500);
    if (b.device->Connector().Open() != 1) {
        b.device->CloseLink();
        guard.EndWithPost(b.window, b.message, static_cast<WPARAM>(DORN_E_OPEN), DeviceParam(b.device));
        return DORN_E_OPEN;
    }
    b.device->SetConnected(true);
    guard.EndWithPost(b.window, b.message, DORN_SUCCESS, DeviceParam(b.device));
    return 0;
}

int DisconnectThread(WorkerBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    // No window check: the link is closed in any case (by the destroy, when the device is going).
    if (!guard.Wait())
        return -1;
    b.device->CloseLink();
    if (IsWindow(b.window))
        guard.EndWithPost(b.window, b.message, DORN_SUCCESS, DeviceParam(b.device));
    return 0;
}

int GetStatusThread(WorkerBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    if (!TakeTurnFor(guard, b.window))
        return -1;
    uint32_t mask = 0;
    CProtocol protocol(&b.device->Connector(), WorkerTiming());
    if (protocol.CmdTCPGetStatus(&mask) == 1) {
        b.device->SetFileMask(static_cast<int32_t>(mask));
        guard.EndWithPost(b.window, b.message, DORN_SUCCESS, DeviceParam(b.device));
        return 0;
    }
    b.device->SetFileMask(-1);
    guard.EndWithPost(b.window, b.message, static_cast<WPARAM>(DORN_E_EXCHANGE), DeviceParam(b.device));
    return DORN_E_EXCHANGE;
}

int ResetFilesThread(ResetFilesBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    if (!TakeTurnFor(guard, b.window))
        return -1;
    uint32_t answer = 0;
    CProtocol protocol(&b.device->Connector(), WorkerTiming());
    if (protocol.CmdTCPResetFiles(&answer, b.mask) == 1) {
        b.device->SetFileMask(static_cast<int32_t>(answer));
        guard.EndWithPost(b.window, b.message, DORN_SUCCESS, DeviceParam(b.device));
        return 0;
    }
    b.device->SetFileMask(-1);
    guard.EndWithPost(b.window, b.message, static_cast<WPARAM>(DORN_E_EXCHANGE), DeviceParam(b.device));
    return DORN_E_EXCHANGE;
}

// The notices of a file. The worker keeps one FileProgress record on its stack for its whole run; its
// address is the WParam of every notice of the file. Each notice is sent: the worker waits inside it
// until the caller's handler has returned, and only then exchanges the next block, so the record
// stays as it was for the whole handler and a caller that stops the transfer from a handler (a new
// Dorn_Connect, a destroy) stops it at the next block.

// A block's notice. Nothing is sent for a device being destroyed, and a notice that still waits for
// its window when the destroy comes is withdrawn (the destroyer may be the window's own thread).
void Notify(const FileBlock &b, FileProgress &record) {
    if (b.device->Going())
        return;
    FinishSendMessage(BeginSendMessage(b.window, b.message, reinterpret_cast<WPARAM>(&record),
                                       DeviceParam(b.device), b.notices->Key()));
}

// The last notice of a file, sent as the turn ends.
void NotifyLast(TicketGuard &guard, const FileBlock &b, FileProgress &record) {
    guard.EndWithSend(b.window, b.message, reinterpret_cast<WPARAM>(&record), DeviceParam(b.device),
                      *b.notices);
}

int SendFileThread(FileBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    if (!IsWindow(b.window))
        return -1;
    FileProgress record{};
    record.Filename = b.path.c_str();
    record.FileType = b.fileType;
    // A device being destroyed, or a window that went while the request waited for its turn, gets
    // nothing, not even the exchange.
    if (!guard.Wait() || !IsWindow(b.window))
        return -1;

    std::FILE *f = b.file.get();
    uint64_t size = 0;
    if (fseeko(f, 0, SEEK_END) == 0) {
        off_t end = ftello(f);
        size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    fseeko(f, 0, SEEK_SET);
    uint64_t blocks = size / kMaxBlockData + (size % kMaxBlockData ? 1 : 0);
    if (blocks > kMaxFileBlocks) {
        // Block numbers are 16-bit: such a file cannot be sent at all.
        record.nResult = DORN_E_EXCHANGE;
        NotifyLast(guard, b, record);
        return DORN_E_EXCHANGE;
    }
    const uint16_t nums = static_cast<uint16_t>(blocks);
    record.nTotalCount = nums;
    CProtocol protocol(&b.device->Connector(), WorkerTiming());
    uint8_t data[kMaxBlockData];
    for (uint32_t cur = 1; cur <= nums; ++cur) {
        if (b.device->Going())
            return DORN_E_EXCHANGE; // destroyed mid-file: stop at the block boundary, unreported
        size_t got = std::fread(data, 1, sizeof data, f);
        record.nCurrentNum = static_cast<uint16_t>(cur);
        if (std::ferror(f)) {
            // A block that cannot be read is not sent short: the device would keep a wrong file.
            record.nResult = DORN_E_EXCHANGE;
            NotifyLast(guard, b, record);
            return DORN_E_EXCHANGE;
        }
        FileBlockHeader header;
        header.FileType = b.fileType;
        header.Nums = nums;
        header.CurNum = static_cast<uint16_t>(cur);
        header.DataLen = static_cast<uint16_t>(got);
        int accepted = 0;
        FileBlockRef answer;
        if (protocol.CmdTCPDFile(&header, data, &accepted, &answer) != 1 || accepted != 1) {
            record.nResult = DORN_E_EXCHANGE;
            NotifyLast(guard, b, record);
            return DORN_E_EXCHANGE;
        }
        record.nResult = DORN_SUCCESS;
        Notify(b, record);
    }
    b.file.reset();
    record.nResult = DORN_OK;
    NotifyLast(guard, b, record);
    return 0;
}

// Whether a fetched block fits the file that the first block announced: every block before the last
// carries 1,024 bytes, and every block states the block count of the first. A block that does not is
// damaged (a scale that lost part of the file); taking it would give a short file, or one with a
// piece missing, that reads as whole.
bool FitsTheFile(const FileBlockHeader &header, uint32_t cur, uint32_t count) {
    if (cur > 1 && header.Nums != count)
        return false;
    return cur >= count || header.DataLen == kMaxBlockData;
}

int GetFileThread(FileBlock &b) {
    TicketGuard guard(*b.device, b.ticket);
    if (!IsWindow(b.window)) {
        b.file.reset();
        return -1;
    }
    FileProgress record{};
    record.Filename = b.path.c_str();
    record.FileType = b.fileType;
    // A device being destroyed, or a window that went while the request waited for its turn, gets
    // nothing, not even the exchange.
    if (!guard.Wait() || !IsWindow(b.window))
        return -1;

    CProtocol protocol(&b.device->Connector(), WorkerTiming());
    uint8_t data[kMaxBlockData];
    uint32_t count = 1;
    for (uint32_t cur = 1; cur <= count; ++cur) {
        if (b.device->Going())
            return DORN_E_EXCHANGE; // destroyed mid-file: stop at the block boundary, unreported
        FileBlockRef request;
        request.FileType = b.fileType;
        request.Nums = 0;
        request.CurNum = static_cast<uint16_t>(cur);
        FileBlockHeader header{};
        int error = 0;
        record.nCurrentNum = static_cast<uint16_t>(cur);
        if (protocol.CmdTCPRFile(&request, &error, &header, data) != 1) {
            record.nResult = DORN_E_EXCHANGE;
            record.nTotalCount = 0;
            Notify(b, record);
            break;
        }
        record.nTotalCount = header.Nums;
        if (error) {
            // Only a refusal of the first block means the device has no such file; a refusal after
            // data has arrived leaves a partial file, which must not pass as a whole one.
            record.nResult = cur == 1 ? DORN_E_NO_FILE : DORN_E_EXCHANGE;
            Notify(b, record);
            break;
        }
        if (cur == 1)
            count = header.Nums;
        size_t length = std::min<size_t>(header.DataLen, kMaxBlockData);
        if (!FitsTheFile(header, cur, count) ||
            (length && std::fwrite(data, 1, length, b.file.get()) != length)) {
            record.nResult = DORN_E_EXCHANGE;
            Notify(b, record);
            break;
        }
        record.nResult = DORN_SUCCESS;
        Notify(b, record);
    }
    b.file.reset();
    record.nResult = DORN_OK;
    NotifyLast(guard, b, record);
    return 0;
}

template <class Block, class Body> int32_t Launch(std::unique_ptr<Block> block, Body body) {
    CDevice *device = block->device;
    TurnQueue::Ticket ticket = block->ticket;
    Block *raw = block.get();
    bool started = StartThread([raw, body] {
        std::unique_ptr<Block> owned(raw);
        Guarded([&] { return body(*owned); });
    });
    if (!started) {
        device->Turns().Cancel(ticket);
        return DORN_E_ARGUMENT;
    }
    block.release();
    return DORN_OK;
}

bool TakeTicket(CDevice &device, TurnQueue::Ticket &ticket) {
    return device.Turns().Take(ticket);
}

} // namespace

namespace {

// Every thread the library starts is kept here until it has ended and been joined, so that unloading
// the library can wait until none of them runs its code any more. Made at the first start and freed by
// JoinWorkerThreads at unload, so it does not depend on the order of static clean-up.
struct WorkerThreads {
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

// Told by every thread as its body returns; shared with the threads, so that one left running at
// unload never touches freed memory.
struct ThreadEnds {
    std::mutex mutex;
    std::condition_variable ended;
};

std::mutex g_workersMutex; // guards making and freeing the registry
WorkerThreads *g_workers = nullptr;
std::shared_ptr<ThreadEnds> g_ends = std::make_shared<ThreadEnds>();

WorkerThreads &Workers() {
    std::lock_guard lock(g_workersMutex);
    if (!g_workers)
        g_workers = new WorkerThreads;
    return *g_workers;
}

// Joins the threads whose bodies have returned (they are only leaving); the registry's lock is held.
void JoinEndedLocked(WorkerThreads &w) {
    for (auto it = w.entries.begin(); it != w.entries.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = w.entries.erase(it);
        } else {
            ++it;
        }
    }
}

// The searches running, by their targets (see NewSearch); the library's going state.
std::mutex g_searchMutex;
std::set<SearchTarget *> g_searches;
std::atomic<bool> g_libraryGoing{false};

uintptr_t SearchKey(const SearchTarget *target) {
    return reinterpret_cast<uintptr_t>(target);
}

} // namespace

bool StartThread(std::function<void()> body) {
    int fail = g_failThreadStarts.load();
    while (fail > 0 && !g_failThreadStarts.compare_exchange_weak(fail, fail - 1)) {
    }
    if (fail > 0)
        return false;
    try {
        WorkerThreads &w = Workers();
        std::lock_guard lock(w.mutex);
        JoinEndedLocked(w);
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([body = std::move(body), done, ends = g_ends] {
            try {
                body();
            } catch (...) {
            }
            {
                std::lock_guard endLock(ends->mutex);
                done->store(true);
            }
            ends->ended.notify_all();
        });
        w.entries.push_back({std::move(thread), std::move(done)});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void JoinWorkerThreads(std::chrono::milliseconds bound) {
    WorkerThreads *w = nullptr;
    {
        std::lock_guard lock(g_workersMutex);
        std::swap(w, g_workers);
    }
    if (!w)
        return;
    std::vector<WorkerThreads::Entry> all;
    {
        std::lock_guard lock(w->mutex);
        all.swap(w->entries);
    }
    {
        std::unique_lock lock(g_ends->mutex);
        g_ends->ended.wait_for(lock, bound, [&] {
            for (auto &entry : all)
                if (!entry.done->load())
                    return false;
            return true;
        });
    }
    for (auto &entry : all) {
        if (!entry.thread.joinable())
            continue;
        if (entry.done->load())
            entry.thread.join();
        else
            entry.thread.detach(); // stuck past the bound (a handler that never returns)
    }
    delete w;
}

SearchTarget *NewSearch(HWND window, UINT message) {
    // The device list's end at unload is what ends the searches: it must exist by then.
    DeviceList::Instance();
    std::lock_guard lock(g_searchMutex);
    if (g_libraryGoing.load())
        return nullptr;
    auto *target = new SearchTarget{window, message};
    g_searches.insert(target);
    return target;
}

void DropSearch(SearchTarget *target) {
    std::lock_guard lock(g_searchMutex);
    g_searches.erase(target);
    ReleaseSentMessageKey(SearchKey(target));
    delete target;
}

void EndSearches() {
    std::lock_guard lock(g_searchMutex);
    g_libraryGoing.store(true);
    for (SearchTarget *target : g_searches)
        CancelSentMessages(SearchKey(target));
}

bool LibraryGoing() {
    return g_libraryGoing.load();
}

int32_t StartConnect(CDevice &device, HWND window, UINT message, uint64_t ticket,
                     std::unique_ptr<CPort> port) {
    return Launch(
        std::unique_ptr<ConnectBlock>(new ConnectBlock{window, message, &device, ticket, std::move(port)}),
        ConnectThread);
}

int32_t StartDisconnect(CDevice &device, HWND window, UINT message) {
    TurnQueue::Ticket ticket;
    if (!TakeTicket(device, ticket))
        return DORN_E_ARGUMENT;
    return Launch(std::unique_ptr<WorkerBlock>(new WorkerBlock{window, message, &device, ticket}),
                  DisconnectThread);
}

int32_t StartGetStatus(CDevice &device, HWND window, UINT message) {
    TurnQueue::Ticket ticket;
    if (!TakeTicket(device, ticket))
        return DORN_E_ARGUMENT;
    return Launch(std::unique_ptr<WorkerBlock>(new WorkerBlock{window, message, &device, ticket}),
                  GetStatusThread);
}

int32_t StartResetFiles(CDevice &device, uint16_t mask, HWND window, UINT message) {
    TurnQueue::Ticket ticket;
    if (!TakeTicket(device, ticket))
        return DORN_E_ARGUMENT;
    return Launch(
        std::unique_ptr<ResetFilesBlock>(new ResetFilesBlock{window, message, mask, &device, ticket}),
        ResetFilesThread);
}

namespace {
int32_t StartFile(CDevice &device, std::FILE *file, const char *path, uint8_t fileType, HWND window,
                  UINT message, int (*body)(FileBlock &)) {
    FilePtr owned(file);
    auto block = std::unique_ptr<FileBlock>(
        new FileBlock{window, message, fileType, nullptr, path, &device, 0, device.Notices()});
    block->file = std::move(owned);
    if (!TakeTicket(device, block->ticket))
        return DORN_E_ARGUMENT;
    return Launch(std::move(block), body);
}
} // namespace

int32_t StartSendFile(CDevice &device, std::FILE *file, const char *path, uint8_t fileType, HWND window,
                      UINT message) {
    return StartFile(device, file, path, fileType, window, message, SendFileThread);
}

int32_t StartGetFile(CDevice &device, std::FILE *file, const char *path, uint8_t fileType, HWND window,
                     UINT message) {
    return StartFile(device, file, path, fileType, window, message, GetFileThread);
}

int32_t SearchCallback(void *user, int32_t status, const char *address, const uint8_t *payload) {
    auto *target = static_cast<SearchTarget *>(user);
    if (!target)
        return 1;
    // Sent under the target's key: at unload a notice that waits for a window nobody pumps any more
    // is withdrawn.
    if (status == 1 && payload) {
        SearchAnswer answer{};
        answer.Address = address ? address : "";
        std::memcpy(&answer.ResIdWord, payload, 2);
        std::memcpy(answer.ResIdBlock, payload + 2, 20);
        std::memcpy(&answer.ResIdDword, payload + 22, 4);
        FinishSendMessage(BeginSendMessage(target->window, target->message, 1,
                                           reinterpret_cast<LPARAM>(&answer), SearchKey(target)));
    } else if (status == 0) {
        FinishSendMessage(BeginSendMessage(target->window, target->message, 0, 0, SearchKey(target)));
        DropSearch(target);
    }
    return 1;
}

namespace testhooks {
void FailThreadStarts(int n) {
    g_failThreadStarts.store(n);
}

void SetWorkerTiming(unsigned tries, unsigned tryWindowMs) {
    std::lock_guard lock(g_timingMutex);
    g_workerTiming = ProtocolTiming{};
    if (tries)
        g_workerTiming.tries = tries;
    if (tryWindowMs)
        g_workerTiming.tryWindowMs = tryWindowMs;
}
} // namespace testhooks

} // namespace dorn
