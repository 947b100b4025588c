// A serial line between two pseudo-terminals: whatever one end writes reaches the other end at the
// pace of a real line of the given speed, in both directions at once, each direction on its own
// thread.
//
// A line sends 10 bits a byte (start bit, eight data bits, stop bit): at 115,200 baud 11,520 bytes a
// second, one byte every 86.8 us. A byte written at time t leaves the line at
// max(t, when the byte before it left) + one byte time, as from a transmitter with a deep queue.
// Timing is to absolute deadlines, so late wake-ups of the relay do not add up.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace benchserial {

class PacedLine {
public:
    // Makes a pseudo-terminal for the near end (its device is NearPath()) and opens the far end's
    // device (a pseudo-terminal made by someone else, e.g. the scale simulator), both raw.
    PacedLine(const std::string &farPath, unsigned baud);
    ~PacedLine();
    PacedLine(const PacedLine &) = delete;
    PacedLine &operator=(const PacedLine &) = delete;

    bool Ok() const { return ok_; }
    std::string NearPath() const { return nearPath_; }
    // Bytes carried so far, near to far and far to near.
    uint64_t BytesOut() const { return out_.bytes; }
    uint64_t BytesIn() const { return in_.bytes; }
    // Seconds a byte takes on the line.
    double ByteSeconds() const { return 10.0 / baud_; }

private:
    struct Direction {
        int from = -1, to = -1;
        std::atomic<uint64_t> bytes{0};
        std::thread thread;
    };
    void Carry(Direction &d);

    unsigned baud_;
    bool ok_ = false;
    std::string nearPath_;
    int nearMaster_ = -1, nearSlave_ = -1, far_ = -1;
    int stop_[2] = {-1, -1};
    Direction out_, in_;
};

} // namespace benchserial
