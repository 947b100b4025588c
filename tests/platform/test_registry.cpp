/*
 * Covers the basic registry contract against hive files in a fresh temporary directory: a missing
 * file reads as absent, a write creates the file and its directory, keys match with either slash
 * in any case, each hive is its own file, hand-written files with comments and blank lines parse,
 * and names or values that would break the line format are refused.
 */
#include "registry/registry.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    // Runs before each test and overwrites both variables, so every test reads and writes only the
    // hive files of its own directory.
    void SetUp() override {
        ASSERT_TRUE(home.Valid());
        dir = home.Root();
        setenv("TALEKO_USER_REGISTRY", (dir / "user" / "registry.ini").c_str(), 1);
        setenv("TALEKO_MACHINE_REGISTRY", (dir / "machine.ini").c_str(), 1);
    }
    testsupport::TempDir home{"taleko-reg"};
    fs::path dir;
};

TEST_F(RegistryTest, MissingFileReadsAsAbsentAndWritingCreatesIt) {
    using registry::Hive;
    EXPECT_FALSE(registry::ReadString(Hive::CurrentUser, "SOFTWARE\\Taleko\\Pondera3", "Language"));
    EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, "SOFTWARE\\Taleko\\Pondera3"));
    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "SOFTWARE\\Taleko\\Pondera3", "Language", "RUS"));
    EXPECT_TRUE(fs::exists(dir / "user" / "registry.ini"));
    // Either separator, any case.
    EXPECT_EQ(registry::ReadString(Hive::CurrentUser, "software/taleko/pondera3", "language"), "RUS");
    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3", "Language", "ENG"));
    // Rewriting through another spelling replaced the entry; no second one was added.
    EXPECT_EQ(registry::ListValues(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3").size(), 1u);
    EXPECT_EQ(registry::ReadString(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3", "Language"), "ENG");
    // Hives are separate files.
    EXPECT_FALSE(registry::ReadString(Hive::LocalMachine, "SOFTWARE/Taleko/Pondera3", "Language"));
}

TEST_F(RegistryTest, ReadsHandWrittenFileAndCreatesKeys) {
    using registry::Hive;
    std::ofstream(dir / "machine.ini") << "; comment\n[SOFTWARE/Taleko/Network/Common]\nSubnet = 10.1.2.0\n"
                                          "Mask=255.255.255.0\n\n[Serial]\nCOM3=/dev/pts/4\n";
    // The backslash path finds the section written with slashes.
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "SOFTWARE\\Taleko\\Network\\Common", "Subnet"), "10.1.2.0");
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "SOFTWARE\\Taleko\\Network\\Common", "Mask"),
              "255.255.255.0");
    EXPECT_TRUE(registry::CreateKey(Hive::LocalMachine, "SOFTWARE/Other"));
    EXPECT_TRUE(registry::KeyExists(Hive::LocalMachine, "SOFTWARE/Other"));
    // A section name with no separator is a key of its own.
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "Serial", "COM3"), "/dev/pts/4");
}

TEST_F(RegistryTest, RefusesTextThatWouldBreakTheFile) {
    using registry::Hive;
    // An '=' in the name would move the split point when the line is read back.
    EXPECT_FALSE(registry::WriteString(Hive::CurrentUser, "K", "a=b", "x"));
    // The line break would open a new section; the next check confirms none was created.
    EXPECT_FALSE(registry::WriteString(Hive::CurrentUser, "K", "a", "x\n[Evil]"));
    EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, "Evil"));
}
