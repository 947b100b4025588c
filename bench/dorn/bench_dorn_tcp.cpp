// Sending a file over TCP: one megabyte in 1,024-byte blocks to the scale simulator on loopback, in
// three ways taking turns round by round:
//   exported  what a caller of the library waits for: Dorn_SendFile of the file on a connected device,
//             its worker reporting every block to a window pumped by a thread of its own, timed up to
//             the file's last notice;
//   library   the link layer alone: the connector and protocol sending the blocks from memory;
//   bare      a stop-and-wait loop over a plain blocking socket doing the minimal equivalent work,
//             nothing made before its clock: it opens and reads the file block by block, builds each
//             frame (header, data, a table-driven CRC), sends it, reads the 13-byte answer and checks
//             it (magic, command, block number, CRC), then fills the block's progress record, hands
//             it to a handler thread (a futex word each way) and sleeps until that thread's handler
//             has returned, as a caller's window thread returns from a sent notice; the last record
//             goes the same way.
// The first round of each in a fresh process is timed apart (children of this program). Prints
// min / median / max, the ratios to the bare loop, and the CPU time of the process per block.
//   bench_dorn_tcp [rounds = 7] [fresh runs = 5]
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/futex.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "cntptr.h"
#include "dorn/dorni.h"
#include "log.h"
#include "protocol.h"
#include "scale_simulator.h"

namespace {

using benchsupport::Clock;
constexpr std::size_t kFileSize = 1 << 20;
constexpr std::size_t kBlock = 1024;
constexpr uint16_t kBlocks = kFileSize / kBlock;

double Ms(Clock::time_point start) {
    return benchsupport::Ms(Clock::now() - start);
}

// The protocol's CRC (polynomial 0x1021, start 0, no reflection, not augmented: the plain remainder
// of the message), one table look-up a byte: the top byte leaves the register, the next byte enters.
struct CrcTable {
    std::array<uint16_t, 256> t{};
    CrcTable() {
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = uint16_t(i << 8);
            for (int b = 0; b < 8; ++b)
                c = uint16_t(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
            t[i] = c;
        }
    }
    uint16_t operator()(const uint8_t *p, std::size_t n) const {
        uint16_t c = 0;
        while (n--)
            c = uint16_t(((c << 8) | *p++) ^ t[c >> 8]);
        return c;
    }
};
const CrcTable kCrc;

std::vector<uint8_t> MakeFile() {
    std::vector<uint8_t> file(kFileSize);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 13 + i / 1024);
    return file;
}

// Builds the frame of block k (magic, length, command 0x82, block header, data, CRC) into out; its length.
std::size_t BuildFrame(uint16_t k, uint16_t blocks, const uint8_t *data, std::size_t n, uint8_t *out) {
    const uint16_t length = uint16_t(1 + 7 + n); // the command and the payload
    const uint8_t head[13] = {0xF8,
                              0x55,
                              0xCE,
                              uint8_t(length),
                              uint8_t(length >> 8),
                              0x82,
                              1,
                              uint8_t(blocks),
                              uint8_t(blocks >> 8),
                              uint8_t(k),
                              uint8_t(k >> 8),
                              uint8_t(n),
                              uint8_t(n >> 8)};
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + sizeof head, data, n);
    const uint16_t crc = kCrc(out + 5, 8 + n);
    out[13 + n] = uint8_t(crc);
    out[14 + n] = uint8_t(crc >> 8);
    return 15 + n;
}

// The process's CPU seconds and context switches (all its threads: the simulator's too).
struct Usage {
    double cpu;
    double switches;
};
Usage UsageNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            double(u.ru_nvcsw + u.ru_nivcsw)};
}

// One round's time, the process's CPU time and context switches per block in it, and the cores that
// other processes left free meanwhile.
struct Round {
    double ms = 0;
    double cpuUs = 0;
    double switches = 0;
    double freeCores = 0;
};

template <class Work> Round Timed(Work &&work) {
    const Usage before = UsageNow();
    const double idleBefore = benchsupport::IdleCoreSeconds();
    const auto start = Clock::now();
    work();
    const double ms = Ms(start);
    const Usage after = UsageNow();
    const double idle = benchsupport::IdleCoreSeconds() - idleBefore;
    return {ms, 1e6 * (after.cpu - before.cpu) / kBlocks, (after.switches - before.switches) / kBlocks,
            (idle + after.cpu - before.cpu) / (ms / 1000.0)};
}

