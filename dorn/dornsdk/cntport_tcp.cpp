// TCP link to a scale.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cntport.h"
#include "deadline.h"
#include "log.h"
#include "subnet_supp.h"

namespace dorn {

TCPPort::TCPPort() = default;

void TCPPort::SetConnectTimeout(unsigned ms) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    connectTimeoutMs_ = ms;
}

int TCPPort::IOControl(const std::string &settings) {
    if (settings.rfind("CONNECT:", 0) != 0)
        return 0;
    std::vector<std::string> items;
    int n = SplitSettings(items, settings, ":;/");
    if (n != 3 && n != 6)
        return -1;
    std::vector<std::string> subnet;
    if (n == 6)
        subnet.assign(items.begin() + 3, items.end());
    Configure(items[1], items[2], subnet, "[TCPPort::IOControl] ");
    return 1;
}

int TCPPort::Open() {
    Close();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    uint32_t source = source_.sin_addr.s_addr;
    ApplyRegistrySubnet(source);
    source_.sin_addr.s_addr = source;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return 0;
    if (source_.sin_addr.s_addr != 0 &&
        ::bind(socket_, reinterpret_cast<const sockaddr *>(&source_), sizeof source_) != 0) {
        CloseSocket();
        return 0;
    }
    // Connect without blocking, and give up after the library's own time-out rather than the
    // system's (which is about two minutes for a host that does not answer).
    int error = 0;
    if (::connect(socket_, reinterpret_cast<const sockaddr *>(&peer_), sizeof peer_) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            Deadline deadline(connectTimeoutMs_);
            error = ETIMEDOUT;
            for (;;) {
                pollfd p{socket_, POLLOUT, 0};
                int r = ::poll(&p, 1, deadline.MsLeft());
                if (r > 0) {
                    socklen_t size = sizeof error;
                    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                        error = errno;
                    break;
                }
                if (r == 0 || (r < 0 && errno != EINTR) || deadline.MsLeft() == 0)
                    break;
            }
        }
    }
    if (error != 0) {
        LogSystemError("[TCPPort::Open] error on connect: ", static_cast<unsigned>(error));
        CloseSocket();
        return 0;
    }
    int on = 1;
    if (setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        LogSystemError("[TCP::Open] setsockopt(SO_KEEPALIVE): ", static_cast<unsigned>(errno));
    // Frames go one request at a time: don't hold small ones back.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // From here the socket blocks, so that waiting for an answer and reading it is one receive with a
    // time-out (WaitAndRead); every other call passes MSG_DONTWAIT and so never waits.
    int flags = fcntl(socket_, F_GETFL);
    if (flags >= 0)
        fcntl(socket_, F_SETFL, flags & ~O_NONBLOCK);
    receiveTimeoutMs_ = 0;
    if (LogIsOn()) {
        sockaddr_in local = LocalAddress();
        LogWrite(Format("[TCPPort::Open] connected, src=%s:%u, dst=%s:%u\r\n",
                        DottedAddress(local.sin_addr.s_addr).c_str(), unsigned(ntohs(local.sin_port)),
                        DottedAddress(peer_.sin_addr.s_addr).c_str(), unsigned(ntohs(peer_.sin_port))));
    }
    return 1;
}

void TCPPort::DiscardInput() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    in_.Clear();
    if (socket_ < 0)
        return;
    uint8_t scratch[2048];
    while (::recv(socket_, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

int TCPPort::Fail(const char *prefix, int error, int result) {
    ::shutdown(socket_, SHUT_RDWR);
    CloseSocket();
    if (error)
        LogSystemError(prefix, static_cast<unsigned>(error));
    else
        LogWrite(std::string(prefix) + "connection closed by the peer\r\n");
    return result;
}

int TCPPort::Received(ssize_t n, std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) {
    if (n > 0) {
        sender = DottedAddress(peer_.sin_addr.s_addr);
        if (!test)
            return static_cast<int>(n);
        in_.Commit(static_cast<std::size_t>(n));
        return in_.TakeFrame(test, buffer, capacity);
    }
    if (n == 0) // the peer closed the connection: nothing more will come
        return Fail("[TCP::ReadFrom] disconnect: ", 0, -2);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    return Fail("[TCP::ReadFrom] disconnect: ", errno, -2);
}

int TCPPort::ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return -1;
    if (!test && in_.Size()) {
        sender = DottedAddress(peer_.sin_addr.s_addr);
        return static_cast<int>(in_.TakeRaw(buffer, capacity));
    }
    if (test) {
        // A frame may arrive in pieces, or two in one read: hand out one whole frame at a time.
        int whole = in_.TakeFrame(test, buffer, capacity);
        if (whole > 0) {
            sender = DottedAddress(peer_.sin_addr.s_addr);
            return whole;
        }
    }
    uint8_t *target = test ? in_.WritePtr() : buffer;
    std::size_t room = test ? in_.Room() : capacity;
    return Received(::recv(socket_, target, room, MSG_DONTWAIT), sender, buffer, capacity, test);
}

int TCPPort::WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                         int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return -1;
    if (!test || in_.Size() || timeoutMs <= 0)
        return CPort::WaitAndRead(sender, buffer, capacity, test, timeoutMs);
    // Nothing is held: one receive waits for the first bytes and takes them (no poll before it).
    if (timeoutMs != receiveTimeoutMs_) {
        timeval limit{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
        if (setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
            return CPort::WaitAndRead(sender, buffer, capacity, test, timeoutMs);
        receiveTimeoutMs_ = timeoutMs;
    }
    return Received(::recv(socket_, in_.WritePtr(), in_.Room(), 0), sender, buffer, capacity, test);
}

int TCPPort::WriteTo(const std::string &, const uint8_t *bytes, std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return -1;
    // A frame goes whole or the link is given up: a partial frame would garble the stream.
    unsigned limit = timeouts_[4] ? timeouts_[4] : kDefaultWriteTimeoutMs;
    Deadline deadline(limit);
    std::size_t sent = 0;
    while (sent < count) {
        ssize_t n = ::send(socket_, bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail("[TCP::WriteTo] disconnect: ", errno, -1);
        if (deadline.MsLeft() == 0 || !WaitWritable(deadline.MsLeft())) {
            if (deadline.MsLeft() == 0)
                return Fail("[TCP::WriteTo] disconnect: ", ETIMEDOUT, -1);
        }
    }
    return static_cast<int>(sent);
}

} // namespace dorn
