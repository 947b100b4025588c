/*
 * Simulates a scale speaking a framed binary protocol over a pseudo-terminal, a TCP listener or a
 * UDP socket, so that a client can be tested against it. Start opens the chosen transport and
 * launches Run on its own thread. Run polls the descriptors and passes byte streams through
 * HandleStream, which cuts out whole frames, or passes whole datagrams straight to Answer. Answer
 * validates and logs each request, optionally applies a queued Fault, and builds the reply that
 * Send writes with any pacing or splitting. Test code calls the locked accessors from other
 * threads, and lock_ and changed_ coordinate them with the worker.
 */
#include "scale_simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace scalesim {

namespace {

constexpr uint8_t M0 = 0xF8, M1 = 0x55, M2 = 0xCE;
// Largest whole frame accepted, in bytes: 3 magic bytes, 2 length bytes, the command, the payload
// and 2 CRC bytes.
constexpr std::size_t kMaxFrame = 4096;

// Little-endian read: the bytes {0x34, 0x12} give 0x1234.
uint16_t Le16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] + 256 * p[1]);
}

uint32_t Le32(const uint8_t *p) {
    return p[0] + (p[1] << 8) + (p[2] << 16) + (uint32_t(p[3]) << 24);
}

// Appends the low 16 bits of x, low byte first, so 0x1234 pushes 0x34 and then 0x12.
void Add16(std::vector<uint8_t> &v, unsigned x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

void Add32(std::vector<uint8_t> &v, uint32_t x) {
    Add16(v, x & 0xFFFF);
    Add16(v, x >> 16);
}

// Five bytes: the type, then nums and cur as little-endian 16-bit values. StaleFirst in Answer
// relies on cur sitting at offsets 3 and 4.
std::vector<uint8_t> Ref(uint8_t type, unsigned nums, unsigned cur) {
    std::vector<uint8_t> v{type};
    Add16(v, nums);
    Add16(v, cur);
    return v;
}

void SleepMs(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Types 1 to 7 map to the fixed names in order. Any other type gets a generated name, so 9 gives
// "file9.dat".
std::string FileName(uint8_t type) {
    static const char *names[] = {"products.dat", "format.dat",   "barcode.dat", "logo.dat",
                                  "text.dat",     "keyboard.dat", "summary.dat"};
    if (type >= 1 && type <= 7)
        return names[type - 1];
    return "file" + std::to_string(type) + ".dat";
}

// Polynomial division of the message bits by x^16 + x^12 + x^5 + 1, one bit at a time.
uint16_t ScaleSimulator::CrcByBits(const uint8_t *bytes, std::size_t count) {
    // No zero bits are appended, so any message of two bytes or fewer is its own remainder: {0x12,
    // 0x34} gives 0x1234.
    uint32_t remainder = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            remainder = (remainder << 1) | ((bytes[i] >> bit) & 1u);
            // Bit 16 set means the 17-bit divisor fits once, so it is subtracted (xor) and the
            // remainder drops back under 17 bits.
            if (remainder & 0x10000u)
                remainder ^= 0x11021u;
        }
    }
    return static_cast<uint16_t>(remainder);
}

namespace {

// The same remainder a byte at a time (the scale's own cost should not weigh on the benchmarks):
// appending byte x to a message of remainder r gives (r << 8 | x) mod P, that is the remainder of the
// bytes {r >> 8, 0, 0} (taken from the definition above) xor (r << 8) xor x.
struct CrcByBytes {
    uint16_t table[256];
    CrcByBytes() {
        for (unsigned high = 0; high < 256; ++high) {
            const uint8_t bytes[3] = {static_cast<uint8_t>(high), 0, 0};
            table[high] = ScaleSimulator::CrcByBits(bytes, 3);
        }
    }
};

} // namespace

uint16_t ScaleSimulator::Crc(const uint8_t *bytes, std::size_t count) {
    static const CrcByBytes byBytes;
    uint16_t remainder = 0;
    for (std::size_t i = 0; i < count; ++i)
        remainder = static_cast<uint16_t>(byBytes.table[remainder >> 8] ^ (remainder << 8) ^ bytes[i]);
    return remainder;
}