Round LibraryRound(uint16_t port, const std::vector<uint8_t> &file) {
    dorn::CConnector connector;
    if (connector.Create("LAN:TCP", "CONNECT:127.0.0.1:" + std::to_string(port)) != 1)
        std::exit(1);
    connector.SetTimeouts(10, 500, 500);
    if (connector.Open() != 1)
        std::exit(1);
    dorn::CProtocol protocol(&connector);
    return Timed([&] {
        for (uint16_t k = 1; k <= kBlocks; ++k) {
            dorn::FileBlockHeader h{1, kBlocks, k, static_cast<uint16_t>(kBlock)};
            int accepted = 0;
            dorn::FileBlockRef answer;
            if (protocol.CmdTCPDFile(&h, file.data() + (k - 1) * kBlock, &accepted, &answer) != 1 ||
                !accepted) {
                std::fprintf(stderr, "library: block %u failed\n", unsigned(k));
                std::exit(1);
            }
        }
    });
}

// A caller's window thread: pumps its window and tells when a file's last notice came.
class WindowThread {
public:
    static constexpr UINT kConnect = WM_USER + 2;
    static constexpr UINT kSend = WM_USER + 6;

    WindowThread() {
        thread_ = std::thread([this] {
            HWND h = CreateMessageWindow(&WindowThread::Proc, this);
            {
                std::lock_guard lock(m_);
                hwnd_ = h;
            }
            cv_.notify_all();
            while (!stop_)
                PumpMessages(h, 20);
            DestroyMessageWindow(h);
        });
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return hwnd_ != 0; });
    }
    ~WindowThread() {
        stop_ = true;
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    int LastResult() {
        std::lock_guard lock(m_);
        return last_;
    }
    // Waits for the next end (connect answered, or a file's last notice): its result.
    int WaitEnd() {
        std::unique_lock lock(m_);
        if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return ends_ > taken_; }))
            return -100;
        ++taken_;
        return last_;
    }

private:
    static LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM, void *ctx) {
        auto *self = static_cast<WindowThread *>(ctx);
        int result = 1;
        if (msg == kConnect)
            result = static_cast<intptr_t>(wParam) == 1 ? 0 : -1;
        else if (msg == kSend)
            result = reinterpret_cast<const FileProgress *>(wParam)->nResult;
        if (result <= 0) {
            {
                std::lock_guard lock(self->m_);
                self->last_ = result;
                ++self->ends_;
            }
            self->cv_.notify_all();
        }
        return 1;
    }

    std::mutex m_;
    std::condition_variable cv_;
    HWND hwnd_ = 0;
    int ends_ = 0, taken_ = 0, last_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A connected device of the exported interface and its caller's window thread.
struct Exported {
    WindowThread window;
    DORN_DEVICE device = nullptr;
    explicit Exported(uint16_t port) {
        device = Dorn_CreateDevice();
        const std::string settings = "CONNECT:127.0.0.1:" + std::to_string(port);
        if (!device || Dorn_Setup(device, "LAN:TCP", settings.c_str()) != 0 ||
            Dorn_Connect(device, window.hwnd(), WindowThread::kConnect) != 0 || window.WaitEnd() != 0) {
            std::fprintf(stderr, "exported: no connection\n");
            std::exit(1);
        }
    }
    ~Exported() { Dorn_DestroyDevice(device); }
};

Round ExportedRound(Exported &e, const std::string &path) {
    return Timed([&] {
        const int32_t started =
            Dorn_SendFile(e.device, path.c_str(), 1, e.window.hwnd(), WindowThread::kSend);
        const int ended = started == 0 ? e.window.WaitEnd() : 0;
        if (started != 0 || ended != 0) {
            std::fprintf(stderr, "exported: the send failed (%d, %d)\n", int(started), ended);
            std::exit(1);
        }
    });
}

