// The device object behind a device handle, and the list of all devices alive.
#pragma once

#include "turnqueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dorn {

class CConnector;

// The key under which a device's sent notices go (see libwinmsg's cancellable sends). The device and
// every worker that may still send hold it, so its address is not reused while a notice of the device
// may be on its way; the key is forgotten by the message layer when the last holder lets it go.
class NoticeKey {
public:
    NoticeKey() = default;
    ~NoticeKey();
    NoticeKey(const NoticeKey &) = delete;
    NoticeKey &operator=(const NoticeKey &) = delete;

    uintptr_t Key() const { return reinterpret_cast<uintptr_t>(this); }
    // Withdraws the notices queued under the key and refuses every later one.
    void Cancel();
};

class CDevice {
public:
    CDevice();
    ~CDevice();
    CDevice(const CDevice &) = delete;
    CDevice &operator=(const CDevice &) = delete;

    // Requests on the device take their turn here, in the order in which they were made.
    TurnQueue &Turns() { return turns_; }
    CConnector &Connector() { return *connector_; }

    // Closes the link (the connector deletes its port) and clears the connected state.
    void CloseLink();

    // Set once by DestroyDevice: from then on the device's workers report nothing, skip the
    // exchanges still waiting for their turn and stop a file at the next block.
    bool Going() const { return going_.load(); }
    void MarkGoing() { going_.store(true); }

    // The key of the device's sent notices; a worker keeps a copy until its last notice is handled.
    const std::shared_ptr<NoticeKey> &Notices() const { return notices_; }

    bool IsConnected() const { return connected_.load(); }
    void SetConnected(bool on) { connected_.store(on); }

    int32_t FileMask() const { return fileMask_.load(); }
    void SetFileMask(int32_t mask) { fileMask_.store(mask); }

    // Link type and settings, kept under a short lock of their own (never held while anything else
    // is waited for); the texts handed out stay valid until the next SetLink or the device's end.
    void SetLink(const char *linkType, const char *settings);
    const char *LinkType();
    const char *Settings();
    // Copies of both texts, taken together.
    void CopyLink(std::string &linkType, std::string &settings);

    // Identity kept for the caller, under the same short lock.
    void SetID(const char *text, int32_t number);
    const char *IDText();
    int32_t IDNumber() const { return idNumber_.load(); }

private:
    TurnQueue turns_;
    std::unique_ptr<CConnector> connector_;
    std::shared_ptr<NoticeKey> notices_;
    std::mutex textLock_;
    std::string linkType_;
    std::string settings_;
    std::atomic<bool> going_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int32_t> fileMask_{-1};
    std::string idText_;
    std::atomic<int32_t> idNumber_{0};
};

// Every device alive, in the order of creation.
class DeviceList {
public:
    static DeviceList &Instance();
    ~DeviceList();

    void Add(CDevice *device);
    void Remove(CDevice *device);
    // Calls fn for every device, in order, under the list lock.
    template <class Fn> void ForEach(Fn fn) {
        std::lock_guard lock(mutex_);
        for (CDevice *d : devices_)
            fn(d);
    }
    bool Contains(CDevice *device);

private:
    DeviceList() = default;
    std::recursive_mutex mutex_;
    std::vector<CDevice *> devices_;
};

// Destroys a device: marks it as going away, takes it out of the list, closes its link, withdraws its
// notices that wait for a window, and waits a bounded time for the requests made on it before. When
// they have all ended it is freed here; otherwise the last of them to end its turn frees it (a worker
// may be inside a handler of its notice that runs on the very thread that destroys).
void DestroyDevice(CDevice *device);

// How long DestroyDevice waits for the requests before it leaves the device to them.
constexpr std::chrono::milliseconds kDestroyWait{2000};

namespace testhooks {
// The number of device objects not yet freed.
int DevicesAlive();
// Waits until at most n device objects are left; false after timeoutMs.
bool WaitDevicesAlive(int n, int timeoutMs);
// Replaces kDestroyWait (0: back to it).
void SetDestroyWait(unsigned ms);
} // namespace testhooks

} // namespace dorn
