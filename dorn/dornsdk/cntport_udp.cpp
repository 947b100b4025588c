// UDP link to a scale, or to every scale of the segment ("BROADCAST:").
#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "cntport.h"
#include "log.h"
#include "subnet_supp.h"

namespace dorn {

UDPPort::UDPPort() = default;

int UDPPort::IOControl(const std::string &settings) {
    std::vector<std::string> items;
    if (settings.rfind("TO:", 0) == 0) {
        int n = SplitSettings(items, settings, ":;/");
        if (n != 3 && n != 6)
            return -1;
        std::vector<std::string> subnet;
        if (n == 6)
            subnet.assign(items.begin() + 3, items.end());
        Configure(items[1], items[2], subnet, "[UDPPort::IOControl] ");
        std::lock_guard<std::recursive_mutex> guard(lock_);
        broadcast_ = 0;
        return 1;
    }
    if (settings.rfind("BROADCAST:", 0) != 0)
        return 0;
    int n = SplitSettings(items, settings, ":;/");
    if (n != 2 && n != 5)
        return -1;
    std::vector<std::string> subnet;
    if (n == 5)
        subnet.assign(items.begin() + 2, items.end());
    Configure("", items[1], subnet, "[UDPPort::IOControl] ");
    std::lock_guard<std::recursive_mutex> guard(lock_);
    broadcast_ = 1;
    return 1;
}

// Open closes any earlier socket first. It binds to the source address, which ApplyRegistrySubnet
// may adjust, and turns on SO_BROADCAST only for a "BROADCAST:" port. Any failure closes the
// socket and returns 0, so IsBroadcast alone says nothing about whether Open succeeded.
int UDPPort::Open() {
    Close();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    uint32_t source = source_.sin_addr.s_addr;
    ApplyRegistrySubnet(source);
    source_.sin_addr.s_addr = source;
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return 0;
    sockaddr_in bindTo = source_;
    bindTo.sin_family = AF_INET;
    // Port 0 lets the system pick a free local port for each Open; LocalAddress reports which one
    // it chose.
    bindTo.sin_port = 0;
    if (::bind(socket_, reinterpret_cast<const sockaddr *>(&bindTo), sizeof bindTo) != 0) {
        CloseSocket();
        return 0;
    }
    int on = 1;
    if (broadcast_ && setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        CloseSocket();
        return 0;
    }
    if (LogIsOn()) {
        sockaddr_in local = LocalAddress();
        LogWrite(Format("[UDPPort::Open] bind src=%s:%u\r\n", DottedAddress(local.sin_addr.s_addr).c_str(),
                        unsigned(ntohs(local.sin_port))));
    }
    return 1;
}

// The frame test is ignored because each datagram arrives whole in one receive. The socket is
// non-blocking, so this never waits. A zero-length datagram returns 0 like an empty queue and
// leaves sender unchanged.
int UDPPort::ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return -1;
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = ::recvfrom(socket_, buffer, capacity, 0, reinterpret_cast<sockaddr *>(&from), &size);
    if (n >= 0) {
        if (n > 0)
            sender = DottedAddress(from.sin_addr.s_addr);
        return static_cast<int>(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    // Errors reported for earlier datagrams (an unreachable peer) are not a broken link.
    if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)
        return 0;
    const int error = errno; // before the close can change it
    CloseSocket();
    LogSystemError("[UDP::ReadFrom] disconnect: ", static_cast<unsigned>(error));
    return -2;
}

int UDPPort::WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return -1;
    // A non-empty destination replaces only the address, parsed by inet_addr from dotted text; the
    // port is always the configured peer's.
    sockaddr_in target = peer_;
    if (!destination.empty())
        target.sin_addr.s_addr = inet_addr(destination.c_str());
    // At most two sends are tried. After a full send queue on the first try, the loop waits up to
    // the write total time-out (500 ms when that is 0) and tries once more; a second such failure
    // falls out of the loop and returns 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::sendto(socket_, bytes, count, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&target),
                             sizeof target);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOBUFS) {
            // The send queue is full: wait a little for room once; a datagram not sent is lost like
            // any other, and the exchange sends its request again.
            if (attempt == 0)
                WaitWritable(static_cast<int>(timeouts_[4] ? timeouts_[4] : 500));
            continue;
        }
        // These errors return 0 and keep the socket open, like the matching case in ReadFrom.
        if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)
            return 0;
        const int error = errno;
        CloseSocket();
        LogSystemError("[UDP::WriteTo] disconnect: ", static_cast<unsigned>(error));
        return -1;
    }
    return 0;
}

} // namespace dorn