// Builds magic, a length equal to payload size plus one for the command, the command, the payload,
// and the CRC of command plus payload. An empty payload gives an 8-byte frame with length field 1.
std::vector<uint8_t> ScaleSimulator::Frame(uint8_t command, const std::vector<uint8_t> &payload) {
    std::vector<uint8_t> f{M0, M1, M2};
    Add16(f, payload.size() + 1);
    f.push_back(command);
    f.insert(f.end(), payload.begin(), payload.end());
    Add16(f, Crc(f.data() + 5, payload.size() + 1));
    return f;
}

ScaleSimulator::ScaleSimulator(Options options)
    : options_(std::move(options)), fileMask_(options_.fileMask) {}

ScaleSimulator::~ScaleSimulator() {
    Stop();
}

bool ScaleSimulator::Start(std::string *error) {
    // Stop closes whatever was opened before the failure; the thread has not started yet, so Stop
    // only closes descriptors.
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why + ": " + std::strerror(errno);
        Stop();
        return false;
    };
    // The wake pipe lets Stop interrupt the worker's blocking poll.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");
    if (options_.transport == Transport::Pty) {
        char name[256] = {};
        if (openpty(&ptyMaster_, &ptySlave_, name, nullptr, nullptr) != 0)
            return fail("openpty");
        termios tio{};
        tcgetattr(ptySlave_, &tio);
        // Raw mode on the slave passes bytes through unchanged, with no echo or line editing by
        // the terminal layer.
        cfmakeraw(&tio);
        tcsetattr(ptySlave_, TCSANOW, &tio);
        // A non-blocking master makes the read in HandleStream return EAGAIN instead of stalling
        // the worker.
        fcntl(ptyMaster_, F_SETFL, fcntl(ptyMaster_, F_GETFL) | O_NONBLOCK);
        fcntl(ptyMaster_, F_SETFD, FD_CLOEXEC);
        fcntl(ptySlave_, F_SETFD, FD_CLOEXEC);
        ptyPath_ = name;
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(options_.port);
        if (inet_pton(AF_INET, options_.bindAddress.c_str(), &a.sin_addr) != 1)
            return fail("bad bind address");
        bool tcp = options_.transport == Transport::Tcp;
        int fd = ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return fail("socket");
        (tcp ? listenFd_ : udpFd_) = fd;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return fail("bind");
        if (tcp && ::listen(fd, 16) != 0)
            return fail("listen");
        socklen_t size = sizeof a;
        // Reads back the bound port, so when options_.port is 0, port_ holds the port the kernel
        // chose.
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ScaleSimulator::Stop() {
    // Wakes the worker and joins it before touching clients_, which only the worker uses while it
    // runs.
    if (thread_.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    for (auto &c : clients_)
        ::close(c.fd);
    clients_.clear();
    // Each descriptor is reset to -1, so a second Stop, such as the destructor's after an explicit
    // one, closes nothing twice.
    for (int *fd : {&listenFd_, &udpFd_, &ptyMaster_, &ptySlave_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ScaleSimulator::Run() {
    // Run calls Answer on each datagram read here as one whole frame, with no reassembly across
    // datagrams.
    std::vector<uint8_t> datagram(kMaxFrame);
    // Declared outside the loop so that a partial frame from the pseudo-terminal stays buffered
    // between rounds.
    Client pty;
    pty.fd = ptyMaster_;
    for (;;) {
        // Rebuilt every round because clients_ changes. fds[0] is the wake pipe, fds[1] the
        // transport, and fds[2 + i] pairs with clients_[i].
        std::vector<pollfd> fds;
        fds.push_back({wake_[0], POLLIN, 0});
        int main = listenFd_ >= 0 ? listenFd_ : udpFd_ >= 0 ? udpFd_ : ptyMaster_;
        fds.push_back({main, POLLIN, 0});
        for (auto &c : clients_)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the wake pipe ends the thread.
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            if (listenFd_ >= 0) {
                int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd >= 0) {
                    int on = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    clients_.push_back(Client{fd, {}});
                    std::lock_guard<std::mutex> guard(lock_);
                    ++connections_;
                    changed_.notify_all();
                }
            } else if (udpFd_ >= 0) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                ssize_t n = ::recvfrom(udpFd_, datagram.data(), datagram.size(), 0,
                                       reinterpret_cast<sockaddr *>(&from), &size);
                if (n > 0) {
                    std::vector<uint8_t> frame(datagram.begin(), datagram.begin() + n);
                    bool drop = false;
                    unsigned byteDelay = 0, splitDelay = 0;
                    auto answer = Answer(frame, drop, byteDelay, splitDelay);
                    if (!answer.empty())
                        Send(udpFd_, answer, 0, splitDelay, &from, sizeof from);
                }
            } else {
                bool drop = false;
                HandleStream(pty, drop);
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Pseudo-terminal without a reader on the other side: wait for one.
            SleepMs(5);
        }
        // Only the clients polled this round; one accepted above waits for the next round.
        for (std::size_t i = 0; i + 2 < fds.size();) {
            pollfd &p = fds[2 + i];
            bool drop = false;
            if (p.revents)
                HandleStream(clients_[i], drop);
            if (drop) {
                ::close(clients_[i].fd);
                // Erasing from both vectors at the same index keeps fds[2 + i] aligned with
                // clients_[i].
                clients_.erase(clients_.begin() + static_cast<long>(i));
                fds.erase(fds.begin() + 2 + static_cast<long>(i));
                continue;
            }
            ++i;
        }
    }
}

void ScaleSimulator::HandleStream(Client &client, bool &drop) {
    uint8_t chunk[4096];
    ssize_t n = ::read(client.fd, chunk, sizeof chunk);
    // End of stream or a hard error ends a socket client. The pseudo-terminal master stays open,
    // because its reader may come back.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        if (client.fd != ptyMaster_)
            drop = true;
        return;
    }
    if (n < 0)
        return;
    client.in.insert(client.in.end(), chunk, chunk + n);
    for (;;) {
        // Find the magic; drop what comes before it.
        auto &in = client.in;
        std::size_t p = 0;
        while (p + 3 <= in.size() && !(in[p] == M0 && in[p + 1] == M1 && in[p + 2] == M2))
            ++p;
        if (p + 3 > in.size()) {
            // Keeps the last two bytes, since they may be the start of a magic sequence split
            // across reads, for example a chunk ending in M0 M1.
            std::size_t keep = std::min<std::size_t>(in.size(), 2);
            in.erase(in.begin(), in.end() - static_cast<long>(keep));
            return;
        }
        in.erase(in.begin(), in.begin() + static_cast<long>(p));
        if (in.size() < 5)
            return;
        // Adds the 7 framing bytes to the length field. Under 8 means the length field is 0 and
        // leaves no room for a command; in that case one byte is dropped and the scan resumes for
        // the next magic.
        std::size_t whole = Le16(&in[3]) + 7u;
        if (whole < 8 || whole > kMaxFrame) {
            in.erase(in.begin());
            continue;
        }
        if (in.size() < whole)
            return;
        std::vector<uint8_t> frame(in.begin(), in.begin() + static_cast<long>(whole));
        in.erase(in.begin(), in.begin() + static_cast<long>(whole));
        unsigned byteDelay = 0, splitDelay = 0;
        auto answer = Answer(frame, drop, byteDelay, splitDelay);
        // A Disconnect fault on TCP stops processing. Run then closes the client and discards its
        // buffered bytes.
        if (drop)
            return;
        if (!answer.empty()) {
            if (client.fd == ptyMaster_ && options_.lineBaud && !byteDelay)
                byteDelay = static_cast<unsigned>(10'000'000ull / options_.lineBaud); // 10 bits a byte
            Send(client.fd, answer, byteDelay, splitDelay);
        }
    }
}

// Takes the first fault in insertion order whose command and block match, where a negative value
// matches anything. It consumes one use and erases the fault when its count reaches zero. The
// caller holds lock_.
std::optional<Fault> ScaleSimulator::TakeFault(uint8_t command, int block) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if ((it->command < 0 || it->command == command) && (it->block < 0 || it->block == block)) {
            Fault f = *it;
            if (--it->times <= 0)
                faults_.erase(it);
            return f;
        }
    }
    return std::nullopt;
}

