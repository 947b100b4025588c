/*
 * Tests the file-backed registry: each hive is an INI-style text file named by an environment
 * variable, keys are section names matched with either slash in any case, and values are
 * name=value lines. Reads on a missing or refused file come back absent. Writes create the file
 * for its owner only, keep comments, other lines and an existing mode, skip unchanged values, and
 * leave no partial file or leftover beside it. Files that are too large, not regular, or cannot be
 * replaced for lack of space are refused, and LastProblem names their path.
 */
#include "registry/registry.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    // Runs before each test and points both hives into a fresh temporary directory; the user file
    // sits in a subdirectory that does not exist yet, so the first write must create it.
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
    // The write through slashes updated the entry written with backslashes, so the key still has
    // one value.
    EXPECT_EQ(registry::ListValues(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3").size(), 1u);
    EXPECT_EQ(registry::ReadString(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3", "Language"), "ENG");
    // Hives are separate files.
    EXPECT_FALSE(registry::ReadString(Hive::LocalMachine, "SOFTWARE/Taleko/Pondera3", "Language"));
}

TEST_F(RegistryTest, ReadsHandWrittenFileAndCreatesKeys) {
    using registry::Hive;
    // Blanks around '=' are trimmed, as the Subnet check shows, and the comment and blank line are
    // skipped.
    std::ofstream(dir / "machine.ini") << "; comment\n[SOFTWARE/Taleko/Network/Common]\nSubnet = 10.1.2.0\n"
                                          "Mask=255.255.255.0\n\n[Serial]\nCOM3=/dev/pts/4\n";
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "SOFTWARE\\Taleko\\Network\\Common", "Subnet"),
              "10.1.2.0");
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "SOFTWARE\\Taleko\\Network\\Common", "Mask"),
              "255.255.255.0");
    EXPECT_TRUE(registry::CreateKey(Hive::LocalMachine, "SOFTWARE/Other"));
    EXPECT_TRUE(registry::KeyExists(Hive::LocalMachine, "SOFTWARE/Other"));
    EXPECT_EQ(registry::ReadString(Hive::LocalMachine, "Serial", "COM3"), "/dev/pts/4");
}

TEST_F(RegistryTest, RefusesTextThatWouldBreakTheFile) {
    using registry::Hive;
    // A name holding '=' would split differently when read back, and a value with a line break
    // would start a section, so both are refused and no Evil key appears.
    EXPECT_FALSE(registry::WriteString(Hive::CurrentUser, "K", "a=b", "x"));
    EXPECT_FALSE(registry::WriteString(Hive::CurrentUser, "K", "a", "x\n[Evil]"));
    EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, "Evil"));
}

namespace {

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Masking with perms::all drops set-id and sticky bits, leaving the nine permission bits, so the
// checks compare only those.
fs::perms Mode(const fs::path &path) {
    return fs::status(path).permissions() & fs::perms::all;
}

// Files beside `file` whose names begin with its name and are not the file itself.
size_t Leftovers(const fs::path &file) {
    // Counts names that start with the file's name, so a temporary written beside it under a
    // longer name would count.
    size_t n = 0;
    for (const auto &e : fs::directory_iterator(file.parent_path()))
        if (e.path() != file && e.path().filename().string().rfind(file.filename().string(), 0) == 0)
            ++n;
    return n;
}

} // namespace

