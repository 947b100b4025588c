// The printable port list: filtering, natural order, the packed block and its limit.
#include "dorn/dorni.h"
#include "enumpp.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Installs `source` as the port list and returns the names that EnumPrintablePorts keeps, copied
// out at once because a later call rewrites the same block. `countOut`, when given, receives the
// raw count, so a test can check 0 apart from the names.
std::vector<std::string> List(const std::vector<std::string> &source, int32_t *countOut = nullptr) {
    // The lambda holds its own copy of `source`, so the list outlives this call.
    dorn::SetPortSource([source] { return source; });
    char **ports = nullptr;
    int32_t count = EnumPrintablePorts(&ports);
    if (countOut)
        *countOut = count;
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(ports[i]);
    return out;
}

class PrintablePorts : public ::testing::Test {
protected:
    // Clearing the source after each test keeps one test's list from reaching the next.
    void TearDown() override { dorn::SetPortSource(nullptr); }
};

// The filter is case-sensitive ("com3:" and "lpt1:" are dropped). Numbers sort by value, so COM10
// comes after COM2, and all COM names come before LPT. An empty result and a null output pointer
// both give a count of 0.
TEST_F(PrintablePorts, KeepsComAndLptInNaturalOrder) {
    EXPECT_EQ(List({"COM10:", "COM2:", "LPT1:", "COM1:", "FILE:", "USB001", "com3:"}),
              (std::vector<std::string>{"COM1:", "COM2:", "COM10:", "LPT1:"}));
    int32_t count = -1;
    EXPECT_TRUE(List({"FILE:", "USB001", "lpt1:"}, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(List({}, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(EnumPrintablePorts(nullptr), 0);
}

// The block is one allocation: `count` pointers, then each name with its terminator. "COM1:" takes
// 5 + 1 = 6 bytes, so the second name starts 6 bytes after the first. With 8-byte pointers the
// names start 16 bytes into the block.
TEST_F(PrintablePorts, PackedBlockHoldsPointersThenNames) {
    dorn::SetPortSource([] { return std::vector<std::string>{"LPT2:", "COM1:"}; });
    char **ports = nullptr;
    ASSERT_EQ(EnumPrintablePorts(&ports), 2);
    auto *base = reinterpret_cast<char *>(ports);
    EXPECT_EQ(ports[0], base + 2 * sizeof(char *));
    EXPECT_EQ(ports[1], ports[0] + 6);
    EXPECT_STREQ(ports[0], "COM1:");
    EXPECT_STREQ(ports[1], "LPT2:");
    // A second call with fewer, shorter names rewrites the block; every name stays terminated.
    dorn::SetPortSource([] { return std::vector<std::string>{"COM9"}; });
    ASSERT_EQ(EnumPrintablePorts(&ports), 1);
    EXPECT_STREQ(ports[0], "COM9");
}

// With 8-byte pointers, `per` is 109, `count` is 65536 / 109 = 601 and `rest` is 65536 - 65509 =
// 27. The block is exactly 65536 bytes once the last name gets 27 more characters. One more
// character ("z") makes the whole list fail with a count of 0; it is not cut short.
TEST_F(PrintablePorts, BlockLimitIs65536Bytes) {
    // Each name of n characters needs n + 1 bytes plus one pointer.
    const size_t per = 100 + 1 + sizeof(char *);
    const size_t count = 65536 / per;
    const size_t rest = 65536 - count * per; // made up by a longer last name
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back("COM" + std::string(97, 'x'));
    names.back() += std::string(rest, 'y');
    int32_t n = 0;
    EXPECT_EQ(List(names, &n).size(), count);
    EXPECT_EQ(n, static_cast<int32_t>(count));
    names.back() += "z";
    EXPECT_TRUE(List(names, &n).empty());
    EXPECT_EQ(n, 0);
}

// lp0, lp1 and usb/lp0 under the device folder give LPT1: to LPT3:, and `lpx`, which has no
// number, adds none. Every name in the list ends in a colon.
TEST_F(PrintablePorts, MachineListNamesPrintersAndSerialPorts) {
    namespace fs = std::filesystem;
    const testsupport::TempDir home("enumpp");
    const fs::path root = home.Root();
    fs::create_directories(root / "dev/usb");
    fs::create_directories(root / "sys");
    for (const char *f : {"dev/lp0", "dev/lp1", "dev/usb/lp0", "dev/lpx"})
        std::ofstream(root / f).put('\n');
    auto ports = dorn::SystemPortList((root / "dev").string(), (root / "sys").string());
    std::vector<std::string> lpt(ports.begin(), ports.end());
    // Keeps only the entries that begin with "LPT"; rfind at position 0 is a prefix test.
    std::erase_if(lpt, [](const std::string &p) { return p.rfind("LPT", 0) != 0; });
    EXPECT_EQ(lpt, (std::vector<std::string>{"LPT1:", "LPT2:", "LPT3:"}));
    for (const std::string &p : ports)
        EXPECT_TRUE(p.back() == ':') << p;
}

} // namespace