bool RecvAll(int fd, uint8_t *p, std::size_t n) {
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// The bare loop's handler thread: it sleeps until a record is handed to it, runs the handler (what the
// exported path's window thread does with a notice: reads the record's result) and wakes the loop.
// Each side sleeps on a futex word of its own and is woken by one system call.
class BareHandler {
public:
    BareHandler() {
        thread_ = std::thread([this] {
            for (;;) {
                Wait(handed_);
                if (stop_)
                    return;
                last_ = record_->nResult;
                Wake(done_);
            }
        });
    }
    ~BareHandler() {
        stop_ = true;
        Wake(handed_);
        thread_.join();
    }
    // Hands the record over and returns once the handler has returned.
    void Hand(const FileProgress *record) {
        record_ = record;
        Wake(handed_);
        Wait(done_);
    }
    int32_t Last() const { return last_; }

private:
    static void Wake(std::atomic<uint32_t> &word) {
        word.store(1, std::memory_order_release);
        syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
    static void Wait(std::atomic<uint32_t> &word) {
        while (word.exchange(0, std::memory_order_acquire) == 0)
            syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    }

    std::atomic<uint32_t> handed_{0}, done_{0};
    const FileProgress *record_ = nullptr;
    int32_t last_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Round BareRound(uint16_t port, const std::string &path) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        std::exit(1);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    BareHandler handler;
    const Round round = Timed([&] {
        std::FILE *f = std::fopen(path.c_str(), "rb");
        if (!f)
            std::exit(1);
        uint8_t data[kBlock];
        uint8_t frame[kBlock + 16];
        uint8_t ack[13];
        FileProgress record{};
        record.Filename = path.c_str();
        record.FileType = 1;
        record.nTotalCount = kBlocks;
        for (uint16_t k = 1; k <= kBlocks; ++k) {
            const std::size_t n = std::fread(data, 1, sizeof data, f);
            const std::size_t length = BuildFrame(k, kBlocks, data, n, frame);
            if (n != kBlock || ::send(fd, frame, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length) ||
                !RecvAll(fd, ack, sizeof ack) || ack[0] != 0xF8 || ack[1] != 0x55 || ack[2] != 0xCE ||
                ack[5] != 0x42 || ack[9] != uint8_t(k) || ack[10] != uint8_t(k >> 8) ||
                kCrc(ack + 5, 6) != uint16_t(ack[11] | ack[12] << 8)) {
                std::fprintf(stderr, "bare: block %u failed\n", unsigned(k));
                std::exit(1);
            }
            record.nResult = 1;
            record.nCurrentNum = k;
            handler.Hand(&record);
        }
        std::fclose(f);
        record.nResult = 0;
        handler.Hand(&record);
        if (handler.Last() != 0)
            std::exit(1);
    });
    ::close(fd);
    return round;
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int fresh = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
    dorn::LogSetup(nullptr);
    scalesim::ScaleSimulator sim;
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> file = MakeFile();
    uint8_t frame[kBlock + 16];
    const std::size_t length = BuildFrame(1, kBlocks, file.data(), kBlock, frame);
    if (std::vector<uint8_t>(frame, frame + length) !=
        scalesim::ScaleSimulator::Frame(0x82, std::vector<uint8_t>(frame + 6, frame + length - 2))) {
        std::fprintf(stderr, "the bare loop's frames are not the protocol's\n");
        return 1;
    }
    // The file on disk, in the page cache like a file just written by the program.
    char folder[] = "/tmp/bench-dorn-tcp-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/file.dat";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), file.size());
    struct Cleanup {
        std::string path, folder;
        ~Cleanup() {
            std::remove(path.c_str());
            ::rmdir(folder.c_str());
        }
    } cleanup{path, folder};
    if (!first.empty()) {
        Round r;
        if (first == "exported") {
            Exported e(sim.Port());
            r = ExportedRound(e, path);
        } else {
            r = first == "library" ? LibraryRound(sim.Port(), file) : BareRound(sim.Port(), path);
        }
        benchsupport::PrintFirst(r.ms);
        benchsupport::PrintFigure("cpu", r.cpuUs);
        benchsupport::PrintFigure("switches", r.switches);
        return 0;
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    const auto firsts = benchsupport::RunFreshRounds(fresh, {"exported", "library", "bare"});

    Exported exported(sim.Port());
    std::vector<Round> exp, library, bare;
    ExportedRound(exported, path); // warm-up
    LibraryRound(sim.Port(), file);
    BareRound(sim.Port(), path);
    for (int r = 0; r < rounds; ++r) {
        // Each takes its turn at going first.
        for (int i = 0; i < 3; ++i) {
            switch ((r + i) % 3) {
            case 0:
                exp.push_back(ExportedRound(exported, path));
                break;
            case 1:
                library.push_back(LibraryRound(sim.Port(), file));
                break;
            default:
                bare.push_back(BareRound(sim.Port(), path));
                break;
            }
        }
    }
    if (sim.ReceivedFile(1) != file) {
        std::fprintf(stderr, "the simulator did not receive the file intact\n");
        return 1;
    }
    auto ms = [](const std::vector<Round> &v) {
        std::vector<double> out;
        for (const Round &r : v)
            out.push_back(r.ms);
        return out;
    };
    auto cpu = [](const std::vector<Round> &v) {
        std::vector<double> out;
        for (const Round &r : v)
            out.push_back(r.cpuUs);
        return benchsupport::SpreadOf(out);
    };
    auto switches = [](const std::vector<Round> &v) {
        std::vector<double> out;
        for (const Round &r : v)
            out.push_back(r.switches);
        return benchsupport::SpreadOf(out);
    };
    auto freeCores = [](const std::vector<Round> &v) {
        std::vector<double> out;
        for (const Round &r : v)
            out.push_back(r.freeCores);
        return benchsupport::SpreadOf(out);
    };
    // Throughput figures: MiB/s of each round's time.
    auto rate = [](std::vector<double> v) {
        for (double &x : v)
            x = (double(kFileSize) / (1 << 20)) / (x / 1000.0);
        return benchsupport::SpreadOf(v);
    };
    auto report = [&](const char *when, const std::vector<double> &e, const std::vector<double> &l,
                      const std::vector<double> &b, const benchsupport::Spread &ce,
                      const benchsupport::Spread &cl, const benchsupport::Spread &cb) {
        std::printf("%s\n", when);
        std::printf("  exported %s, CPU %s a block\n", benchsupport::Show(rate(e), "MiB/s").c_str(),
                    benchsupport::Show(ce, "us").c_str());
        std::printf("  library  %s, CPU %s a block\n", benchsupport::Show(rate(l), "MiB/s").c_str(),
                    benchsupport::Show(cl, "us").c_str());
        std::printf("  bare     %s, CPU %s a block\n", benchsupport::Show(rate(b), "MiB/s").c_str(),
                    benchsupport::Show(cb, "us").c_str());
        // Throughput against the bare loop is the bare loop's time over ours, round by round.
        std::printf("  exported / bare %s, library / bare %s (round by round)\n",
                    benchsupport::Show(benchsupport::PairedRatios(b, e), "x", 2).c_str(),
                    benchsupport::Show(benchsupport::PairedRatios(b, l), "x", 2).c_str());
    };
    std::printf("1 MiB in 1024-byte blocks over loopback TCP; min / median / max\n");
    report(("warm, " + std::to_string(rounds) + " rounds:").c_str(), ms(exp), ms(library), ms(bare), cpu(exp),
           cpu(library), cpu(bare));
    std::printf("  context switches a block (the simulator's included): exported %s, library %s, bare %s\n",
                benchsupport::Show(switches(exp), "", 2).c_str(),
                benchsupport::Show(switches(library), "", 2).c_str(),
                benchsupport::Show(switches(bare), "", 2).c_str());
    std::printf(
        "  cores free during the round (idle ones and this process's): exported %s, library %s, bare %s\n",
        benchsupport::Show(freeCores(exp), "", 1).c_str(),
        benchsupport::Show(freeCores(library), "", 1).c_str(),
        benchsupport::Show(freeCores(bare), "", 1).c_str());
    if (fresh > 0) {
        auto spread = [](const std::vector<double> &v) { return benchsupport::SpreadOf(v); };
        report(("first round in a fresh process, " + std::to_string(fresh) + " runs:").c_str(),
               benchsupport::Column(firsts[0]), benchsupport::Column(firsts[1]),
               benchsupport::Column(firsts[2]), spread(benchsupport::Column(firsts[0], "cpu")),
               spread(benchsupport::Column(firsts[1], "cpu")),
               spread(benchsupport::Column(firsts[2], "cpu")));
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
