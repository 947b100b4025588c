// A device of the library connected to a simulated scale on loopback, with a window thread that
// records the notifications.
#pragma once

#include "dorn/dorni.h"
#include "dornthreads.h"
#include "scale_simulator.h"
#include "support/tempdir.h"
#include "windowthread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

constexpr UINT kSearchMsg = WM_USER + 1;
constexpr UINT kConnectMsg = WM_USER + 2;
constexpr UINT kDisconnectMsg = WM_USER + 3;
constexpr UINT kStatusMsg = WM_USER + 4;
constexpr UINT kResetMsg = WM_USER + 5;
constexpr UINT kSendMsg = WM_USER + 6;
constexpr UINT kFetchMsg = WM_USER + 7;

inline LPARAM AsParam(DORN_DEVICE d) {
    return reinterpret_cast<LPARAM>(d);
}

// (nResult, nCurrentNum, nTotalCount) of every progress record of one message number.
struct Step {
    int result;
    int current;
    int total;
    bool operator==(const Step &o) const = default;
};
std::vector<Step> Steps(WindowThread &win, UINT msg);
void PrintTo(const Step &s, std::ostream *os);

std::vector<uint8_t> Pattern(size_t size, uint8_t seed);
void WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ReadFile(const std::filesystem::path &path);

class ScaleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a simulator on the loopback address and returns it.
    static std::unique_ptr<scalesim::ScaleSimulator> StartScale(const std::string &address = "127.0.0.1");
    static std::string Settings(const scalesim::ScaleSimulator &sim,
                                const std::string &address = "127.0.0.1");
    // Connects the device and waits for the notification; true when it said 1.
    bool Connect(DORN_DEVICE device, WindowThread &window);
    // Waits for the final 0 of a file notification (or the -4 that ends a send).
    bool WaitFileEnd(WindowThread &window, UINT msg, bool sending);
    // Waits until no request of the device is pending or running; false after 10 s.
    static bool WaitIdle(DORN_DEVICE device);

    std::unique_ptr<scalesim::ScaleSimulator> sim;
    WindowThread win;
    DORN_DEVICE dev = nullptr;
    testsupport::TempDir home{"dorn-if"};
    std::filesystem::path dir; // home's folder
};
