#include "dornclass.h"

#include "cntptr.h"

#include <algorithm>

namespace dorn {

CDevice::CDevice() : connector_(std::make_unique<CConnector>()) {}

CDevice::~CDevice() = default;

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
    TurnQueue::Ticket last = device->Turns().TakeLast();
    device->Turns().Wait(last);
    try {
        device->CloseLink();
    } catch (...) {
    }
    DeviceList::Instance().Remove(device);
    // Nobody holds or waits for a turn any more: the queue may go with the device.
    delete device;
}

} // namespace dorn
