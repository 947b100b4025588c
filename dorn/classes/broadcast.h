// Asking scales who they are: the broadcast search (a thread that polls for three seconds and
// reports every answer) and the direct poll (one call that waits for the first answer).
//
// Neither touches a device: each uses a connector of its own and closes it when done.
#pragma once

#include <cstdint>
#include <string>

namespace dorn {

// Report of a search: status 1 = one answer (sender's address text, the 26 identification bytes;
// both valid during the call only), status 0 = the search has ended (empty text, null payload).
// A result of 0 from a status-1 report ends the search early.
using CALLBACK_REPORT_FUNC = int32_t (*)(void *user, int32_t status, const char *address,
                                         const uint8_t *payload);

// Timing of searches and polls; the defaults are the scales'.
struct SearchTiming {
    unsigned durationMs = 3000;    // length of a search
    unsigned pollPeriodMs = 650;   // between the polls of a search (first at once)
    unsigned readPauseMs = 50;     // after every read of a search
    unsigned directPeriodMs = 400; // between the polls of a direct poll (first at once)
};

// Starts a search on its own link and thread: 1 started, 0 not (the callback is then never called).
int BroadcastDevices(const std::string &type, const std::string &settings, CALLBACK_REPORT_FUNC callback,
                     void *user);

// Polls one peer (or broadcasts) and waits on the calling thread for the first answer, at least 100
// and at most 3,000 ms: 0 answered (address and the 26 bytes filled), -1 link not created or an
// internal failure, -2 link not opened or broken, -3 no valid answer in time.
int CmdUDPPoll(const std::string &type, const std::string &settings, uint32_t timeoutMs, std::string &address,
               uint8_t payload[26]);

namespace testhooks {
void SetSearchTiming(const SearchTiming &timing);
} // namespace testhooks

} // namespace dorn