std::vector<uint8_t> ScaleSimulator::Answer(const std::vector<uint8_t> &frame, bool &drop,
                                            unsigned &byteDelayUs, unsigned &splitDelayMs) {
    std::unique_lock<std::mutex> guard(lock_);
    Request request;
    // The frame must be self-consistent: the magic, a length field matching the frame size, and a
    // CRC over the command and payload.
    bool valid = frame.size() >= 8 && frame[0] == M0 && frame[1] == M1 && frame[2] == M2 &&
                 Le16(&frame[3]) + 7u == frame.size() &&
                 Crc(&frame[5], frame.size() - 7) == Le16(&frame[frame.size() - 2]);
    request.crcOk = valid;
    if (!valid) {
        // Bad frames are logged with crcOk false and answered with an empty 0xF0 frame, before any
        // fault can apply.
        requests_.push_back(request);
        changed_.notify_all();
        return Frame(0xF0, {});
    }
    const uint8_t command = frame[5];
    const uint8_t *payload = &frame[6];
    const std::size_t length = frame.size() - 8;
    request.command = command;
    // Only 0x82 (type, nums, cur, dataLen) and 0x85 (type, nums, cur) carry these header fields.
    // Faults are matched against curNum as parsed here.
    if ((command == 0x82 && length >= 7) || (command == 0x85 && length >= 5)) {
        request.fileType = payload[0];
        request.nums = Le16(payload + 1);
        request.curNum = Le16(payload + 3);
        if (command == 0x82)
            request.dataLen = Le16(payload + 5);
    }
    // Every valid request is logged and waiters are woken before any fault can suppress the reply.
    requests_.push_back(request);
    changed_.notify_all();

    std::optional<Fault> fault = TakeFault(command, request.curNum);
    FaultKind kind = fault ? fault->kind : FaultKind::Delay;
    bool faulty = fault.has_value();
    if (faulty && kind == FaultKind::Silent)
        return {};
    if (faulty && kind == FaultKind::Disconnect) {
        drop = options_.transport == Transport::Tcp;
        return {};
    }

    uint8_t answerCommand = 0;
    std::vector<uint8_t> body;
    switch (command) {
    case 0x00:
        answerCommand = 0x01;
        body.assign(options_.identification.begin(), options_.identification.end());
        break;
    case 0x80:
        answerCommand = 0x40;
        Add32(body, fileMask_);
        break;
    case 0x81: {
        if (length < 4)
            return {};
        resets_.push_back(Le32(payload));
        fileMask_ &= ~Le32(payload);
        // The scale forgets what it was told to clear (bit n - 1 stands for file type n): totals read
        // and reset are not served a second time.
        const auto cleared = [mask = Le32(payload)](const auto &file) {
            // Bit n - 1 covers type n. Types outside 1 to 32 are never matched, which keeps the
            // shift in range; a mask of 0x05 clears types 1 and 3.
            return file.first >= 1 && file.first <= 32 && (mask >> (file.first - 1)) & 1u;
        };
        std::erase_if(served_, cleared);
        std::erase_if(repeated_, cleared);
        answerCommand = 0x41;
        Add32(body, fileMask_);
        break;
    }
    case 0x82: {
        // The payload must hold the 7-byte header plus dataLen data bytes.
        if (length < 7 || length < 7u + request.dataLen)
            return Frame(0xF0, {});
        uint8_t type = request.fileType;
        if (faulty && kind == FaultKind::Refuse) {
            answerCommand = 0x43;
            body = Ref(type, request.nums, request.curNum);
            break;
        }
        auto &file = incoming_[type];
        // Block 1 (or 0) starts a new file. Blocks land at (curNum - 1) * 1024, and gaps from
        // out-of-order blocks are zero-filled by resize.
        if (request.curNum <= 1)
            file.clear();
        std::size_t at = (request.curNum ? request.curNum - 1u : 0u) * 1024u;
        if (file.size() < at + request.dataLen)
            file.resize(at + request.dataLen);
        std::copy(payload + 7, payload + 7 + request.dataLen, file.begin() + static_cast<long>(at));
        // The final block trims the file to its end, so nums 3 with a last dataLen of 100 yields
        // 2148 bytes. The file is then published and its buffer discarded.
        if (request.curNum >= request.nums) {
            file.resize(at + request.dataLen);
            received_[type] = file;
            ++receivedCount_[type];
            if (!options_.receiveDirectory.empty()) {
                std::ofstream out(options_.receiveDirectory + "/" + FileName(type), std::ios::binary);
                out.write(reinterpret_cast<const char *>(file.data()), static_cast<long>(file.size()));
            }
            incoming_.erase(type);
        }
        answerCommand = 0x42;
        body = Ref(type, request.nums, request.curNum);
        break;
    }
    case 0x85: {
        if (length < 5)
            return {};
        uint8_t type = request.fileType;
        if (auto rep = repeated_.find(type); rep != repeated_.end()) {
            const RepeatedFile &file = rep->second;
            if (request.curNum < 1 || request.curNum > file.blocks || (faulty && kind == FaultKind::Refuse)) {
                answerCommand = 0x46;
                body = Ref(type, file.blocks, request.curNum);
                break;
            }
            answerCommand = 0x45;
            body = Ref(type, file.blocks, request.curNum);
            Add16(body, 1024);
            // Blocks repeat the pattern cyclically. With pattern {1, 2, 3}, block 2 starts at
            // offset 1024, and 1024 % 3 is 1, so its first byte is 2.
            const std::size_t from = (request.curNum - 1u) * std::size_t(1024);
            for (std::size_t i = 0; i < 1024; ++i)
                body.push_back(file.pattern[(from + i) % file.pattern.size()]);
            break;
        }
        auto it = served_.find(type);
        // Rounds up to whole 1024-byte blocks: 2500 bytes make 3 blocks, the last holding 452.
        std::size_t blocks = it == served_.end() ? 0 : (it->second.size() + 1023) / 1024;
        if (it != served_.end() && blocks == 0)
            blocks = 1; // an empty file is one empty block
        if (it == served_.end() || request.curNum < 1 || request.curNum > blocks ||
            (faulty && kind == FaultKind::Refuse)) {
            answerCommand = 0x46;
            // Unknown types report 0 blocks in the refusal; known types report the real count.
            body = Ref(type, it == served_.end() ? 0 : static_cast<unsigned>(blocks), request.curNum);
            break;
        }
        std::size_t from = (request.curNum - 1u) * 1024u;
        std::size_t count = std::min<std::size_t>(1024, it->second.size() - from);
        if (faulty && kind == FaultKind::ShortBlock)
            count -= std::min<std::size_t>(count, 28);
        answerCommand = 0x45;
        const std::size_t stated = faulty && kind == FaultKind::ChangedNums ? blocks + 1 : blocks;
        body = Ref(type, static_cast<unsigned>(stated), request.curNum);
        // States and sends 1500 bytes regardless of the file's content.
        if (faulty && kind == FaultKind::LongBlock) {
            Add16(body, 1500);
            for (unsigned i = 0; i < 1500; ++i)
                body.push_back(static_cast<uint8_t>(i * 7));
        } else {
            Add16(body, static_cast<unsigned>(count));
            body.insert(body.end(), it->second.begin() + static_cast<long>(from),
                        it->second.begin() + static_cast<long>(from + count));
        }
        break;
    }
    default:
        return {}; // unknown commands go unanswered
    }
    // Reached only by commands that produced an answer body, including refusals.
    lastBlock_ = request.curNum;

    if (faulty && kind == FaultKind::Nack)
        return Frame(0xF0, {});
    if (faulty && kind == FaultKind::WrongCommand) {
        std::vector<uint8_t> mask;
        Add32(mask, fileMask_);
        return Frame(0x40, mask);
    }
    if (faulty && kind == FaultKind::Short)
        body.resize(body.size() / 2);
    if (faulty && kind == FaultKind::OtherType && (command == 0x82 || command == 0x85) && !body.empty())
        body[0] = static_cast<uint8_t>(body[0] + 1);
    // The faults below act on the finished frame, so they can break its CRC or length, or add
    // extra frames.
    std::vector<uint8_t> out = Frame(answerCommand, body);
    if (!faulty)
        return out;
    switch (kind) {
    case FaultKind::Corrupt:
        out.back() ^= 0x5A;
        break;
    case FaultKind::Delay: {
        // Releases lock_ before sleeping so test threads can keep querying. Only locals and the
        // copied fault are used afterwards.
        guard.unlock();
        SleepMs(fault->delayMs);
        break;
    }
    case FaultKind::SlowBytes:
        byteDelayUs = fault->byteDelayUs ? fault->byteDelayUs : 1000;
        break;
    case FaultKind::Truncated:
        out.resize(out.size() / 2);
        break;
    case FaultKind::Split:
        splitDelayMs = fault->delayMs ? fault->delayMs : 20;
        break;
    case FaultKind::Duplicate: {
        std::vector<uint8_t> twice = out;
        twice.insert(twice.end(), out.begin(), out.end());
        out = twice;
        break;
    }
    case FaultKind::Garbage: {
        // Noise that contains lone and partial magic bytes ahead of the real frame, so a reader
        // has to resynchronize.
        std::vector<uint8_t> noisy{0x02, M0, 0x00, M0, M1, 0x17};
        noisy.insert(noisy.end(), out.begin(), out.end());
        out = noisy;
        break;
    }
    case FaultKind::StaleRefusal: {
        if (command == 0x85 && request.curNum > 1) {
            // Prefixes a refusal for the previous block ahead of the real answer.
            std::vector<uint8_t> refusal = Frame(0x46, Ref(request.fileType, 0, request.curNum - 1u));
            refusal.insert(refusal.end(), out.begin(), out.end());
            out = refusal;
        }
        break;
    }
    case FaultKind::StaleFirst: {
        if (body.size() >= 5 && request.curNum > 1) {
            std::vector<uint8_t> staleBody = body;
            // Rewrites the cur field of the Ref header to the previous block number, so a frame
            // labelled with the older block arrives first.
            staleBody[3] = static_cast<uint8_t>((request.curNum - 1) & 0xFF);
            staleBody[4] = static_cast<uint8_t>((request.curNum - 1) >> 8);
            std::vector<uint8_t> stale = Frame(answerCommand, staleBody);
            stale.insert(stale.end(), out.begin(), out.end());
            out = stale;
        }
        break;
    }
    default:
        break;
    }
    return out;
}

