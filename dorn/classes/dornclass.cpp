#include "dornclass.h"

#include "cntptr.h"
#include "deadline.h"
#include "dornthreads.h"
#include "winmsg/winmsg.h"

#include <algorithm>
#include <condition_variable>

namespace dorn {
namespace {

std::mutex g_aliveMutex;
std::condition_variable g_aliveChanged;
int g_alive = 0;
std::atomic<unsigned> g_destroyWaitMs{0};

std::chrono::milliseconds DestroyWait() {
    unsigned ms = g_destroyWaitMs.load();
    return ms ? std::chrono::milliseconds(ms) : kDestroyWait;
}

bool WaitAlive(int n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_aliveMutex);
    return g_aliveChanged.wait_for(lock, timeout, [&] { return g_alive <= n; });
}

// The first half of a destroy: from here on the device reports nothing and nobody takes a turn
// after the returned last ticket.
TurnQueue::Ticket BeginDestroy(CDevice *device) {
    // Marked before the queue closes: a worker that ends its turn after this sends nothing.
    device->MarkGoing();
    TurnQueue::Ticket last = device->Turns().TakeLast();
    DeviceList::Instance().Remove(device);
    // A running exchange fails at once on the closed link.
    try {
        device->CloseLink();
    } catch (...) {
    }
    // A worker waiting for a window that is not pumped (its own thread may be the one destroying)
    // is released; its notice never arrives.
    device->Notices()->Cancel();
    return last;
}

// The second half: whoever brings the turn to the last ticket is the last to touch the device.
void FinishDestroy(CDevice *device, TurnQueue::Ticket last, std::chrono::milliseconds wait) {
    if (device->Turns().WaitLast(last, wait, [device] { delete device; }))
        delete device;
}

} // namespace

NoticeKey::~NoticeKey() {
    ReleaseSentMessageKey(Key());
}

void NoticeKey::Cancel() {
    CancelSentMessages(Key());
}

CDevice::CDevice() : connector_(std::make_unique<CConnector>()), notices_(std::make_shared<NoticeKey>()) {
    std::lock_guard lock(g_aliveMutex);
    ++g_alive;
}

CDevice::~CDevice() {
    connector_.reset(); // the link is closed before the device counts as freed

    std::lock_guard lock(g_aliveMutex);
    --g_alive;
    g_aliveChanged.notify_all();
}

void CDevice::CloseLink() {
    connector_->Close();
    connected_.store(false);
}

void CDevice::SetLink(const char *linkType, const char *settings) {
    std::string type(linkType), text(settings);
    std::lock_guard lock(textLock_);
    linkType_.swap(type);
    settings_.swap(text);
}

const char *CDevice::LinkType() {
    std::lock_guard lock(textLock_);
    return linkType_.c_str();
}

const char *CDevice::Settings() {
    std::lock_guard lock(textLock_);
    return settings_.c_str();
}

void CDevice::CopyLink(std::string &linkType, std::string &settings) {
    std::lock_guard lock(textLock_);
    linkType = linkType_;
    settings = settings_;
}

void CDevice::SetID(const char *text, int32_t number) {
    std::string copy(text ? text : "");
    std::lock_guard lock(textLock_);
    idText_.swap(copy);
    idNumber_.store(number);
}

const char *CDevice::IDText() {
    std::lock_guard lock(textLock_);
    return idText_.c_str();
}

DeviceList &DeviceList::Instance() {
    static DeviceList list;
    return list;
}

DeviceList::~DeviceList() {
    // At unload every device still alive goes as if its caller had destroyed it, and every search
    // stops. Nothing of the library waits for a window any more: a window of the thread that unloads
    // (which may be ending the process) is never pumped again. All of them are released first, then
    // waited for within one bound.
    EndSearches();
    std::vector<std::pair<CDevice *, TurnQueue::Ticket>> going;
    for (;;) {
        CDevice *device = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (devices_.empty())
                break;
            device = devices_.front();
        }
        going.emplace_back(device, BeginDestroy(device));
    }
    const Deadline deadline(static_cast<unsigned>(DestroyWait().count()));
    for (auto &[device, last] : going)
        FinishDestroy(device, last, std::chrono::milliseconds(deadline.MsLeft()));
    // A device left to its workers is freed by the last of them; the library's code must stay
    // until then. They report nothing more and their links are closed, so they end soon.
    WaitAlive(0, std::chrono::milliseconds(deadline.MsLeft()));
    // Even a worker that has finished its turn still runs a few instructions of the library on its way
    // out: the library's code must stay until every thread has ended.
    JoinWorkerThreads(std::chrono::milliseconds(deadline.MsLeft()));
}

void DeviceList::Add(CDevice *device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
}

void DeviceList::Remove(CDevice *device) {
    std::lock_guard lock(mutex_);
    auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it != devices_.end())
        devices_.erase(it);
}

bool DeviceList::Contains(CDevice *device) {
    std::lock_guard lock(mutex_);
    return std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

void DestroyDevice(CDevice *device) {
    FinishDestroy(device, BeginDestroy(device), DestroyWait());
}

namespace testhooks {
int DevicesAlive() {
    std::lock_guard lock(g_aliveMutex);
    return g_alive;
}

bool WaitDevicesAlive(int n, int timeoutMs) {
    return WaitAlive(n, std::chrono::milliseconds(timeoutMs));
}

void SetDestroyWait(unsigned ms) {
    g_destroyWaitMs.store(ms);
}
} // namespace testhooks

} // namespace dorn