TEST_F(RegistryTest, WritingKeepsCommentsOtherLinesAndTheFileMode) {
    using registry::Hive;
    const fs::path file = dir / "user" / "registry.ini";
    fs::create_directories(file.parent_path());
    const std::string original = "; written by hand\n[SOFTWARE/Taleko/Pondera3]\n# the password\n"
                                 "DatabasePassword=secret\nnot an entry\nLanguage=RUS\n\n[Other]\nX=1\n";
    std::ofstream(file) << original;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "SOFTWARE\\Taleko\\Pondera3", "Language", "ENG"));
    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "SOFTWARE\\Taleko\\Pondera3", "New", "v"));
    // The changed value stays on its line, the new one follows the section's last entry before the
    // blank line, and comments and the line that is not an entry are kept.
    EXPECT_EQ(ReadAll(file), "; written by hand\n[SOFTWARE/Taleko/Pondera3]\n# the password\n"
                             "DatabasePassword=secret\nnot an entry\nLanguage=ENG\nNew=v\n\n[Other]\nX=1\n");
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Leftovers(file), 0u);

    // A group-readable file stays so; writing an unchanged value does not rewrite the file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto before = fs::last_write_time(file);
    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3", "Language", "ENG"));
    // An unchanged value leaves the file untouched, so its modification time stays.
    EXPECT_EQ(fs::last_write_time(file), before);
    ASSERT_TRUE(registry::WriteString(Hive::CurrentUser, "Other", "X", "2"));
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RegistryTest, NewFilesAreReadableByTheirOwnerOnly) {
    using registry::Hive;
    ASSERT_TRUE(
        registry::WriteString(Hive::CurrentUser, "SOFTWARE/Taleko/Pondera3", "DatabasePassword", "p"));
    EXPECT_EQ(Mode(dir / "user" / "registry.ini"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegistryTest, FilesThatAreNotSmallRegularFilesAreRefusedAndLeftAlone) {
    using registry::Hive;
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> make;
    };
    // Each case makes the hive path something the registry must refuse: a file over kMaxHiveBytes,
    // a FIFO, or a directory.
    const std::vector<Case> cases = {
        {"oversized",
         [](const fs::path &p) {
             std::ofstream out(p);
             // The entry is valid and the rest is comment, so this file is refused for its size
             // alone.
             out << "[Serial]\nCOM3=/dev/ttyUSB0\n" << std::string(registry::kMaxHiveBytes, ';');
         }},
        {"fifo", [](const fs::path &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path &p) { fs::create_directories(p / "x"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "machine.ini";
        // remove_all clears what the previous case made, the folder with its child included.
        fs::remove_all(file);
        c.make(file);
        const auto sizeBefore = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        EXPECT_FALSE(registry::ReadString(Hive::LocalMachine, "Serial", "COM3"));
        EXPECT_TRUE(registry::ListValues(Hive::LocalMachine, "Serial").empty());
        // The write is refused too; in the oversized case the size check below shows the file was
        // not rewritten.
        EXPECT_FALSE(registry::WriteString(Hive::LocalMachine, "Serial", "COM4", "/dev/ttyS9"));
        EXPECT_NE(registry::LastProblem(Hive::LocalMachine).find(file.string()), std::string::npos);
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(fs::file_size(file), sizeBefore);
        }
        EXPECT_EQ(Leftovers(file), 0u);
    }
}

TEST_F(RegistryTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    using registry::Hive;
    const fs::path mountPoint = dir / "small";
    fs::create_directories(mountPoint);
    // Mounting needs privileges, so without them the test is skipped instead of failing.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno) << ")";
    // Detaches the mount on scope exit, also when an assertion returns early.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    const fs::path file = mountPoint / "registry.ini";
    setenv("TALEKO_MACHINE_REGISTRY", file.c_str(), 1);
    // About 6 KB of old file fits in the 16 KB file system, but a rewritten copy about 13 KB long
    // does not fit beside it, so the write must fail.
    const std::string original = "[Serial]\nCOM3=/dev/ttyUSB0\n; " + std::string(6000, 'x') + "\n";
    std::ofstream(file) << original;
    // The rewritten file does not fit beside the old one.
    EXPECT_FALSE(registry::WriteString(Hive::LocalMachine, "Serial", "COM4", std::string(7000, 'y')));
    // The old file is unchanged byte for byte and no temporary is left behind.
    EXPECT_EQ(ReadAll(file), original);
    EXPECT_EQ(Leftovers(file), 0u);
    EXPECT_NE(registry::LastProblem(Hive::LocalMachine).find(file.string()), std::string::npos);
}
