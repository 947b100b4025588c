// Serial line to a scale ("COM" + n, resolved through the machine's serial port map).
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cntport.h"
#include "deadline.h"
#include "log.h"
#include "serial_speed.h"
#include "serialmap/serialmap.h"

namespace dorn {

namespace {

speed_t SpeedConstant(uint32_t baud) {
    switch (baud) {
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return 0; // no constant: set through the arbitrary-rate interface
    }
}

// True when a wait on the line ended because the line hung up or failed, with nothing left to
// read (a raw line reads 0 bytes both when nothing has come yet and after a hang-up).
bool HungUp(int fd, const pollfd &p) {
    int pending = 0;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
           (ioctl(fd, FIONREAD, &pending) != 0 || pending == 0);
}

} // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    Close();
}

uint32_t CSerialPort::EffectiveBaud(uint32_t baud) {
    switch (baud) {
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 128000:
    case 256000:
        return baud;
    default:
        return 9600;
    }
}

int CSerialPort::IOControl(const std::string &settings) {
    if (settings.rfind("COM", 0) != 0)
        return 0;
    std::vector<std::string> items;
    int n = SplitSettings(items, settings, ":,");
    if (n != 5 && n != 6)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    portName_ = items[0] + ":";
    baud_ = static_cast<uint32_t>(std::strtoul(items[1].c_str(), nullptr, 10));
    parity_ = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(items[2][0])));
    dataBits_ = static_cast<uint8_t>(std::atoi(items[3].c_str()));
    stopBits_ = static_cast<uint8_t>(std::atoi(items[4].c_str()));
    handshakeA_ = handshakeB_ = (n == 6 && items[5] == "H") ? 1 : 0;
    return 1;
}

std::string CSerialPort::DevicePath() const {
    // "COM12:" -> 12
    std::string digits = portName_.substr(3);
    if (!digits.empty() && digits.back() == ':')
        digits.pop_back();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return serialmap::DevicePath(std::atoi(digits.c_str()));
}

void CSerialPort::ShutDevice() {
    if (fd_ < 0)
        return;
    tcflush(fd_, TCIOFLUSH);
    if (restore_)
        tcsetattr(fd_, TCSANOW, &saved_);
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIC, &dtr); // fails harmlessly on lines without modem signals
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    restore_ = false;
}

int CSerialPort::Fail(const std::string &message) {
    ShutDevice();
    DebugOutput("[CSerialPort::Open] " + message + " (" + portName_ + ")");
    return 0;
}

int CSerialPort::Open() {
    Close();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    in_.Clear();
    std::string path = DevicePath();
    if (path.empty())
        return Fail("Ошибка открытия COM-порта!");
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return Fail("Ошибка открытия COM-порта!");
    // Exclusive use, like the system's serial devices: the kernel's exclusive mode keeps other
    // openers out, the advisory lock also those with the right to pass it.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return Fail("Ошибка открытия COM-порта!");
    ioctl(fd_, TIOCEXCL);
    if (tcgetattr(fd_, &saved_) != 0)
        return Fail("Ошибка инициализации COM-порта.");
    restore_ = true;
    termios tio = saved_;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (dataBits_) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    case 8:
        tio.c_cflag |= CS8;
        break;
    default:
        return Fail("Ошибка инициализации COM-порта.");
    }
    switch (parity_) {
    case 'O':
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 'E':
        tio.c_cflag |= PARENB;
        break;
    case 'M':
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break; // none, parity check off
    }
    if (tio.c_cflag & PARENB)
        tio.c_iflag |= INPCK;
    if (stopBits_ == 2)
        tio.c_cflag |= CSTOPB;
    if (handshakeA_ || handshakeB_)
        tio.c_cflag |= CRTSCTS; // RTS/CTS; the DTR/DSR handshake has no Linux counterpart
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    uint32_t baud = EffectiveBaud(baud_);
    speed_t speed = SpeedConstant(baud);
    if (speed) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        return Fail("Ошибка инициализации COM-порта.");
    if (!speed && !SetArbitrarySpeed(fd_, baud))
        return Fail("Ошибка инициализации COM-порта.");
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIS, &dtr);
    tcflush(fd_, TCIOFLUSH);
    return 1;
}

