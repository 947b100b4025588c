/*
 * Implements the fixture's helpers. SetUp starts a TCP simulator on loopback, creates a device set
 * up for it and takes the temporary folder; TearDown destroys whatever device is left and clears
 * the worker timing hook. Connect, WaitFileEnd and WaitIdle turn the library's asynchronous
 * notifications or busy state into bounded blocking waits, reading what the WindowThread has
 * recorded. Steps reduces recorded progress notes to comparable triples, and Pattern, WriteFile
 * and ReadFile build and check the bytes that tests send or fetch.
 */
#include "scalefixture.h"

#include <chrono>
#include <thread>

#include <fstream>

std::vector<Step> Steps(WindowThread &win, UINT msg) {
    std::vector<Step> out;
    for (const Note &n : win.Notes(msg))
        if (n.progress)
            out.push_back({n.record.nResult, n.record.nCurrentNum, n.record.nTotalCount});
    return out;
}

void PrintTo(const Step &s, std::ostream *os) {
    *os << "{" << s.result << ", " << s.current << ", " << s.total << "}";
}

// i * 131 alone repeats every 256 bytes; the i >> 10 term shifts each 1024-byte stretch by one
// more. With seed 7: v[1] = 138 and v[1024] = (134144 + 7 + 1) mod 256 = 8.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + seed + (i >> 10));
    return v;
}

void WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::filesystem::path &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::unique_ptr<scalesim::ScaleSimulator> ScaleFixture::StartScale(const std::string &address) {
    scalesim::Options options;
    options.transport = scalesim::Transport::Tcp;
    options.bindAddress = address;
    auto s = std::make_unique<scalesim::ScaleSimulator>(options);
    std::string error;
    if (!s->Start(&error)) {
        ADD_FAILURE() << "simulator: " << error;
        return nullptr;
    }
    return s;
}

std::string ScaleFixture::Settings(const scalesim::ScaleSimulator &s, const std::string &address) {
    return "CONNECT:" + address + ":" + std::to_string(s.Port());
}

void ScaleFixture::SetUp() {
    sim = StartScale();
    // A fatal assertion in SetUp makes gtest skip the test body, and dev may then stay null, which
    // TearDown checks.
    ASSERT_TRUE(sim);
    dev = Dorn_CreateDevice();
    ASSERT_EQ(Dorn_Setup(dev, "LAN:TCP", Settings(*sim).c_str()), 0);
    ASSERT_TRUE(home.Valid());
    dir = home.Root();
}

void ScaleFixture::TearDown() {
    if (dev)
        Dorn_DestroyDevice(dev);
    // Timing a test slowed must not carry into the next test.
    dorn::testhooks::SetWorkerTiming(0, 0);
}

bool ScaleFixture::Connect(DORN_DEVICE device, WindowThread &window) {
    // Counting first keeps an earlier connect's notice from being taken for this one's.
    size_t before = window.Notes(kConnectMsg).size();
    if (Dorn_Connect(device, window.hwnd(), kConnectMsg) != 0)
        return false;
    if (!window.WaitCount(kConnectMsg, before + 1))
        return false;
    return window.Notes(kConnectMsg).back().wParam == 1;
}

bool ScaleFixture::WaitFileEnd(WindowThread &window, UINT msg, bool sending) {
    return window.WaitUntil([&](const std::vector<Note> &notes) {
        for (const Note &n : notes)
            if (n.msg == msg && n.progress && (n.record.nResult == 0 || (sending && n.record.nResult == -4)))
                return true;
        return false;
    });
}

bool ScaleFixture::WaitIdle(DORN_DEVICE device) {
    // 1000 tries of 10 ms give the 10 s bound.
    for (int i = 0; i < 1000; ++i) {
        if (!Dorn_IsBusy(device))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