void ScaleSimulator::Send(int fd, const std::vector<uint8_t> &bytes, unsigned byteDelayUs,
                          unsigned splitDelayMs, const void *to, unsigned toLength) {
    auto writeAll = [&](const uint8_t *p, std::size_t n) {
        while (n > 0) {
            // The pseudo-terminal needs write, because send works only on sockets. MSG_NOSIGNAL
            // keeps a closed peer from raising SIGPIPE.
            ssize_t w = to ? ::sendto(fd, p, n, MSG_NOSIGNAL, static_cast<const sockaddr *>(to), toLength)
                           : (fd == ptyMaster_ ? ::write(fd, p, n) : ::send(fd, p, n, MSG_NOSIGNAL));
            if (w > 0) {
                p += w;
                n -= static_cast<std::size_t>(w);
                continue;
            }
            // A full buffer waits up to 100 ms for room and retries. Any other error abandons the
            // rest of the bytes.
            if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd pf{fd, POLLOUT, 0};
                ::poll(&pf, 1, 100);
                continue;
            }
            return;
        }
    };
    if (to) { // one datagram per answer; a split goes as two datagrams
        if (splitDelayMs) {
            std::size_t half = bytes.size() / 2;
            writeAll(bytes.data(), half);
            SleepMs(splitDelayMs);
            writeAll(bytes.data() + half, bytes.size() - half);
        } else {
            // One datagram per frame, as a scale sends them.
            std::size_t at = 0;
            while (at < bytes.size()) {
                std::size_t n = bytes.size() - at;
                // Multi-frame answers, such as Duplicate or the stale prefixes, are cut at each
                // frame's stated size. Bytes that do not begin with magic go out together with the
                // rest in one datagram.
                if (n >= 5 && bytes[at] == M0 && bytes[at + 1] == M1 && bytes[at + 2] == M2)
                    n = std::min<std::size_t>(n, Le16(&bytes[at + 3]) + 7u);
                writeAll(bytes.data() + at, n);
                at += n;
            }
        }
        return;
    }
    if (byteDelayUs) {
        // Pace in small pieces so that the timing holds without a system call per microsecond.
        auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            writeAll(&bytes[i], 1);
            // Deadlines are measured from start, so lateness in one write does not add up: at 1041
            // microseconds per byte, byte 10 is due at about 10.4 ms.
            std::this_thread::sleep_until(start + std::chrono::microseconds(uint64_t(byteDelayUs) * (i + 1)));
        }
        return;
    }
    if (splitDelayMs) {
        std::size_t half = bytes.size() / 2;
        writeAll(bytes.data(), half);
        SleepMs(splitDelayMs);
        writeAll(bytes.data() + half, bytes.size() - half);
        return;
    }
    writeAll(bytes.data(), bytes.size());
}

