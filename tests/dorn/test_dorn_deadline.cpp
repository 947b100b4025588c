// The library's time-outs: when a deadline comes, and the waits it leaves.
#include <gtest/gtest.h>

#include "deadline.h"

using namespace dorn;
using namespace std::chrono_literals;
using Clock = Deadline::Clock;

TEST(Deadline, ComesExactlyAtItsMoment) {
    const auto t = Clock::now();
    const Deadline d(t, 5);
    EXPECT_FALSE(d.Passed(t));
    EXPECT_FALSE(d.Passed(t + 4999us));
    EXPECT_TRUE(d.Passed(t + 5ms));
    EXPECT_TRUE(d.Passed(t + 1h));
    EXPECT_TRUE(Deadline(0).Passed());
}

TEST(Deadline, LeftIsWholeMillisecondsAndNeverNegative) {
    // A negative wait would make poll() wait for ever.
    EXPECT_EQ(Deadline(Clock::now() - 1h, 0).MsLeft(), 0);
    EXPECT_EQ(Deadline(0).MsLeft(), 0);
    // Less than a millisecond left counts as none: the waiting loops end rather than spin.
    EXPECT_EQ(Deadline(Clock::now() + 999us, 0).MsLeft(), 0);

    const Deadline later(60000);
    EXPECT_FALSE(later.Passed());
    EXPECT_LE(later.MsLeft(), 60000);
    EXPECT_GT(later.MsLeft(), 50000);
}
