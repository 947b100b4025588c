// The device library itself behind the engine's DornApi.
#include "unitDornExchange.h"

namespace engine {

namespace {

// Forwards each DornApi call unchanged to the library function of the same name, passing every
// argument through and returning its result as is; it keeps no state of its own, so a single
// instance can serve every caller.
class Library final : public DornApi {
public:
    void LogSetup(const char *path) override { Dorn_LogSetup(path); }
    DORN_DEVICE CreateDevice() override { return Dorn_CreateDevice(); }
    void DestoryDevice(DORN_DEVICE device) override { Dorn_DestoryDevice(device); }
    void SetID(DORN_DEVICE device, const char *idText, int32_t idNumber) override {
        Dorn_SetID(device, idText, idNumber);
    }
    int32_t Setup(DORN_DEVICE device, const char *linkType, const char *settings) override {
        return Dorn_Setup(device, linkType, settings);
    }
    // The window and message number go to the library with the call, so the library can report the
    // outcome to that window under that message number.
    int32_t Connect(DORN_DEVICE device, HWND window, UINT message) override {
        return Dorn_Connect(device, window, message);
    }
    int32_t Disconnect(DORN_DEVICE device, HWND window, UINT message) override {
        return Dorn_Disconnect(device, window, message);
    }
    int32_t SendFile(DORN_DEVICE device, const char *path, uint8_t type, HWND window, UINT message) override {
        return Dorn_SendFile(device, path, type, window, message);
    }
    int32_t GetFile(DORN_DEVICE device, const char *path, uint8_t type, HWND window, UINT message) override {
        return Dorn_GetFile(device, path, type, window, message);
    }
    // The mask is passed through to the library as it stands; its bits are not interpreted here.
    int32_t ResetFiles(DORN_DEVICE device, uint32_t mask, HWND window, UINT message) override {
        return Dorn_ResetFiles(device, mask, window, message);
    }
    int32_t Search(const char *linkType, const char *settings, HWND window, UINT message) override {
        return Dorn_Search(linkType, settings, window, message);
    }
    int32_t IsDeviceConnected(const char *linkType, const char *settings, uint32_t timeoutMs) override {
        return Dorn_IsDeviceConnected(linkType, settings, timeoutMs);
    }
};

} // namespace

DornApi &LibraryDorn() {
    // A function-local static is built on the first call and the same object is returned for the
    // rest of the run, so callers may keep the reference; C++11 and later make that first
    // construction thread-safe.
    static Library library;
    return library;
}

} // namespace engine
