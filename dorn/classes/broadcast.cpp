/*
 * Asks scales for their identification over a connector in two ways. BroadcastDevices hands a heap
 * context to a worker thread, which sends poll frames at intervals and reports each valid
 * identification answer. The worker stops when the time runs out, when the library unloads or when
 * the callback returns 0, and then always sends a final status-0 report. CmdUDPPoll runs the same
 * exchange on the calling thread and returns at the first valid answer. Both copy the shared
 * timing once at the start, so a later change does not reach a search already running.
 */
#include "broadcast.h"

#include "cntptr.h"
#include "deadline.h"
#include "dornthreads.h"
#include "log.h"
#include "protocol_frame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace dorn {
namespace {

// Guards g_timing. Readers take a copy under the lock.
std::mutex g_timingMutex;
SearchTiming g_timing;

SearchTiming Timing() {
    std::lock_guard lock(g_timingMutex);
    return g_timing;
}

// The size of both frame buffers and the most that BuildFrame may write.
constexpr std::size_t kBufferSize = 1024;

struct BroadcastContext {
    CConnector connector;
    CALLBACK_REPORT_FUNC callback = nullptr;
    void *user = nullptr;
    SearchTiming timing;
};

void LogWithDump(const std::string &text, const uint8_t *bytes, std::size_t count) {
    LogWrite(text + "\r\nDump:\r\n", bytes, count);
}

// A poll frame carries no payload. The returned value is the frame's length.
uint16_t PollFrame(uint8_t *frame) {
    return BuildFrame(CMD_UDP_POLL, nullptr, 0, frame, kBufferSize);
}

// Calls the report function; a failure inside it is logged and the search goes on.
int Report(BroadcastContext &c, int32_t status, const char *address, const uint8_t *payload) {
    // An exception counts as 1, so the search goes on rather than ending as it would on 0.
    try {
        return c.callback(c.user, status, address, payload);
    } catch (...) {
        LogWrite("[fnBroadcastThread] Exception in CALLBACK_REPORT_FUNC\r\n");
        return 1;
    }
}

void fnBroadcastThread(std::unique_ptr<BroadcastContext> context) {
    // With a null callback the thread ends with no report at all, since there is nothing to call.
    if (!context || !context->callback) {
        LogWrite("[fnBroadcastThread] Invalid arguments\r\n");
        return;
    }
    BroadcastContext &c = *context;
    try {
        const Deadline deadline(c.timing.durationMs);
        // A zero deadline has already passed, so the first pass sends a poll at once.
        Deadline nextPoll(0);
        uint8_t send[kBufferSize];
        uint8_t recv[kBufferSize];
        // At unload the search ends at once: nobody is left to hear it.
        while (!deadline.Passed() && !LibraryGoing()) {
            if (nextPoll.Passed()) {
                uint16_t n = PollFrame(send);
                LogWithDump("BROADCAST CMD_UDP_POLL", send, n);
                c.connector.WriteTo("", send, n);
                // The next poll is timed from after this send. With the defaults, there are at
                // most five polls: at 0, 650, 1300, 1950 and 2600 ms.
                nextPoll = Deadline(c.timing.pollPeriodMs);
            }
            std::string sender;
            int got = c.connector.ReadFrom(sender, recv, sizeof recv, IsFrameComplete);
            if (got > 0) {
                ParsedFrame frame = ParseFrame(recv, static_cast<uint16_t>(got));
                // A frame that passes its check but carries another command is dropped without a
                // log entry.
                if (frame.verdict == 1 && frame.command == CMD_UDP_RES_ID) {
                    LogWithDump(Format("Recv CMD_UDP_RES_ID from %s", sender.c_str()), recv, got);
                    // The answer's length is not checked: the report always gets 26 bytes.
                    uint8_t payload[kResIdSize] = {};
                    // A 20-byte payload leaves bytes 20..25 zero. A longer one is cut at 26.
                    std::memcpy(payload, frame.payload,
                                std::min<std::size_t>(kResIdSize, frame.payloadLength()));
                    // Ending early still leads to the final status-0 report below.
                    if (Report(c, 1, sender.c_str(), payload) == 0)
                        break;
                } else if (frame.verdict != 1) {
                    LogWithDump(Format("[fnBroadcastThread] CRC error, from %s", sender.c_str()), recv, got);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(c.timing.readPauseMs));
        }
    } catch (...) {
        LogWrite("[fnBroadcastThread] Unknown exception\r\n");
    }
    // Reached after a timeout, an early stop, unload or an exception. The context is freed after
    // this report.
    Report(c, 0, "", nullptr);
}

} // namespace

int BroadcastDevices(const std::string &type, const std::string &settings, CALLBACK_REPORT_FUNC callback,
                     void *user) {
    try {
        auto context = std::make_unique<BroadcastContext>();
        context->timing = Timing();
        LogWrite("[BroadcastDevices] init, settings: \"" + type + "\", \"" + settings + "\"\r\n");
        if (context->connector.Create(type, settings) != 1) {
            LogWrite("[BroadcastDevices] Exception: CConnector::Create failed\r\n");
            return 0;
        }
        context->connector.SetTimeouts(100, 500, 500);
        if (context->connector.Open() != 1) {
            LogWrite("[BroadcastDevices] Exception: CConnector::Open failed\r\n");
            return 0;
        }
        context->callback = callback;
        context->user = user;
        // The thread takes ownership from here. If it cannot start, the context is deleted at once
        // and the callback is never called.
        BroadcastContext *raw = context.release();
        if (!StartThread([raw] { fnBroadcastThread(std::unique_ptr<BroadcastContext>(raw)); })) {
            delete raw;
            LogWrite("[BroadcastDevices] Exception: CreateThread failed\r\n");
            return 0;
        }
        return 1;
    } catch (...) {
        LogWrite("[BroadcastDevices] Unknown exception\r\n");
        return 0;
    }
}

int CmdUDPPoll(const std::string &type, const std::string &settings, uint32_t timeoutMs, std::string &address,
               uint8_t payload[26]) {
    try {
        CConnector connector;
        if (connector.Create(type, settings) != 1)
            return -1;
        // For example, 50 becomes 100, 5000 becomes 3000 and 0 becomes 100.
        const uint32_t t = std::clamp<uint32_t>(timeoutMs, 100, 3000);
        connector.SetTimeouts(100, t, 500);
        if (connector.Open() != 1)
            return -2;
        const SearchTiming timing = Timing();
        uint8_t send[kBufferSize];
        uint8_t recv[kBufferSize];
        const uint16_t n = PollFrame(send);
        const std::string pollText = Format("DIRECT CMD_UDP_POLL (%s - %s)", type.c_str(), settings.c_str());
        LogWithDump(pollText, send, n);
        connector.WriteTo("", send, n);
        const Deadline deadline(t);
        // The first poll has just gone out, so the next one is due a full period later.
        Deadline nextPoll(timing.directPeriodMs);
        int result = -3;
        for (;;) {
            // A single time reading serves both the check and the restart, so the period runs from
            // the moment of the check.
            const auto now = Deadline::Clock::now();
            if (nextPoll.Passed(now)) {
                LogWithDump(pollText, send, n);
                connector.WriteTo("", send, n);
                nextPoll = Deadline(now, timing.directPeriodMs);
            }
            std::string sender;
            // Wait for data rather than spin; never past the deadline or the next poll.
            int waitMs = std::min(deadline.MsLeft(), nextPoll.MsLeft());
            if (waitMs > 0)
                connector.WaitForData(std::min(waitMs, 20));
            int got = connector.ReadFrom(sender, recv, sizeof recv, IsFrameComplete);
            if (got < 0) {
                // The link broke before an answer came: no answer can come any more.
                result = -2;
                break;
            }
            if (got > 0) {
                // The address takes any sender that sent data. After -3 it may therefore hold the
                // last sender of an answer that was not accepted.
                address = sender;
                ParsedFrame frame = ParseFrame(recv, static_cast<uint16_t>(got));
                if (frame.verdict == 1 && frame.command == CMD_UDP_RES_ID) {
                    LogWithDump(Format("Recv CMD_UDP_RES_ID from %s", sender.c_str()), recv, got);
                    std::memset(payload, 0, kResIdSize);
                    std::memcpy(payload, frame.payload,
                                std::min<std::size_t>(kResIdSize, frame.payloadLength()));
                    result = 0;
                    break;
                }
            }
            // Tested after the read, so at least one read happens even when the timeout is short.
            if (deadline.Passed())
                break;
        }
        connector.ClosePort();
        return result;
    } catch (...) {
        LogWrite("[CmdUDPPoll] Unknown exception\r\n");
        return -1;
    }
}

namespace testhooks {
// Applies to searches and polls started after this call.
void SetSearchTiming(const SearchTiming &timing) {
    std::lock_guard lock(g_timingMutex);
    g_timing = timing;
}
} // namespace testhooks

} // namespace dorn
