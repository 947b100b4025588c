// Fixed-point text: what each number is written as, that what is written reads back to the same number
// with any separator, what the reader refuses, and the ends of the 64-bit range.
#include "fixedpoint/fixedpoint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using fixedpoint::Format;
using fixedpoint::Parse;

TEST(FixedPoint, WritesAndReadsBackEveryNumber) {
    const struct {
        int64_t units;
        int decimals;
        const char *separator;
        const char *text;
    } cases[] = {
        {15999999, 2, ".", "159999.99"},
        {123450, 2, ",", "1234,50"},
        {5, 3, ".", "0.005"},
        {0, 2, ",", "0,00"},
        {7, 0, ",", "7"},
        {-120, 1, ".", "-12.0"},
        {-5, 2, ",", "-0,05"},
        {1, 3, "\u066b", "0\u066b001"}, // a separator of more than one byte
        {999999999999999999, 0, ".", "999999999999999999"},
        {-999999999999999999, 17, ".", "-9.99999999999999999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Format(c.units, c.decimals, c.separator), c.text);
        EXPECT_EQ(Parse(c.text, c.decimals, c.separator), c.units);
        // A comma and a point read whatever the caller's separator is.
        if (c.decimals > 0) {
            std::string typed = c.text;
            typed.replace(typed.find(c.separator), std::string_view(c.separator).size(), ",");
            EXPECT_EQ(Parse(typed, c.decimals, "\u066b"), c.units);
            typed.replace(typed.find(','), 1, ".");
            EXPECT_EQ(Parse(typed, c.decimals, ","), c.units);
        }
    }
}

TEST(FixedPoint, TheEndsOfTheRangeAreWrittenWholeAndDecimalsHeldWithin18) {
    EXPECT_EQ(Format(INT64_MIN, 0, "."), "-9223372036854775808");
    EXPECT_EQ(Format(INT64_MAX, 0, "."), "9223372036854775807");
    EXPECT_EQ(Format(INT64_MIN, 18, ","), "-9,223372036854775808");
    EXPECT_EQ(Format(INT64_MAX, 25, ","), "9,223372036854775807");
    EXPECT_EQ(Format(42, -3, ","), "42");
    // 19 digits are more than the reader takes, even where the number would fit.
    EXPECT_EQ(Parse("9223372036854775807", 0, "."), std::nullopt);
    EXPECT_EQ(Parse("-9223372036854775808", 0, "."), std::nullopt);
    EXPECT_EQ(Parse("999999999999999999", 1, "."), std::nullopt);    // 18 digits and the filled zero
    EXPECT_EQ(Parse("0.999999999999999999", 18, "."), std::nullopt); // the whole 0 counts
    EXPECT_EQ(fixedpoint::PowerOfTen(-1), 1);
    EXPECT_EQ(fixedpoint::PowerOfTen(0), 1);
    EXPECT_EQ(fixedpoint::PowerOfTen(3), 1000);
    EXPECT_EQ(fixedpoint::PowerOfTen(18), 1000000000000000000);
    EXPECT_EQ(fixedpoint::PowerOfTen(40), 1000000000000000000);
}

// Blanks around, fewer decimals or none after the separator are taken; a group separator, too many
// decimals, a sign other than one "-", and digits of another script are not.
TEST(FixedPoint, ReadsWhatIsTypedByHandAndRefusesTheRest) {
    const struct {
        const char *text;
        int decimals;
        std::optional<int64_t> units;
    } cases[] = {
        {" 12.3 ", 2, 1230}, {"\t7\n", 3, 7000}, {"12,", 2, 1200},      {"-0", 2, 0},   {"1 234,50", 2, {}},
        {"1,234.50", 2, {}}, {"12,345", 2, {}},  {"1,2,3", 2, {}},      {"7.5", 0, {}}, {"", 2, {}},
        {" ", 2, {}},        {"-", 2, {}},       {",5", 2, {}},         {"+5", 2, {}},  {"12a", 2, {}},
        {"1e3", 2, {}},      {"--1", 2, {}},     {"1\u00a0234", 0, {}}, {"١٢", 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Parse(c.text, c.decimals, ","), c.units) << '"' << c.text << '"';
}

TEST(FixedPoint, RealNumbersRoundToTheirUnits) {
    EXPECT_EQ(fixedpoint::UnitsOf(123.45, 2), 12345);
    EXPECT_EQ(fixedpoint::UnitsOf(0.005, 2), 1); // halves away from zero
    EXPECT_EQ(fixedpoint::UnitsOf(-0.5, 0), -1);
    EXPECT_EQ(fixedpoint::UnitsOf(1e19, 0), std::nullopt);
    EXPECT_EQ(fixedpoint::UnitsOf(1e17, 2), std::nullopt);
    EXPECT_EQ(fixedpoint::UnitsOf(std::nan(""), 2), std::nullopt);
    EXPECT_EQ(fixedpoint::UnitsOf(-INFINITY, 2), std::nullopt);
}

} // namespace
