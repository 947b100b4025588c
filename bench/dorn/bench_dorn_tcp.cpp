// Sending a file over TCP: one megabyte in 1,024-byte blocks to the scale simulator on loopback,
// through the library's connector and protocol, next to a bare stop-and-wait loop over a plain
// socket with the same frames. Prints both throughputs and their ratio (median of the rounds).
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

double BareRound(uint16_t port, const std::vector<uint8_t> &file) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        std::exit(1);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    uint16_t nums = static_cast<uint16_t>(file.size() / kBlock);
    auto start = Clock::now();
    uint8_t ack[13];
    for (uint16_t k = 1; k <= nums; ++k) {
        std::vector<uint8_t> payload(7 + kBlock);
        const uint8_t header[7] = {1,
                                   uint8_t(nums),
                                   uint8_t(nums >> 8),
                                   uint8_t(k),
                                   uint8_t(k >> 8),
                                   uint8_t(kBlock),
                                   uint8_t(kBlock >> 8)};
        std::copy(header, header + 7, payload.begin());
        std::copy(file.begin() + (k - 1) * kBlock, file.begin() + k * kBlock, payload.begin() + 7);
        std::vector<uint8_t> frame = scalesim::ScaleSimulator::Frame(0x82, payload);
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()) ||
            !RecvAll(fd, ack, sizeof ack) || ack[5] != 0x42) {
            std::fprintf(stderr, "bare: block %u failed\n", unsigned(k));
            std::exit(1);
        }
    }
    double s = Seconds(start);
    ::close(fd);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

    std::vector<double> library, bare;
    LibraryRound(sim.Port(), file); // warm-up
    BareRound(sim.Port(), file);
    for (int r = 0; r < rounds; ++r) {
        library.push_back(LibraryRound(sim.Port(), file));
        bare.push_back(BareRound(sim.Port(), file));
    }
    if (sim.ReceivedFile(1) != file) {
        std::fprintf(stderr, "the simulator did not receive the file intact\n");
        return 1;
    }
    double mib = double(kFileSize) / (1 << 20);
    double lib = mib / Median(library), raw = mib / Median(bare);
    std::printf("1 MiB in 1024-byte blocks over loopback TCP, median of %d rounds\n", rounds);
    std::printf("library (connector + protocol): %8.2f MiB/s  (%.1f us per block)\n", lib,
                Median(library) * 1e6 / (kFileSize / kBlock));
    std::printf("bare stop-and-wait loop:        %8.2f MiB/s  (%.1f us per block)\n", raw,
                Median(bare) * 1e6 / (kFileSize / kBlock));
    std::printf("library / bare:                 %8.1f %%\n", 100.0 * lib / raw);
    return 0;
}
