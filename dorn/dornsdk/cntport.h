// The links to a scale: an abstract port and its three transports (TCP, UDP, serial line).
//
// A port is configured from a settings string (IOControl), then opened and closed any number of
// times. Reads never block beyond the port's time-outs and report the sender's address text; writes
// go to the configured peer (UDP may name another address). Every method holds the port's own
// (recursive) lock for its whole run, so one port may be used from several threads, one call at a
// time. Ports never throw; sockets and devices are opened non-blocking and close-on-exec.
//
// Settings strings:
//   TCP     "CONNECT:" host ":" port [":" "SUBNET" ":" subnet ":" mask]   separators ":;/"
//   UDP     "TO:" host ":" port [":SUBNET:" subnet ":" mask]               separators ":;/"
//           "BROADCAST:" port [":SUBNET:" subnet ":" mask]
//   serial  "COM" n ":" baud "," parity "," data bits "," stop bits ["," "H"]   separators ":,"
// Runs of separators count as one; prefixes are case-sensitive, "SUBNET" is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "framebuf.h"

namespace dorn {

// Cuts text into items: maximal runs of characters that are not in separators.
int SplitSettings(std::vector<std::string> &items, const std::string &text, const std::string &separators);

class CPort {
public:
    CPort() = default;
    CPort(const CPort &) = delete;
    CPort &operator=(const CPort &) = delete;
    virtual ~CPort() = default;

    // 1 opened, 0 failed. Closes first.
    virtual int Open() = 0;
    // Always 1.
    virtual int Close() = 0;
    // 1 accepted, 0 the string does not begin with this port's prefix, -1 wrong number of items.
    virtual int IOControl(const std::string &settings) = 0;
    // Bytes read (> 0), 0 nothing (yet), < 0 link failure. With a test, stream ports hand out
    // exactly one whole frame and keep what follows for the next read.
    virtual int ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) = 0;
    // >= 0 sent, < 0 link failure. An empty destination is the configured peer.
    virtual int WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) = 0;

    // Waits up to timeoutMs for incoming data; true when some may be there.
    virtual bool WaitForData(int timeoutMs) = 0;
    // WaitForData, then ReadFrom when something may be there (0 when nothing came in time). A port
    // may do both in one system call.
    virtual int WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                            int timeoutMs);
    // Drops whatever has been received and not yet read.
    virtual void DiscardInput() = 0;
    // Time the line needs to carry count bytes (0 for network links).
    virtual unsigned LineTimeMs(std::size_t) const { return 0; }

    // Read interval, read total and write total in ms (the two multipliers stay 0).
    void SetTimeouts(uint32_t readInterval, uint32_t readTotal, uint32_t writeTotal);

protected:
    std::recursive_mutex lock_;
    // Read interval, read multiplier, read total, write multiplier, write total.
    uint32_t timeouts_[5] = {0, 0, 0, 0, 0};
};

// Common part of the two network ports.
class CNetPort : public CPort {
public:
    ~CNetPort() override;
    int Close() override;
    bool WaitForData(int timeoutMs) override;
    void DiscardInput() override;

    uint32_t PeerAddress() const { return peer_.sin_addr.s_addr; }
    uint16_t PeerPort() const { return ntohs(peer_.sin_port); }
    uint32_t SourceAddress() const { return source_.sin_addr.s_addr; }
    // The local address and port the socket is bound to (0 when closed).
    sockaddr_in LocalAddress();

protected:
    // Parses host, port and the optional subnet part; fills peer and source; logs with prefix.
    void Configure(const std::string &host, const std::string &port, const std::vector<std::string> &subnet,
                   const char *logPrefix);
    void CloseSocket();
    // Waits until the socket can take more data or the deadline (ms from now) passes.
    bool WaitWritable(int timeoutMs);

    int socket_ = -1;
    sockaddr_in peer_{};
    sockaddr_in source_{};
};

class TCPPort : public CNetPort {
public:
    TCPPort();
    int Open() override;
    int IOControl(const std::string &settings) override;
    int ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) override;
    int WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) override;
    void DiscardInput() override;
    int WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                    int timeoutMs) override;

    // How long Open waits for the connection (default 3,000 ms).
    void SetConnectTimeout(unsigned ms);
    static constexpr unsigned kDefaultConnectTimeoutMs = 3000;
    // How long a write may wait for room when the write total time-out is 0.
    static constexpr unsigned kDefaultWriteTimeoutMs = 5000;

private:
    int Fail(const char *prefix, int error, int result);
    // Hands out what one receive brought (n bytes at the buffer's end, or its error): as ReadFrom.
    int Received(ssize_t n, std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test);

    unsigned connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    // The socket blocks; every call but WaitAndRead's receive passes MSG_DONTWAIT. The receive time-out
    // set on the socket (ms, 0 none set yet), changed only when a wait asks for another.
    int receiveTimeoutMs_ = 0;
    FrameBuffer in_;
};

class UDPPort : public CNetPort {
public:
    UDPPort();
    int Open() override;
    int IOControl(const std::string &settings) override;
    int ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) override;
    int WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) override;

    bool IsBroadcast() const { return broadcast_ != 0; }

private:
    uint32_t broadcast_ = 0;
};

class CSerialPort : public CPort {
public:
    CSerialPort();
    ~CSerialPort() override;
    int Open() override;
    int Close() override;
    int IOControl(const std::string &settings) override;
    int ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) override;
    int WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) override;
    bool WaitForData(int timeoutMs) override;
    void DiscardInput() override;
    unsigned LineTimeMs(std::size_t count) const override;

    // The baud rates used as given; any other gives 9600.
    static uint32_t EffectiveBaud(uint32_t baud);

    const std::string &PortName() const { return portName_; }
    uint32_t Baud() const { return baud_; }
    uint8_t Parity() const { return parity_; }
    uint8_t DataBits() const { return dataBits_; }
    uint8_t StopBits() const { return stopBits_; }
    bool Handshake() const { return handshakeA_ != 0; }
    // The device that "COM" n names (serial port map of the machine).
    std::string DevicePath() const;

private:
    int Fail(const std::string &message);
    void ShutDevice();

    int fd_ = -1;
    std::string portName_;
    uint32_t baud_ = 0;
    uint8_t stopBits_ = 0;
    uint8_t dataBits_ = 0;
    uint8_t parity_ = 0;
    uint32_t handshakeA_ = 0;
    uint32_t handshakeB_ = 0;
    termios saved_{};
    bool restore_ = false;
    FrameBuffer in_;
};

} // namespace dorn
