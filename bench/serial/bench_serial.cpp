// Sending a file over a serial line at 115,200 baud: the library (exported interface, its worker and
// notifications on a message window) sends a file to the scale simulator over a pseudo-terminal
// joined to the simulator's by a relay that paces both directions as the line would (10 bits a
// byte). The line's limit is the time the file's frames and their answers need on the line, one
// after the other (stop and wait); the figure is the share of that limit the library reaches, from
// Dorn_SendFile to the file's last notification. Warm rounds after one unmeasured send, and the first
// send of a fresh process (children of this program), as min / median / max.
//   bench_serial [file KiB = 16] [rounds = 5] [fresh runs = 3]
#include "dorn/dorni.h"
#include "registry/registry.h"
#include "scale_simulator.h"

#include "bench_support.h"
#include "paced_line.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kBaud = 115200;
constexpr UINT kConnect = WM_USER + 2;
constexpr UINT kSend = WM_USER + 6;
constexpr size_t kBlock = 1024;
constexpr size_t kFrameOverhead = 8 + 7; // frame (magic, length, command, CRC) and block header
constexpr size_t kAnswer = 13;           // the block's acknowledgement frame

struct Session {
    HWND window = 0;
    DORN_DEVICE device = nullptr;
    int connected = 0;  // the connect's result, once it came
    int fileResult = 1; // 1 while blocks come; then 0 (done) or the failure
    static LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM, void *ctx) {
        auto *s = static_cast<Session *>(ctx);
        if (msg == kConnect)
            s->connected = int(intptr_t(w)) == 1 ? 1 : -1;
        else if (msg == kSend && reinterpret_cast<const FileProgress *>(w)->nResult <= 0)
            s->fileResult = reinterpret_cast<const FileProgress *>(w)->nResult;
        return 0;
    }
    bool Open(const std::string &com) {
        window = CreateMessageWindow(Proc, this);
        device = Dorn_CreateDevice();
        const std::string settings = com + ":" + std::to_string(kBaud) + ",N,8,1";
        if (Dorn_Setup(device, "SERIAL", settings.c_str()) != 0 ||
            Dorn_Connect(device, window, kConnect) != 0)
            return false;
        while (connected == 0)
            PumpMessages(window, -1);
        return connected == 1;
    }
    // Milliseconds from the request to the file's last notification; negative on failure.
    double Send(const std::string &path) {
        fileResult = 1;
        const auto t0 = benchsupport::Clock::now();
        if (Dorn_SendFile(device, path.c_str(), 1, window, kSend) != 0)
            return -1;
        while (fileResult == 1)
            PumpMessages(window, -1);
        const double ms = benchsupport::Ms(benchsupport::Clock::now() - t0);
        return fileResult == 0 ? ms : -1;
    }
    ~Session() {
        if (device)
            Dorn_DestroyDevice(device);
        if (window)
            DestroyMessageWindow(window);
    }
};

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    const size_t kib = argc > 1 ? size_t(std::max(1, std::atoi(argv[1]))) : 16;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int fresh = argc > 3 ? std::max(0, std::atoi(argv[3])) : 3;

    char folder[] = "/tmp/bench_serial.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    setenv("TALEKO_MACHINE_REGISTRY", (dir + "/machine.ini").c_str(), 1);
    const std::string path = dir + "/products.dat";
    std::vector<uint8_t> file(kib * 1024);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(i * 7 + i / 1024);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));

    scalesim::Options o;
    o.transport = scalesim::Transport::Pty; // answers at once: the relay paces them
    scalesim::ScaleSimulator sim(o);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    benchserial::PacedLine line(sim.PtyPath(), kBaud);
    if (!line.Ok() ||
        !registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM7", line.NearPath())) {
        std::fprintf(stderr, "no paced line\n");
        return 1;
    }
    const size_t blocks = (file.size() + kBlock - 1) / kBlock;
    const double limitMs =
        1000.0 * line.ByteSeconds() * double(file.size() + blocks * (kFrameOverhead + kAnswer));

    int status = 0;
    {
        Session s;
        if (!s.Open("COM7")) {
            std::fprintf(stderr, "not connected\n");
            return 1;
        }
        if (!first.empty()) {
            const double ms = s.Send(path);
            if (ms < 0)
                return 1;
            benchsupport::PrintFirst(ms);
        } else {
            std::printf("%s\n", benchsupport::Load().c_str());
            const auto firsts = benchsupport::RunFreshRounds(fresh, {"send"}, {std::to_string(kib)});
            const uint64_t before = line.BytesOut() + line.BytesIn();
            std::vector<double> warm;
            if (s.Send(path) < 0) // the unmeasured first send of this process
                status = 1;
            for (int r = 0; r < rounds && status == 0; ++r) {
                const double ms = s.Send(path);
                if (ms < 0)
                    status = 1;
                warm.push_back(ms);
            }
            if (status != 0 || sim.ReceivedFile(1) != file) {
                std::fprintf(stderr, "the file did not arrive intact\n");
                return 1;
            }
            const double carried = double(line.BytesOut() + line.BytesIn() - before) / (rounds + 1);
            auto share = [&](std::vector<double> ms) {
                for (double &v : ms)
                    v = 100.0 * limitMs / v;
                return benchsupport::SpreadOf(ms);
            };
            std::printf("%zu KiB (%zu blocks) at %u baud, paced both ways; the line's limit %.0f ms a file\n",
                        kib, blocks, kBaud, limitMs);
            std::printf("bytes on the line a file: %.0f (the file's frames and answers: %zu)\n", carried,
                        file.size() + blocks * (kFrameOverhead + kAnswer));
            std::printf("warm, %d rounds: %s, share of the limit %s\n", rounds,
                        benchsupport::Show(benchsupport::SpreadOf(warm)).c_str(),
                        benchsupport::Show(share(warm), "%").c_str());
            if (fresh > 0)
                std::printf(
                    "first send in a fresh process, %d runs: %s, share of the limit %s\n", fresh,
                    benchsupport::Show(benchsupport::SpreadOf(benchsupport::Column(firsts[0]))).c_str(),
                    benchsupport::Show(share(benchsupport::Column(firsts[0])), "%").c_str());
            std::printf("%s\n", benchsupport::Load().c_str());
        }
    }
    std::remove(path.c_str());
    std::remove((dir + "/machine.ini").c_str());
    rmdir(dir.c_str());
    return status;
}
