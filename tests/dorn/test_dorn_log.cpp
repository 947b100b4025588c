// The library log: entry format, dumps, switching on and off, system error texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "dorn_test_util.h"
#include "log.h"

using namespace dorn;

TEST(Log, StampIsDayMonthYearAndTime) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 109;
    t.tm_hour = 7;
    t.tm_min = 4;
    t.tm_sec = 9;
    EXPECT_EQ(LogStamp(t), "[05.03.2009 07:04:09] ");
}

TEST(Log, EntriesAreAppendedAsTheyAreWithDumps) {
    dorntest::TempHome home("log");
    std::string path = home.StartLog();
    LogWrite("first\r\n");
    const uint8_t dump[] = {0xF8, 0x55, 0x00, 0x0D, 0x0A};
    LogWrite("Send X\r\nDump:\r\n", dump, sizeof dump);
    LogWrite("no line end");
    LogWrite("zero dump\r\n", dump, 0);
    std::string log = home.Log();
    std::regex stamp(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] )");
    std::string expected = "first\r\n|Send X\r\nDump:\r\n" +
                           std::string(reinterpret_cast<const char *>(dump), 5) +
                           "\r\n|no line end\r\n|zero dump\r\n";
    EXPECT_EQ(std::regex_replace(log, stamp, "|"), "|" + expected);
    EXPECT_EQ(dorntest::Occurrences(log, "] "), 4u);

    // Deleted while the library runs: the next entry starts a new file.
    std::filesystem::remove(path);
    LogWrite("again\r\n");
    EXPECT_EQ(std::regex_replace(home.Log(), stamp, ""), "again\r\n");
}

TEST(Log, NothingIsWrittenWhileThePathIsEmpty) {
    dorntest::TempHome home("logoff");
    LogSetup(nullptr);
    LogWrite("lost\r\n");
    std::string path = home.Path("log.txt").string();
    EXPECT_FALSE(std::filesystem::exists(path));
    LogSetup(path.c_str());
    LogSetup("");
    EXPECT_FALSE(LogIsOn());
    LogWrite("lost\r\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that does not exist: the entry is lost, nothing breaks.
    std::string bad = home.Path("missing/log.txt").string();
    LogSetup(bad.c_str());
    LogWrite("lost\r\n");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST(Log, SystemErrorTexts) {
    std::string text = FormatSystemError(ECONNREFUSED);
    EXPECT_EQ(text.rfind("Error #" + std::to_string(ECONNREFUSED) + ": ", 0), 0u);
    EXPECT_GT(text.size(), 12u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(FormatSystemError(987654), "Error #987654: ");

    dorntest::TempHome home("logerr");
    home.StartLog();
    LogSystemError("[TCPPort::Open] error on connect: ", ECONNREFUSED);
    EXPECT_NE(home.Log().find("] [TCPPort::Open] error on connect: " + text), std::string::npos);
    // An error without a system text still ends its entry: the next one starts a line of its own.
    LogSystemError("[X] failed: ", 987654);
    LogWrite("next\r\n");
    EXPECT_NE(home.Log().find("] [X] failed: Error #987654: \r\n["), std::string::npos);
}
