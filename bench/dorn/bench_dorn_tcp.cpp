// Sending a file over TCP: one megabyte in 1,024-byte blocks to the scale simulator on loopback,
// through the library's connector and protocol, next to a bare stop-and-wait loop over a plain
// socket with the same frames. The bare loop's frames are built before its clock starts, with a
// table-driven CRC, so that it times only the wire; the library builds each frame as it goes, as it
// must. Prints the first round of each in this fresh process, then min / median / max of the rounds
// that follow (the two alternate), and the ratio of the medians.
//   bench_dorn_tcp [rounds]
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "cntptr.h"
#include "log.h"
#include "protocol.h"
#include "scale_simulator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kFileSize = 1 << 20;
constexpr std::size_t kBlock = 1024;

// CRC-16 of the frames (polynomial 0x1021, MSB first, start 0, not augmented), a byte at a time
// from a table.
struct CrcTable {
    uint16_t t[256];
    CrcTable() {
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                c = static_cast<uint16_t>(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
            t[i] = c;
        }
    }
    uint16_t operator()(const uint8_t *p, std::size_t n) const {
        uint16_t crc = 0;
        for (std::size_t i = 0; i < n; ++i)
            crc = static_cast<uint16_t>(t[crc >> 8] ^ (crc << 8) ^ p[i]);
        return crc;
    }
};

// The whole file as CMD_TCP_DFILE frames, built once.
std::vector<std::vector<uint8_t>> BuildFrames(const std::vector<uint8_t> &file) {
    static const CrcTable crc;
    const uint16_t nums = static_cast<uint16_t>(file.size() / kBlock);
    std::vector<std::vector<uint8_t>> frames;
    for (uint16_t k = 1; k <= nums; ++k) {
        const uint16_t length = static_cast<uint16_t>(1 + 7 + kBlock);
        std::vector<uint8_t> f = {0xF8,
                                  0x55,
                                  0xCE,
                                  uint8_t(length),
                                  uint8_t(length >> 8),
                                  0x82,
                                  1,
                                  uint8_t(nums),
                                  uint8_t(nums >> 8),
                                  uint8_t(k),
                                  uint8_t(k >> 8),
                                  uint8_t(kBlock),
                                  uint8_t(kBlock >> 8)};
        f.insert(f.end(), file.begin() + (k - 1) * kBlock, file.begin() + k * kBlock);
        uint16_t c = crc(f.data() + 5, f.size() - 5);
        f.push_back(uint8_t(c));
        f.push_back(uint8_t(c >> 8));
        frames.push_back(std::move(f));
    }
    return frames;
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double LibraryRound(uint16_t port, const std::vector<uint8_t> &file) {
    dorn::CConnector connector;
    if (connector.Create("LAN:TCP", "CONNECT:127.0.0.1:" + std::to_string(port)) != 1)
        std::exit(1);
    connector.SetTimeouts(10, 500, 500);
    if (connector.Open() != 1)
        std::exit(1);
    dorn::CProtocol protocol(&connector);
    uint16_t nums = static_cast<uint16_t>(file.size() / kBlock);
    auto start = Clock::now();
    for (uint16_t k = 1; k <= nums; ++k) {
        dorn::FileBlockHeader h{1, nums, k, static_cast<uint16_t>(kBlock)};
        int accepted = 0;
        dorn::FileBlockRef answer;
        if (protocol.CmdTCPDFile(&h, file.data() + (k - 1) * kBlock, &accepted, &answer) != 1 || !accepted) {
            std::fprintf(stderr, "library: block %u failed\n", unsigned(k));
            std::exit(1);
        }
    }
    return Seconds(start);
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
    for (const auto &frame : frames) {
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()) ||
            !RecvAll(fd, ack, sizeof ack) || ack[5] != 0x42) {
            std::fprintf(stderr, "bare: a block failed\n");
            std::exit(1);
        }
    }
    double s = Seconds(start);
    ::close(fd);
    return s;
}

struct Spread {
    double min, median, max;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

constexpr double kBlocks = double(kFileSize) / kBlock;

void Print(const char *name, double first, const std::vector<double> &seconds) {
    const double mib = double(kFileSize) / (1 << 20);
    Spread t = Of(seconds);
    std::printf(
        "%-8s first use %7.2f MiB/s (%5.1f us a block) | then min/median/max %7.2f / %7.2f / %7.2f MiB/s"
        " (median %5.1f us a block)\n",
        name, mib / first, first * 1e6 / kBlocks, mib / t.max, mib / t.median, mib / t.min,
        t.median * 1e6 / kBlocks);
}

} // namespace

int main(int argc, char **argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    dorn::LogSetup(nullptr);
    scalesim::ScaleSimulator sim;
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> file(kFileSize);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 13 + i / 1024);
    const auto frames = BuildFrames(file);
    if (frames.front() !=
        scalesim::ScaleSimulator::Frame(
            0x82, std::vector<uint8_t>(frames.front().begin() + 6, frames.front().end() - 2))) {
        std::fprintf(stderr, "the prepared frames are not the protocol's\n");
        return 1;
    }

    // The first round of each in this fresh process, then the two alternating.
    const double firstLibrary = LibraryRound(sim.Port(), file);
    const double firstBare = BareRound(sim.Port(), frames);
    std::vector<double> library, bare;
    for (int r = 0; r < rounds; ++r) {
        library.push_back(LibraryRound(sim.Port(), file));
        bare.push_back(BareRound(sim.Port(), frames));
    }
    if (sim.ReceivedFile(1) != file) {
        std::fprintf(stderr, "the simulator did not receive the file intact\n");
        return 1;
    }
    std::printf("1 MiB in 1024-byte blocks over loopback TCP, %d rounds after the first\n", rounds);
    Print("library", firstLibrary, library);
    Print("bare", firstBare, bare);
    std::printf("library / bare (medians): %.1f %%\n", 100.0 * Of(bare).median / Of(library).median);
    return 0;
}
