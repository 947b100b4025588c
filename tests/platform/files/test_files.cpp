// The reads of outside files: only regular files within their bound, never a wait on a pipe, and a
// file that says it is empty but is not (as the kernel's own files do) read to its end or refused
// past the bound.
#include "files/regularfile.h"
#include "files/replacefile.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using files::ReadError;

void Write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Files, OnlyRegularFilesWithinTheBoundAreRead) {
    testsupport::TempDir dir;
    Write(dir.Path("empty"), "");
    Write(dir.Path("ten"), "0123456789");
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    dir.MakeDir("folder");
    struct Case {
        const char *name;
        int64_t bound;
        ReadError error;
        const char *bytes;
    } cases[] = {
        {"empty", 10, ReadError::kNone, ""},
        {"ten", 10, ReadError::kNone, "0123456789"},
        {"ten", 9, ReadError::kTooLarge, ""},
        {"missing", 10, ReadError::kMissing, ""},
        {"folder", 10, ReadError::kNotRegular, ""},
        {"pipe", 10, ReadError::kNotRegular, ""}, // refused at once, no writer needed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.bound));
        const files::ReadResult whole = files::ReadRegularFile(dir.Path(c.name), c.bound);
        EXPECT_EQ(whole.error, c.error);
        EXPECT_EQ(whole.bytes, c.bytes);
        EXPECT_EQ(whole.reason.empty(), c.error == ReadError::kNone);
        const files::WholeFile once = files::ReadRegularFileOnce(dir.Path(c.name), c.bound);
        EXPECT_EQ(once.error, c.error);
        if (once.ok())
            EXPECT_EQ(once.bytes(), c.bytes);
        files::RegularFile file;
        std::string reason;
        EXPECT_EQ(file.Open(dir.Path(c.name), c.bound, reason), c.error);
        if (c.error == ReadError::kNone) {
            char piece[4] = {};
            const int64_t n = file.ReadAt(2, piece, sizeof piece);
            EXPECT_EQ(std::string(piece, size_t(std::max<int64_t>(n, 0))),
                      std::string(c.bytes).substr(std::min<size_t>(2, std::string(c.bytes).size()), 4));
        }
    }
}

TEST(Files, AFileLongerThanItsStatedSizeIsReadToItsEndOrRefusedPastTheBound) {
    // The kernel's status file states a size of 0 and holds a few hundred bytes.
    const files::ReadResult read = files::ReadRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(read.ok()) << read.reason;
    EXPECT_NE(read.bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(read.bytes.back(), '\n');
    const files::ReadResult cut = files::ReadRegularFile("/proc/self/status", 16);
    EXPECT_EQ(cut.error, ReadError::kTooLarge);
    EXPECT_TRUE(cut.bytes.empty());
}

// A file written in place of another: the bytes and the mode given, or on failure the system's error
// number, the older file as it was and no temporary file (named as the caller asks) beside it.
TEST(Files, AReplacedFileIsWholeOrTheOlderOneStays) {
    testsupport::TempDir dir;
    const std::string path = dir.Path("hive.ini");
    ASSERT_EQ(files::ReplaceFile(path, "first\n", 0640, path + ".XXXXXX"), 0);
    ASSERT_EQ(files::ReplaceFile(path, "second\n", 0600, dir.Path(".hive-XXXXXX")), 0);
    EXPECT_EQ(files::ReadRegularFile(path, 100).bytes, "second\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    dir.MakeDir("folder");
    EXPECT_EQ(files::ReplaceFile(dir.Path("folder"), "x", 0600, dir.Path(".hive-XXXXXX")), EISDIR);
    EXPECT_EQ(
        files::ReplaceFile(dir.Path("missing/hive.ini"), "x", 0600, dir.Path("missing/hive.ini.XXXXXX")),
        ENOENT);
    size_t entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.Path("")))
        entries += e.path().filename() != "folder";
    EXPECT_EQ(entries, 1u); // hive.ini alone
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("folder")));
}

} // namespace