void ScaleSimulator::AddFault(const Fault &fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.push_back(fault);
}

void ScaleSimulator::ClearFaults() {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.clear();
}

// Serving a plain file replaces a repeated file of the same type; Answer looks in repeated_ first.
void ScaleSimulator::ServeFile(uint8_t type, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    repeated_.erase(type);
    served_[type] = std::move(bytes);
}

void ScaleSimulator::ServeRepeatedFile(uint8_t type, std::vector<uint8_t> pattern, uint16_t blocks) {
    std::lock_guard<std::mutex> guard(lock_);
    served_.erase(type);
    // A single zero byte stands in for an empty pattern, so the modulo in Answer never divides by
    // zero.
    if (pattern.empty())
        pattern.push_back(0);
    repeated_[type] = RepeatedFile{std::move(pattern), blocks};
}

void ScaleSimulator::StopServing(uint8_t type) {
    std::lock_guard<std::mutex> guard(lock_);
    served_.erase(type);
    repeated_.erase(type);
}

// Loads each of the seven named files that exists. With exactly set, types whose file is missing
// stop being served; otherwise they keep what they had.
void ScaleSimulator::ServeDirectory(const std::string &folder, bool exactly) {
    for (unsigned type = 1; type <= 7; ++type) {
        std::ifstream in(folder + "/" + FileName(static_cast<uint8_t>(type)), std::ios::binary);
        if (in)
            ServeFile(static_cast<uint8_t>(type), std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>()));
        else if (exactly)
            StopServing(static_cast<uint8_t>(type));
    }
}

