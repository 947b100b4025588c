// Cases in which the library once kept its caller waiting for ever: each runs in a process of its own,
// started by test_dorn_bounded, which kills it after a bound so that a regression fails instead of
// hanging. The library is the shared libdorn.so, as a caller loads it; the window belongs to the main
// thread, as the operator program's does.
//
//   dorn_bounded_child CASE      exit status 0: the case behaved; 1: a call returned something wrong
//
// exit-in-file-notice, exit-in-search-notice: the process ends (returns from main) while a file worker
//   or the search thread waits in a notice sent to the main thread's window, which is never pumped or
//   destroyed again: unloading the library must not wait for them.
// {mask,setup,connect}-in-file-notice: the window thread calls Dorn_GetLastFileMask, Dorn_Setup or
//   Dorn_Connect from the handler of a file's first notice (the worker waits for that handler).
// {mask,setup,connect}-while-file-queued: the same calls from the handler of a posted message while a
//   file request waits behind a slow status request of the device.
#include "dorn/dorni.h"
#include "scale_simulator.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kSearch = WM_USER + 1;
constexpr UINT kConnect = WM_USER + 2;
constexpr UINT kStatus = WM_USER + 4;
constexpr UINT kSend = WM_USER + 6;
constexpr UINT kCall = WM_USER + 20;

struct Seen {
    UINT msg;
    intptr_t result; // wParam, or the nResult of a file notice
    int block = 0;
};

std::vector<Seen> g_seen;
std::function<void(const Seen &)> g_hook;

LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM, void *) {
    Seen s{msg, static_cast<intptr_t>(wParam)};
    if (msg == kSend && wParam) {
        const auto *p = reinterpret_cast<const FileProgress *>(wParam);
        s.result = p->nResult;
        s.block = p->nCurrentNum;
    }
    if (g_hook)
        g_hook(s);
    g_seen.push_back(s);
    return 1;
}

int Count(UINT msg, intptr_t result) {
    int n = 0;
    for (const Seen &s : g_seen)
        n += s.msg == msg && s.result == result;
    return n;
}

// Pumps the window until done() holds; false after 5 s.
bool PumpUntil(HWND hwnd, const std::function<bool()> &done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        PumpMessages(hwnd, 20);
    }
    return true;
}

// Waits, without pumping, until a message waits for the window.
bool MessageWaits(HWND hwnd) {
    pollfd p{MessageWakeFd(hwnd), POLLIN, 0};
    return poll(&p, 1, 5000) == 1;
}

int Fail(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

std::string FilePath() {
    std::string path = "/tmp/dorn-bounded-" + std::to_string(getpid()) + ".dat";
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < 3000; ++i)
        f.put(static_cast<char>(i * 7));
    return path;
}

int Run(const std::string &name) {
    const bool search = name == "exit-in-search-notice";
    scalesim::Options options;
    options.transport = search ? scalesim::Transport::Udp : scalesim::Transport::Tcp;
    scalesim::ScaleSimulator sim(options);
    std::string error;
    if (!sim.Start(&error))
        return Fail(error.c_str());
    HWND hwnd = CreateMessageWindow(Proc, nullptr);
    const std::string port = std::to_string(sim.Port());

    if (search) {
        Dorn_CreateDevice(); // a caller with a device, as the operator program
        if (Dorn_Search("LAN:UDP", ("TO:127.0.0.1:" + port).c_str(), hwnd, kSearch) != 0)
            return Fail("the search did not start");
        if (!MessageWaits(hwnd))
            return Fail("no answer came");
        return 0; // the process ends with the search thread waiting for this thread
    }

    DORN_DEVICE device = Dorn_CreateDevice();
    const std::string settings = "CONNECT:127.0.0.1:" + port;
    Dorn_Setup(device, "LAN:TCP", settings.c_str());
    if (Dorn_Connect(device, hwnd, kConnect) != 0 || !PumpUntil(hwnd, [] { return Count(kConnect, 1) == 1; }))
        return Fail("not connected");
    const std::string path = FilePath();

    if (name == "exit-in-file-notice") {
        if (Dorn_SendFile(device, path.c_str(), 1, hwnd, kSend) != 0)
            return Fail("the send did not start");
        if (!MessageWaits(hwnd))
            return Fail("no notice came");
        std::remove(path.c_str());
        return 0; // the process ends with the file worker waiting for this thread
    }

    const std::string call = name.substr(0, name.find('-'));
    const bool inNotice = name.find("-in-file-notice") != std::string::npos;
    int32_t result = 99;
    auto makeCall = [&] {
        if (call == "mask")
            result = Dorn_GetLastFileMask(device);
        else if (call == "setup")
            result = Dorn_Setup(device, "LAN:TCP", settings.c_str());
        else
            result = Dorn_Connect(device, hwnd, kConnect);
    };
    g_hook = [&](const Seen &s) {
        if (inNotice ? s.msg == kSend && s.block == 1 && s.result == 1 : s.msg == kCall)
            makeCall();
    };
    if (!inNotice) {
        // A slow status request first, so that the file waits behind it when the call comes.
        sim.AddFault(scalesim::Fault{scalesim::FaultKind::Delay, 0x80, -1, 1, 300});
        if (Dorn_GetStatus(device, hwnd, kStatus) != 0)
            return Fail("the status request did not start");
    }
    if (Dorn_SendFile(device, path.c_str(), 1, hwnd, kSend) != 0)
        return Fail("the send did not start");
    if (!inNotice)
        PostMessage(hwnd, kCall, 0, 0);
    // The file ends (a new connect closes its link: -4), and a new connect connects again.
    bool ended = PumpUntil(hwnd, [&] { return Count(kSend, 0) + Count(kSend, -4) == 1; });
    bool connected = call != "connect" || PumpUntil(hwnd, [] { return Count(kConnect, 1) == 2; });
    std::remove(path.c_str());
    if (call == "mask" ? result == 99 : result != 0)
        return Fail(("the call returned " + std::to_string(result)).c_str());
    if (!ended || !connected)
        return Fail("the requests did not end");
    Dorn_DestroyDevice(device);
    DestroyMessageWindow(hwnd);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return Fail("usage: dorn_bounded_child CASE");
    return Run(argv[1]);
}
