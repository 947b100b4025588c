// Throughput of file sends through the exported interface: one device alone against eight devices
// sending at once, each to its own simulated scale on its own loopback address.
//
//   bench_dorn_scales [file KiB = 256] [rounds = 7] [windows = 1]
//
// Prints the bytes per second of each case and their ratio. The progress messages go to one window
// pumped by a plain thread, as a caller's window thread would (windows = 8: one window thread per
// device, to see what the caller's single thread costs).
#include "dorn/dorni.h"
#include "scale_simulator.h"
#include "support/tempdir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT kConnect = WM_USER + 2;
constexpr UINT kSend = WM_USER + 6;

// Counts what the windows were told, across all of them.
struct Tally {
    std::mutex m;
    std::condition_variable cv;
    int connected = 0;
    int finished = 0;
    int failed = 0;

    template <class Pred> bool Wait(Pred pred) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(120), pred);
    }
};

class Window {
public:
    explicit Window(Tally &tally) : tally_(tally) {
        std::mutex made;
        std::condition_variable cv;
        thread_ = std::thread([&] {
            HWND h = CreateMessageWindow(&Window::Proc, this);
            {
                std::lock_guard lock(made);
                hwnd_ = h;
            }
            cv.notify_all();
            while (!stop_)
                PumpMessages(h, 20);
            DestroyMessageWindow(h);
        });
        std::unique_lock lock(made);
        cv.wait(lock, [&] { return hwnd_ != 0; });
    }
    ~Window() {
        stop_ = true;
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM, void *ctx) {
        Tally &t = static_cast<Window *>(ctx)->tally_;
        int result = 0;
        if (msg == kConnect)
            result = static_cast<intptr_t>(wParam) == 1 ? 0 : -1;
        else if (msg == kSend)
            result = reinterpret_cast<const FileProgress *>(wParam)->nResult;
        if (msg == kConnect || result <= 0) {
            std::lock_guard lock(t.m);
            if (result < 0)
                t.failed++;
            else if (msg == kConnect)
                t.connected++;
            else
                t.finished++;
            t.cv.notify_all();
        }
        return 1;
    }

    Tally &tally_;
    HWND hwnd_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Process CPU time spent per block sent, by case.
double g_cpu[2] = {0, 0};
double g_blocks[2] = {0, 0};

// Sends the file from the first n devices at once, rounds times; bytes per second of all together.
double Run(Tally &tally, const std::vector<DORN_DEVICE> &devices, const std::vector<HWND> &windows, size_t n,
           const std::string &path, size_t bytes, int rounds) {
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    for (int r = 0; r < rounds; ++r) {
        int target;
        {
            std::lock_guard lock(tally.m);
            target = tally.finished + static_cast<int>(n);
        }
        for (size_t i = 0; i < n; ++i)
            if (Dorn_SendFile(devices[i], path.c_str(), 1, windows[i], kSend) != 0)
                std::fprintf(stderr, "a send did not start\n");
        if (!tally.Wait([&] { return tally.finished >= target || tally.failed; }) || tally.failed) {
            std::fprintf(stderr, "a send failed\n");
            std::exit(1);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_cpu[n > 1] += CpuSeconds() - cpuStart;
    g_blocks[n > 1] += static_cast<double>((bytes + 1023) / 1024 * n * static_cast<size_t>(rounds));
    return static_cast<double>(bytes) * static_cast<double>(n) * rounds / seconds;
}

} // namespace

int main(int argc, char **argv) {
    const size_t kib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 7);
    const size_t windowCount = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    constexpr size_t kScales = 8;
    const size_t bytes = kib * 1024;

    const testsupport::TempDir dir("bench-dorn-scales");
    const std::string path = dir.Path("file.dat");
    {
        std::ofstream f(path, std::ios::binary);
        for (size_t i = 0; i < bytes; ++i)
            f.put(static_cast<char>(i * 131 + (i >> 10)));
    }

    Tally tally;
    std::vector<std::unique_ptr<Window>> windows;
    for (size_t i = 0; i < std::max<size_t>(1, windowCount); ++i)
        windows.push_back(std::make_unique<Window>(tally));
    std::vector<std::unique_ptr<scalesim::ScaleSimulator>> scales;
    std::vector<DORN_DEVICE> devices;
    std::vector<HWND> hwnds;
    for (size_t i = 0; i < kScales; ++i) {
        scalesim::Options o;
        o.bindAddress = "127.0.0." + std::to_string(2 + i);
        scales.push_back(std::make_unique<scalesim::ScaleSimulator>(o));
        std::string error;
        if (!scales.back()->Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return 1;
        }
        DORN_DEVICE d = Dorn_CreateDevice();
        std::string settings = "CONNECT:" + o.bindAddress + ":" + std::to_string(scales.back()->Port());
        Dorn_Setup(d, "LAN:TCP", settings.c_str());
        hwnds.push_back(windows[i % windows.size()]->hwnd());
        Dorn_Connect(d, hwnds.back(), kConnect);
        devices.push_back(d);
    }
    if (!tally.Wait([&] { return tally.connected + tally.failed >= static_cast<int>(kScales); }) ||
        tally.failed) {
        std::fprintf(stderr, "a connect failed\n");
        return 1;
    }

    Run(tally, devices, hwnds, 1, path, bytes, 1); // warm-up
    // The two cases alternate, so that a change in the machine's load hits both alike; medians.
    std::vector<double> ones, eights;
    for (int r = 0; r < rounds; ++r) {
        ones.push_back(Run(tally, devices, hwnds, 1, path, bytes, 1));
        eights.push_back(Run(tally, devices, hwnds, kScales, path, bytes, 1));
    }
    std::sort(ones.begin(), ones.end());
    std::sort(eights.begin(), eights.end());
    const double one = ones[ones.size() / 2];
    const double eight = eights[eights.size() / 2];
    std::printf("file %zu KiB, median of %d rounds, %zu window thread(s), %u cores\n", kib, rounds,
                windows.size(), std::thread::hardware_concurrency());
    std::printf("one device:            %8.2f MiB/s\n", one / (1024 * 1024));
    std::printf("eight devices at once: %8.2f MiB/s\n", eight / (1024 * 1024));
    std::printf("ratio:                 %8.2f x\n", eight / one);
    std::printf("CPU time per block:    %8.1f us alone, %.1f us eight at once (all threads of the process)\n",
                1e6 * g_cpu[0] / g_blocks[0], 1e6 * g_cpu[1] / g_blocks[1]);

    for (DORN_DEVICE d : devices)
        Dorn_DestroyDevice(d);
    windows.clear();
    return 0;
}
