// Throughput of file sends through the exported interface: one device alone against eight devices
// sending at once, each to its own simulated scale on its own loopback address.
//
//   bench_dorn_scales [file KiB = 256] [rounds = 7] [windows = 1]
//
// Prints, for each case, the first round in this fresh process and then min / median / max of the
// rounds that follow (the two cases alternate), the ratio of the medians, and the CPU time of the
// whole process per block sent, and the cores that other processes left free meanwhile (idle ones
// and the ones this process used, from /proc/stat). The progress messages go to one window pumped by a plain
// thread, as a caller's window thread would (windows = 8: one window thread per device, to see what the
// caller's single thread costs).
#include "bench_support.h"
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

struct Figure {
    double bytesPerSecond;
    double cpuPerBlockUs; // CPU time of the whole process per block sent
    double freeCores;     // cores that other processes left free meanwhile: idle ones and ours
};

// Sends the file from the first n devices at once.
Figure Run(Tally &tally, const std::vector<DORN_DEVICE> &devices, const std::vector<HWND> &windows, size_t n,
           const std::string &path, size_t bytes) {
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const double idleStart = benchsupport::IdleCoreSeconds();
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
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double blocks = static_cast<double>((bytes + 1023) / 1024 * n);
    const double cpu = CpuSeconds() - cpuStart;
    return {static_cast<double>(bytes) * static_cast<double>(n) / seconds, 1e6 * cpu / blocks,
            (benchsupport::IdleCoreSeconds() - idleStart + cpu) / seconds};
}

struct Spread {
    double min, median, max;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void Print(const char *name, const Figure &first, const std::vector<Figure> &rounds) {
    std::vector<double> rate, cpu, free;
    for (const Figure &f : rounds) {
        rate.push_back(f.bytesPerSecond / (1024 * 1024));
        cpu.push_back(f.cpuPerBlockUs);
        free.push_back(f.freeCores);
    }
    Spread r = Of(rate), c = Of(cpu), k = Of(free);
    std::printf("%-6s first use %7.2f MiB/s %6.1f us/block | then min/median/max %7.2f / %7.2f / %7.2f MiB/s,"
                " CPU %5.1f / %5.1f / %5.1f us/block, cores free %.1f / %.1f / %.1f\n",
                name, first.bytesPerSecond / (1024 * 1024), first.cpuPerBlockUs, r.min, r.median, r.max,
                c.min, c.median, c.max, k.min, k.median, k.max);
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

    // The first round of each case in this fresh process, then the two cases alternating, so that a
    // change in the machine's load hits both alike.
    const Figure firstOne = Run(tally, devices, hwnds, 1, path, bytes);
    const Figure firstEight = Run(tally, devices, hwnds, kScales, path, bytes);
    std::vector<Figure> ones, eights;
    for (int r = 0; r < rounds; ++r) {
        ones.push_back(Run(tally, devices, hwnds, 1, path, bytes));
        eights.push_back(Run(tally, devices, hwnds, kScales, path, bytes));
    }
    std::printf("file %zu KiB, %d rounds after the first, %zu window thread(s), %u cores\n", kib, rounds,
                windows.size(), std::thread::hardware_concurrency());
    Print("one", firstOne, ones);
    Print("eight", firstEight, eights);
    std::vector<double> o, e, co, ce;
    for (int r = 0; r < rounds; ++r) {
        o.push_back(ones[r].bytesPerSecond);
        e.push_back(eights[r].bytesPerSecond);
        co.push_back(ones[r].cpuPerBlockUs);
        ce.push_back(eights[r].cpuPerBlockUs);
    }
    std::printf("ratio of the medians, eight / one: %.2f x; CPU per block at eight / alone: %.2f\n",
                Of(e).median / Of(o).median, Of(ce).median / Of(co).median);

    for (DORN_DEVICE d : devices)
        Dorn_DestroyDevice(d);
    windows.clear();
    return 0;
}
