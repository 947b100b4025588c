// Port base, settings-string splitting and the part the TCP and UDP ports share.
#include "cntport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "log.h"
#include "subnet_supp.h"

namespace dorn {

int SplitSettings(std::vector<std::string> &items, const std::string &text, const std::string &separators) {
    items.clear();
    std::string item;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!item.empty())
                items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        items.push_back(std::move(item));
    return static_cast<int>(items.size());
}

// Slots 1 and 3 of the five are always set to zero. Only the interval, the read total and the
// write total come from the caller.
void CPort::SetTimeouts(uint32_t readInterval, uint32_t readTotal, uint32_t writeTotal) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    timeouts_[0] = readInterval;
    timeouts_[1] = 0;
    timeouts_[2] = readTotal;
    timeouts_[3] = 0;
    timeouts_[4] = writeTotal;
}

CNetPort::~CNetPort() {
    CloseSocket();
}

int CNetPort::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    CloseSocket();
    return 1;
}

void CNetPort::CloseSocket() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    // Runs even when there is no socket, so Close and the destructor always clear buffered input.
    DiscardInput();
}

// For the network port this does nothing.
void CNetPort::DiscardInput() {}

// The recursive lock lets WaitForData and ReadFrom lock again on this thread. It also keeps the
// wait and the read together as one step.
int CPort::WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                       int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!WaitForData(timeoutMs))
        return 0;
    return ReadFrom(sender, buffer, capacity, test);
}

bool CNetPort::WaitForData(int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (socket_ < 0)
        return true; // the next read reports the closed link
    pollfd p{socket_, POLLIN, 0};
    // A negative timeout means no wait, not an infinite one. A poll error (-1) also counts as
    // data, so the read that follows reports the failure.
    return ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) != 0;
}

// Unlike WaitForData, this takes no lock. A poll error or a timeout both give false.
bool CNetPort::WaitWritable(int timeoutMs) {
    pollfd p{socket_, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) > 0;
}

sockaddr_in CNetPort::LocalAddress() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // A closed socket or a failing getsockname gives an all-zero address.
    if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr *>(&local), &size) != 0)
        return sockaddr_in{};
    return local;
}

namespace {

// A host name looked up, else a dotted address; INADDR_NONE when neither.
uint32_t ResolveHost(const std::string &host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Only the first IPv4 result is used.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        uint32_t address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(found);
        return address;
    }
    // For an unresolvable host this returns INADDR_NONE.
    return inet_addr(host.c_str());
}

} // namespace

void CNetPort::Configure(const std::string &host, const std::string &port,
                         const std::vector<std::string> &subnet, const char *logPrefix) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    // An empty host means a broadcast to the whole local network.
    peer_.sin_addr.s_addr = host.empty() ? htonl(INADDR_BROADCAST) : ResolveHost(host);
    // A non-numeric port becomes 0. The cast keeps only the low 16 bits, so "65536" also becomes
    // 0.
    peer_.sin_port = htons(static_cast<uint16_t>(std::atoi(port.c_str())));
    source_ = peer_;
    // Port 0 lets the system choose the local port.
    source_.sin_port = 0;
    std::string text;
    // Only an exact three-item form whose first item is SUBNET, in any case, picks the local
    // address. Otherwise the address is 0, which binds to any interface.
    if (subnet.size() == 3 && strcasecmp(subnet[0].c_str(), "SUBNET") == 0) {
        source_.sin_addr.s_addr = SubnetToLocalIP(subnet[1], subnet[2], text);
    } else {
        source_.sin_addr.s_addr = 0;
        text = "Using default subnet settings (auto-config by winsock2 library).\r\n";
    }
    // The log line is written on both paths.
    LogWrite(std::string(logPrefix) + text);
}

} // namespace dorn