// Returns the most recently completed file of this type, as assembled by 0x82 requests.
std::optional<std::vector<uint8_t>> ScaleSimulator::ReceivedFile(uint8_t type) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = received_.find(type);
    if (it == received_.end())
        return std::nullopt;
    return it->second;
}

// Counts completed 0x82 files of this type.
std::size_t ScaleSimulator::ReceivedFileCount(uint8_t type) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = receivedCount_.find(type);
    return it == receivedCount_.end() ? 0 : it->second;
}

void ScaleSimulator::SetFileMask(uint32_t mask) {
    std::lock_guard<std::mutex> guard(lock_);
    fileMask_ = mask;
}

uint32_t ScaleSimulator::FileMask() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fileMask_;
}

// Each 0x81 mask, in arrival order.
std::vector<uint32_t> ScaleSimulator::ResetMasks() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resets_;
}

std::vector<Request> ScaleSimulator::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

// Counts only frames that passed validation, because invalid ones are logged with crcOk false.
std::size_t ScaleSimulator::RequestCount(uint8_t command) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const Request &r) {
        return r.crcOk && r.command == command;
    }));
}

void ScaleSimulator::ClearRequests() {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

// Re-evaluates the count each time Answer notifies, and returns false if fewer than n valid
// requests have arrived before the timeout.
bool ScaleSimulator::WaitForRequests(uint8_t command, std::size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<std::size_t>(
                   std::count_if(requests_.begin(), requests_.end(),
                                 [&](const Request &r) { return r.crcOk && r.command == command; })) >= n;
    });
}

// Accepted TCP connections, as counted by Run.
std::size_t ScaleSimulator::Connections() const {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

} // namespace scalesim
