// The device object behind a device handle, and the list of all devices alive.
#pragma once

#include "turnqueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dorn {

class CConnector;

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

    bool IsConnected() const { return connected_.load(); }
    void SetConnected(bool on) { connected_.store(on); }

    int32_t FileMask() const { return fileMask_.load(); }
    void SetFileMask(int32_t mask) { fileMask_.store(mask); }

    // Link type and settings, written under the device's turn; the texts stay valid until the next
    // SetLink or the device's end.
    void SetLink(const char *linkType, const char *settings);
    const char *LinkType() const { return linkType_.c_str(); }
    const char *Settings() const { return settings_.c_str(); }

    // Identity kept for the caller.
    void SetID(const char *text, int32_t number);
    const char *IDText() const { return idText_.c_str(); }
    int32_t IDNumber() const { return idNumber_.load(); }

private:
    TurnQueue turns_;
    std::unique_ptr<CConnector> connector_;
    std::string linkType_;
    std::string settings_;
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

// Destroys a device: waits for every request made on it before, closes its link, takes it out of
// the list and frees it.
void DestroyDevice(CDevice *device);

} // namespace dorn
