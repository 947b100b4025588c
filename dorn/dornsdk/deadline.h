// Time-outs of the library, all measured on the monotonic clock: a deadline some milliseconds after
// a moment, whether it has come, and what is left of it as a poll() time-out.
//
// A deadline is a plain value: copy it freely; nothing is shared between threads.
#pragma once

#include <chrono>

namespace dorn {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // ms milliseconds from now.
    explicit Deadline(unsigned ms);
    // ms milliseconds after the given moment (a loop that has already read the clock).
    Deadline(Clock::time_point from, unsigned ms);

    // True from the deadline on.
    bool Passed() const;
    bool Passed(Clock::time_point now) const;

    // Whole milliseconds left, rounded down; 0 once the deadline has come, never less. A wait of
    // MsLeft() never runs past the deadline, and never turns into poll()'s endless -1.
    int MsLeft() const;

private:
    Clock::time_point at_;
};

} // namespace dorn
