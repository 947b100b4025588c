#include "dornclass.h"

#include "cntptr.h"
#include "dornthreads.h"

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

} // namespace

CDevice::CDevice() : connector_(std::make_unique<CConnector>()) {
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
    linkType_ = linkType;
    settings_ = settings;
}

void CDevice::SetID(const char *text, int32_t number) {
    idText_ = text ? text : "";
    idNumber_.store(number);
}

DeviceList &DeviceList::Instance() {
    static DeviceList list;
    return list;
}

DeviceList::~DeviceList() {
    // At unload every device still alive goes as if its caller had destroyed it.
    for (;;) {
        CDevice *device = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (devices_.empty())
                break;
            device = devices_.front();
        }
        DestroyDevice(device);
    }
    // A device left to its workers is freed by the last of them; the library's code must stay
    // until then. They report nothing more and their links are closed, so they end soon.
    {
        std::unique_lock lock(g_aliveMutex);
        g_aliveChanged.wait(lock, [] { return g_alive == 0; });
    }
    // Even a worker that has finished its turn still runs a few instructions of the library on its way
    // out: the library's code must stay until every thread has ended.
    JoinWorkerThreads();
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
    // Marked before the queue closes: a worker that ends its turn after this posts nothing.
    device->MarkGoing();
    TurnQueue::Ticket last = device->Turns().TakeLast();
    DeviceList::Instance().Remove(device);
    // A running exchange fails at once on the closed link.
    try {
        device->CloseLink();
    } catch (...) {
    }
    // The queue is closed: nobody takes a turn after the last ticket, so whoever brings the turn
    // to it is the last to touch the device.
    if (device->Turns().WaitLast(last, DestroyWait(), [device] { delete device; }))
        delete device;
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
