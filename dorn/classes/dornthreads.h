// The worker threads of the device requests and the report function of a search.
//
// Each Start* function takes the request's turn on the device at once (on the caller's thread),
// hands a parameter block to a new thread and returns 0, or -1 when the thread could not be started
// (the turn is then given back and nothing will be reported). The worker waits for its turn, runs
// its exchanges, reports to the caller's window and frees its block; it never touches the device
// after its turn has ended (ending it may free the device, when its destroy left that to the
// workers). Once the device is being destroyed a worker reports nothing and runs no exchange.
#pragma once

#include "winmsg/winmsg.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace dorn {

class CDevice;
class CPort;
struct ProtocolTiming;

// The worker installs the port (made from the link settings at the call) in the device's connector
// when its turn comes, and opens it.
int32_t StartConnect(CDevice &device, HWND window, UINT message, uint64_t ticket,
                     std::unique_ptr<CPort> port);
int32_t StartDisconnect(CDevice &device, HWND window, UINT message);
int32_t StartGetStatus(CDevice &device, HWND window, UINT message);
int32_t StartResetFiles(CDevice &device, uint16_t mask, HWND window, UINT message);
// The worker owns the open file from here on, also when the start fails.
int32_t StartSendFile(CDevice &device, std::FILE *file, const char *path, uint8_t fileType, HWND window,
                      UINT message);
int32_t StartGetFile(CDevice &device, std::FILE *file, const char *path, uint8_t fileType, HWND window,
                     UINT message);

// Where a search reports to (the user data of SearchCallback). Its address is the key of the
// search's sent notices.
struct SearchTarget {
    HWND window;
    UINT message;
};

// Makes the target of a new search, known until the search's end; null once the library is going.
SearchTarget *NewSearch(HWND window, UINT message);
// Frees the target of a search that could not be started.
void DropSearch(SearchTarget *target);

// The report function of a search started by Dorn_Search: sends each answer to the target window,
// then the end, and frees the target at the end.
int32_t SearchCallback(void *user, int32_t status, const char *address, const uint8_t *payload);

// At unload: the library is going. Searches stop at their next read, and the notices that they wait
// in are withdrawn, as are all they send from now on.
void EndSearches();
bool LibraryGoing();

// Starts a thread; false when it could not be started.
bool StartThread(std::function<void()> body);
// Waits up to the bound until every thread the library started has ended (at unload, after the
// devices are gone); a thread still running then is left to itself.
void JoinWorkerThreads(std::chrono::milliseconds bound);

// The largest file a device can take: block numbers are 16-bit.
constexpr uint64_t kMaxFileBlocks = 65535;

namespace testhooks {
// Makes the next n thread starts fail, as if the system had no thread to give.
void FailThreadStarts(int n);
// The timing of the workers' exchanges (tries, window per try); the scales' defaults when unset.
void SetWorkerTiming(unsigned tries, unsigned tryWindowMs);
} // namespace testhooks

} // namespace dorn