int CSerialPort::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ShutDevice();
    in_.Clear();
    return 1;
}

unsigned CSerialPort::LineTimeMs(std::size_t count) const {
    unsigned bitsPerChar = 1 + (dataBits_ >= 5 && dataBits_ <= 8 ? dataBits_ : 8) +
                           (parity_ == 'O' || parity_ == 'E' || parity_ == 'M' || parity_ == 'S' ? 1 : 0) +
                           (stopBits_ == 2 ? 2 : 1);
    uint64_t bits = uint64_t(count) * bitsPerChar * 1000;
    uint32_t baud = EffectiveBaud(baud_);
    return static_cast<unsigned>((bits + baud - 1) / baud);
}

void CSerialPort::DiscardInput() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    in_.Clear();
    if (fd_ >= 0)
        tcflush(fd_, TCIFLUSH);
}

bool CSerialPort::WaitForData(int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (fd_ < 0 || in_.Size())
        return true;
    pollfd p{fd_, POLLIN, 0};
    int wait = timeoutMs < 0 ? 0 : timeoutMs;
    int r = ::poll(&p, 1, wait);
    if (r > 0 && (HungUp(fd_, p) || !(p.revents & POLLIN))) {
        // A hung-up line reports so at once on every wait; nothing can come, so wait the time out
        // rather than have the caller poll it in a tight loop.
        ::poll(nullptr, 0, wait);
        return false;
    }
    return r != 0;
}

int CSerialPort::ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (fd_ < 0)
        return -1;
    sender = portName_;
    Deadline deadline(timeouts_[2]);
    if (!test) {
        if (in_.Size())
            return static_cast<int>(in_.TakeRaw(buffer, capacity));
        for (;;) {
            ssize_t n = ::read(fd_, buffer, capacity);
            if (n > 0)
                return static_cast<int>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                DebugOutput("[CSerialPort::ReadFrom] ReadFile failed");
                return 0;
            }
            pollfd p{fd_, POLLIN, 0};
            if (deadline.MsLeft() == 0 || ::poll(&p, 1, deadline.MsLeft()) <= 0)
                return 0;
            if (HungUp(fd_, p)) {
                ::poll(nullptr, 0, deadline.MsLeft()); // nothing will come within the time-out
                return 0;
            }
        }
    }
    // Take what has arrived and hand out one whole frame; a frame still on its way stays held
    // for the next read, so a slow line loses nothing.
    for (;;) {
        int whole = in_.TakeFrame(test, buffer, capacity);
        if (whole > 0)
            return whole;
        ssize_t n = in_.Room() ? ::read(fd_, in_.WritePtr(), in_.Room()) : 0;
        if (n > 0) {
            in_.Commit(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            DebugOutput("[CSerialPort::ReadFrom] ReadFile failed");
        int left = deadline.MsLeft();
        if (left == 0)
            return 0;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            return 0;
        if (HungUp(fd_, p)) {
            // The far end went away (a pseudo-terminal closed, an adapter pulled out): nothing
            // will come within the time-out, and the line would report so at once on every wait.
            ::poll(nullptr, 0, deadline.MsLeft());
            return 0;
        }
    }
}

int CSerialPort::WriteTo(const std::string &, const uint8_t *bytes, std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (fd_ < 0)
        return -1;
    // Unread input is discarded before every request.
    DiscardInput();
    // The write may take as long as the line needs to carry the bytes, on top of the time-out.
    Deadline deadline(timeouts_[4] + LineTimeMs(count));
    std::size_t sent = 0;
    while (sent < count) {
        ssize_t n = ::write(fd_, bytes + sent, count - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            DebugOutput("[CSerialPort::WriteTo] WriteFile() failed");
            return 0;
        }
        int left = deadline.MsLeft();
        pollfd p{fd_, POLLOUT, 0};
        if (left == 0 || ::poll(&p, 1, left) <= 0 || !(p.revents & POLLOUT))
            break; // timed out, or the line hung up
    }
    if (sent < count) {
        DebugOutput(Format("[CSerialPort::WriteTo] Probable Write Timeout: Total of %ld of %ld bytes sent",
                           long(sent), long(count)));
        return 0;
    }
    return 1;
}

} // namespace dorn
