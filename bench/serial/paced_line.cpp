/*
 * Relays bytes between a pseudo-terminal it creates and a far device it opens, one thread per
 * direction, so that each byte reaches the other side only when a line of the given speed would
 * have delivered it. The constructor opens both ends and sets them raw and non-blocking, then
 * starts the two Carry threads; each thread queues incoming bytes with due times and writes them
 * out as they fall due. The two threads share only the stop pipe and their own byte counters. The
 * destructor writes to the stop pipe, joins both threads and then closes every descriptor.
 */
#include "paced_line.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace benchserial {

namespace {

using Clock = std::chrono::steady_clock;

// If the attributes cannot be read the terminal is left as it is; raw mode keeps echo, line
// editing and character translation from changing the bytes that pass.
void MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
}

} // namespace

PacedLine::PacedLine(const std::string &farPath, unsigned baud) : baud_(baud) {
    char name[256] = {};
    // On any failure the constructor returns with ok_ still false and no thread started; the
    // destructor still closes whatever was opened.
    if (openpty(&nearMaster_, &nearSlave_, name, nullptr, nullptr) != 0)
        return;
    MakeRaw(nearSlave_);
    nearPath_ = name;
    far_ = ::open(farPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Both threads poll the read end of stop_ beside their input, which is how the destructor
    // wakes them.
    if (far_ < 0 || pipe2(stop_, O_CLOEXEC) != 0)
        return;
    MakeRaw(far_);
    // Non-blocking, so that a full peer makes write return at once instead of holding up a thread
    // that must wake at each deadline.
    for (int fd : {nearMaster_, far_})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    out_.from = nearMaster_;
    out_.to = far_;
    in_.from = far_;
    in_.to = nearMaster_;
    // The threads start only after from, to and stop_ are all set, because Carry uses them from
    // its first pass.
    out_.thread = std::thread([this] { Carry(out_); });
    in_.thread = std::thread([this] { Carry(in_); });
    ok_ = true;
}

PacedLine::~PacedLine() {
    // Neither thread reads the stop byte, so the read end stays readable and this one byte wakes
    // both threads.
    if (stop_[1] >= 0)
        (void)::write(stop_[1], "x", 1);
    for (Direction *d : {&out_, &in_})
        if (d->thread.joinable())
            d->thread.join();
    for (int fd : {nearMaster_, nearSlave_, far_, stop_[0], stop_[1]})
        if (fd >= 0)
            ::close(fd);
}

void PacedLine::Carry(Direction &d) {
    prctl(PR_SET_TIMERSLACK, 1000UL); // wake within a microsecond of the deadline, not 50
    // Ten bits a byte: 10^10 ns divided by baud, truncated. At 115,200 baud that is 86,805 ns.
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000ull / baud_);
    struct Pending {
        uint8_t byte;
        Clock::time_point due;
    };
    std::deque<Pending> line;
    Clock::time_point lastDue{};
    uint8_t buffer[4096];
    for (;;) {
        // Hand on every byte whose time has come, at once.
        const auto now = Clock::now();
        size_t due = 0;
        // Each due time is at least the one before it, so the bytes that are due always form a
        // prefix of the queue.
        while (due < line.size() && line[due].due <= now)
            ++due;
        if (due > 0) {
            uint8_t out[4096];
            size_t n = 0;
            // At most one buffer's worth goes out per pass; the rest goes on the next pass.
            while (n < due && n < sizeof out) {
                out[n] = line[n].byte;
                ++n;
            }
            // After a short write, or a failed one (-1 when the peer is full), the unwritten bytes
            // stay queued and are retried on the next pass, already late.
            const ssize_t w = ::write(d.to, out, n);
            if (w > 0) {
                line.erase(line.begin(), line.begin() + w);
                d.bytes += uint64_t(w);
            }
        }
        // Sleep until the next byte is due or more comes in.
        timespec wait{};
        // With nothing queued the null timeout waits until input arrives or the stop byte is
        // written.
        timespec *timeout = nullptr;
        if (!line.empty()) {
            // Clamped at zero, so a deadline already passed makes ppoll return at once instead of
            // receiving a negative time.
            const auto left = std::max(Clock::duration::zero(), line.front().due - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = time_t(ns / 1'000'000'000);
            wait.tv_nsec = long(ns % 1'000'000'000);
            timeout = &wait;
        }
        pollfd p[2] = {{d.from, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        const int r = ppoll(p, 2, timeout, nullptr);
        // EINTR falls through, and the loop recomputes what is due.
        if (r < 0 && errno != EINTR)
            return;
        // Stop is checked before input, and any bytes still queued are dropped.
        if (p[1].revents)
            return;
        if (p[0].revents & POLLIN) {
            const ssize_t got = ::read(d.from, buffer, sizeof buffer);
            const auto arrived = Clock::now();
            for (ssize_t i = 0; i < got; ++i) {
                // For example, at 86.8 us a byte, three bytes read together at t = 0 fall due at
                // 86.8, 173.6 and 260.4 us. A byte read at 1 ms, after the queue has drained,
                // falls due at 1.0868 ms.
                lastDue = std::max(lastDue, arrived) + byteTime;
                line.push_back({buffer[i], lastDue});
            }
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // The near end has no reader yet (or is closed): look again shortly.
            timespec pause{0, 1'000'000};
            // Without this pause a hung-up source would make ppoll return immediately on every
            // pass and spin.
            nanosleep(&pause, nullptr);
        }
    }
}

} // namespace benchserial
