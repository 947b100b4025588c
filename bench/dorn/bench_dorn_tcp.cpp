// Sending a file over TCP: one megabyte in 1,024-byte blocks to the scale simulator on loopback,
// through the library's connector and protocol, next to a bare stop-and-wait loop over a plain
// socket that does only the minimal equivalent work: its frames are made before the timed loop, and
// per block it sends one frame, reads the 13-byte answer and checks it (magic, command, block number,
// a table-driven CRC). The two alternate round by round; the first round of each in a fresh process
// is timed apart (children of this program). Prints min / median / max and the ratio.
//   bench_dorn_tcp [rounds = 7] [fresh runs = 5]
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "cntptr.h"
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

// The frames of every block, made once (magic, length, command 0x82, block header, data, CRC).
std::vector<std::vector<uint8_t>> MakeFrames(const std::vector<uint8_t> &file) {
    std::vector<std::vector<uint8_t>> frames;
    for (uint16_t k = 1; k <= kBlocks; ++k) {
        std::vector<uint8_t> f{0xF8,
                               0x55,
                               0xCE,
                               0,
                               0,
                               0x82,
                               1,
                               uint8_t(kBlocks),
                               uint8_t(kBlocks >> 8),
                               uint8_t(k),
                               uint8_t(k >> 8),
                               uint8_t(kBlock),
                               uint8_t(kBlock >> 8)};
        f.insert(f.end(), file.begin() + (k - 1) * kBlock, file.begin() + k * kBlock);
        const uint16_t length = uint16_t(f.size() - 5); // the command and the payload
        f[3] = uint8_t(length);
        f[4] = uint8_t(length >> 8);
        const uint16_t crc = kCrc(f.data() + 5, f.size() - 5);
        f.push_back(uint8_t(crc));
        f.push_back(uint8_t(crc >> 8));
        frames.push_back(std::move(f));
    }
    return frames;
}

double LibraryRound(uint16_t port, const std::vector<uint8_t> &file) {
    dorn::CConnector connector;
    if (connector.Create("LAN:TCP", "CONNECT:127.0.0.1:" + std::to_string(port)) != 1)
        std::exit(1);
    connector.SetTimeouts(10, 500, 500);
    if (connector.Open() != 1)
        std::exit(1);
    dorn::CProtocol protocol(&connector);
    auto start = Clock::now();
    for (uint16_t k = 1; k <= kBlocks; ++k) {
        dorn::FileBlockHeader h{1, kBlocks, k, static_cast<uint16_t>(kBlock)};
        int accepted = 0;
        dorn::FileBlockRef answer;
        if (protocol.CmdTCPDFile(&h, file.data() + (k - 1) * kBlock, &accepted, &answer) != 1 || !accepted) {
            std::fprintf(stderr, "library: block %u failed\n", unsigned(k));
            std::exit(1);
        }
    }
    return Ms(start);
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

double BareRound(uint16_t port, const std::vector<std::vector<uint8_t>> &frames) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        std::exit(1);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto start = Clock::now();
    uint8_t ack[13];
    for (uint16_t k = 1; k <= kBlocks; ++k) {
        const std::vector<uint8_t> &frame = frames[k - 1];
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()) ||
            !RecvAll(fd, ack, sizeof ack) || ack[0] != 0xF8 || ack[1] != 0x55 || ack[2] != 0xCE ||
            ack[5] != 0x42 || ack[9] != uint8_t(k) || ack[10] != uint8_t(k >> 8) ||
            kCrc(ack + 5, 6) != uint16_t(ack[11] | ack[12] << 8)) {
            std::fprintf(stderr, "bare: block %u failed\n", unsigned(k));
            std::exit(1);
        }
    }
    double ms = Ms(start);
    ::close(fd);
    return ms;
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
    const auto frames = MakeFrames(file);
    if (frames[0] != scalesim::ScaleSimulator::Frame(
                         0x82, std::vector<uint8_t>(frames[0].begin() + 6, frames[0].end() - 2))) {
        std::fprintf(stderr, "the bare loop's frames are not the protocol's\n");
        return 1;
    }
    if (!first.empty()) {
        benchsupport::PrintFirst(first == "library" ? LibraryRound(sim.Port(), file)
                                                    : BareRound(sim.Port(), frames));
        return 0;
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    const auto firsts = benchsupport::RunFreshRounds(fresh, {"library", "bare"});

    std::vector<double> library, bare;
    LibraryRound(sim.Port(), file); // warm-up
    BareRound(sim.Port(), frames);
    for (int r = 0; r < rounds; ++r) {
        library.push_back(LibraryRound(sim.Port(), file));
        bare.push_back(BareRound(sim.Port(), frames));
    }
    if (sim.ReceivedFile(1) != file) {
        std::fprintf(stderr, "the simulator did not receive the file intact\n");
        return 1;
    }
    // Throughput figures: MiB/s of each round's time.
    auto rate = [](std::vector<double> ms) {
        for (double &v : ms)
            v = (double(kFileSize) / (1 << 20)) / (v / 1000.0);
        return benchsupport::SpreadOf(ms);
    };
    const auto lib = rate(library), raw = rate(bare);
    std::printf("1 MiB in 1024-byte blocks over loopback TCP; min / median / max\n");
    // Library / bare in throughput is bare / library in time.
    std::printf("warm, %d rounds:  library %s, bare %s, library / bare %s, round by round %s\n", rounds,
                benchsupport::Show(lib, "MiB/s").c_str(), benchsupport::Show(raw, "MiB/s").c_str(),
                benchsupport::Ratio(lib, raw).c_str(),
                benchsupport::Show(benchsupport::PairedRatios(bare, library), "x", 2).c_str());
    if (fresh > 0) {
        const auto flibMs = benchsupport::Column(firsts[0]), frawMs = benchsupport::Column(firsts[1]);
        const auto flib = rate(flibMs), fraw = rate(frawMs);
        std::printf(
            "first round in a fresh process, %d runs:  library %s, bare %s, library / bare %s, round by "
            "round %s\n",
            fresh, benchsupport::Show(flib, "MiB/s").c_str(), benchsupport::Show(fraw, "MiB/s").c_str(),
            benchsupport::Ratio(flib, fraw).c_str(),
            benchsupport::Show(benchsupport::PairedRatios(frawMs, flibMs), "x", 2).c_str());
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
