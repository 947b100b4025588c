/*
 * Fixes one monotonic instant at construction, then compares later clock reads against it and
 * clamps what is left at zero.
 */
#include "deadline.h"

namespace dorn {

Deadline::Deadline(unsigned ms) : Deadline(Clock::now(), ms) {}

Deadline::Deadline(Clock::time_point from, unsigned ms) : at_(from + std::chrono::milliseconds(ms)) {}

bool Deadline::Passed() const {
    return Passed(Clock::now());
}

bool Deadline::Passed(Clock::time_point now) const {
    return now >= at_;
}

int Deadline::MsLeft() const {
    // duration_cast truncates toward zero, so 1.9 ms left gives 1.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace dorn
