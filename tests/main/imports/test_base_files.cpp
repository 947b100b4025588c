// The user-database files: typed names, the attached database known by the file it is, and every
// action leaving the folder consistent when it fails half-way.
#include "db/statement.h"
#include "imports/baseFiles.h"
#include "support/bounded.h"
#include "support/scratchmount.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using imports::BaseFileError;

namespace {

// Fixture giving each test a temporary directory with a BASES folder holding Work.mdb, a copy of
// the shipped Default.mdb, and `attached` open on that copy, so actions that must spare the
// attached database have one to compare against.
class BaseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.MakeDir("BASES");
        // The copy must exist before Open is given its path; an ASSERT failing in SetUp ends the
        // test before its body runs.
        ASSERT_TRUE(testsupport::CopyShipped("Default.mdb", folder + "/Work.mdb"));
        ASSERT_TRUE(attached.Open(folder + "/Work.mdb", testsupport::kPassword).ok());
    }
    // The names in the folder, hidden ones included (a left-over temporary file would show).
    std::set<std::string> Names() const {
        std::set<std::string> out;
        for (const auto &e : fs::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }
    // Opens a separate connection on the named file in the folder and reads one SYS_SYSTEM value
    // by TITLE; with no matching row it returns an empty string, so a missing key and an empty
    // value look the same to the caller.
    std::string Setting(const std::string &file, const char *key) {
        db::Connection c;
        EXPECT_TRUE(c.Open(folder + "/" + file, testsupport::kPassword).ok()) << file;
        db::Statement st(c, "SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = :t");
        (void)st.Bind("t", key);
        return st.Next() ? st.Column(0).AsText() : std::string();
    }

    testsupport::TempDir dir;
    std::string folder;
    db::Connection attached;
};

TEST(BaseNames, OnlyPlainBoundedFileNames) {
    for (const char *good : {"Магазин 1", "a", "shop_2024-01", "x.y"})
        EXPECT_TRUE(imports::IsValidBaseName(good)) << good;
    // Refused names cover the empty name, dot names, path separators of both kinds, a leading dot,
    // control characters, leading or trailing spaces, and the colon and question mark.
    for (const std::string &bad :
         {std::string(), std::string("."), std::string(".."), std::string("../Data"), std::string("a/b"),
          std::string("a\\b"), std::string(".hidden"), std::string("tab\there"), std::string("nl\n"),
          std::string("c1\xC2\x85"
                      "x"),
          std::string(" lead"), std::string("trail "), std::string("a:b"), std::string("q?")})
        EXPECT_FALSE(imports::IsValidBaseName(bad)) << bad;
}

// Concatenates `piece` `times` times; with `times` 0 the result is empty.
std::string Repeat(const std::string &piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST_F(BaseFiles, NamesAreBoundInBytesAsTheFileSystemCountsThem) {
    // <name>.mdb must fit the file system's 255 bytes, whatever the width of the characters.
    const std::string wide = "\xF0\x9D\x94\xB8"; // one character of four bytes
    // 255 bytes less the 4 of ".mdb" leaves 251: 251 'n' fit and 252 do not; 62 four-byte
    // characters make 248 bytes and fit, 63 make 252 and do not; "ж" takes two bytes, so 125 of
    // them plus one 'n' make 251 and fit, while 126 make 252.
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {Repeat("n", 251), true},  {Repeat("n", 252), false}, {Repeat(wide, 62), true},
        {Repeat(wide, 63), false}, {Repeat(wide, 64), false}, {Repeat("ж", 125) + "n", true},
        {Repeat("ж", 126), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(imports::IsValidBaseName(c.name), c.valid) << c.name.size() << " bytes";
        // Every name taken is one the file system takes too.
        if (c.valid) {
            // Each valid name is also copied from Work.mdb into the folder; the names differ in
            // length, so no copy meets an earlier one as kExists.
            const auto made =
                imports::CopyBase(folder + "/Work.mdb", folder, c.name, attached, testsupport::kPassword);
            EXPECT_TRUE(made.ok()) << made.reason;
        }
    }
}

TEST_F(BaseFiles, APipeAsSourceIsRefusedAtOnceAndLeavesNoTemporaryFile) {
    const std::set<std::string> before = Names();
    const std::string pipe = folder + "/Pipe.mdb";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the check runs through
    // RunBounded, and the lambda's boolean decides run.passed.
    const auto run = testsupport::RunBounded([&] {
        const auto copied = imports::CopyBase(pipe, folder, "Copy", attached, testsupport::kPassword);
        return copied.error == BaseFileError::kFailed && copied.cause == imports::BaseFileCause::kNotRegular;
    });
    EXPECT_TRUE(run.passed) << run.why;
    ::unlink(pipe.c_str());
    // The pipe is unlinked first, so any difference from `before` can only be a file CopyBase
    // left, such as a temporary one.
    EXPECT_EQ(Names(), before);
}

// The scratch mount holds 1 << 20 bytes, one MiB; where it cannot be mounted the test is skipped
// with the reason. Kept is created before Fill so the later read-only round has an existing base
// to rename and delete.
TEST_F(BaseFiles, AFullOrReadOnlyDiskIsToldAsSuch) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string empty = testsupport::ShippedPath("Default.mdb");
    ASSERT_TRUE(imports::CreateBase(empty, disk.Path(), "Kept", testsupport::kPassword).ok());
    ASSERT_TRUE(disk.Fill());
    for (const auto &r :
         {imports::CreateBase(empty, disk.Path(), "New", testsupport::kPassword),
          imports::CopyBase(folder + "/Work.mdb", disk.Path(), "Copy", attached, testsupport::kPassword)}) {
        EXPECT_EQ(r.error, BaseFileError::kFailed);
        EXPECT_EQ(r.cause, imports::BaseFileCause::kDiskFull) << r.reason;
    }
    ::unlink(disk.Path("filler").c_str());
    // The filler file is removed before the mount turns read-only, so the four refusals below come
    // from the read-only state and not from lack of space.
    ASSERT_TRUE(disk.MakeReadOnly());
    for (const auto &r : {imports::CreateBase(empty, disk.Path(), "New", testsupport::kPassword),
                          imports::CopyBase(empty, disk.Path(), "Copy", attached, testsupport::kPassword),
                          imports::RenameBase(disk.Path(), "Kept", "Moved", attached),
                          imports::DeleteBase(disk.Path(), "Kept", attached)}) {
        EXPECT_EQ(r.error, BaseFileError::kFailed);
        EXPECT_EQ(r.cause, imports::BaseFileCause::kReadOnly) << r.reason;
    }
    // The first directory entry is still Kept.mdb, so neither the rename nor the delete reached
    // it.
    EXPECT_EQ(fs::directory_iterator(disk.Path())->path().filename(), "Kept.mdb");
}

// Checks each action's success and its refusals: an existing target name gives kExists, a name
// with path parts kBadName, and a rename from a name with no file kMissing.
TEST_F(BaseFiles, CreateCopyRenameDelete) {
    const std::string empty = testsupport::ShippedPath("Default.mdb");
    ASSERT_TRUE(imports::CreateBase(empty, folder, "Новая", testsupport::kPassword).ok());
    // A base made by CreateBase must carry BASEtype "2" in its SYS_SYSTEM table; the copy below
    // must carry it too.
    EXPECT_EQ(Setting("Новая.mdb", "BASEtype"), "2");
    EXPECT_EQ(imports::CreateBase(empty, folder, "Новая", testsupport::kPassword).error,
              BaseFileError::kExists);
    EXPECT_EQ(imports::CreateBase(empty, folder, "../Новая", testsupport::kPassword).error,
              BaseFileError::kBadName);

    ASSERT_TRUE(
        imports::CopyBase(folder + "/Новая.mdb", folder, "Копия", attached, testsupport::kPassword).ok());
    EXPECT_EQ(Setting("Копия.mdb", "BASEtype"), "2");
    EXPECT_EQ(
        imports::CopyBase(folder + "/Новая.mdb", folder, "Work", attached, testsupport::kPassword).error,
        BaseFileError::kExists);

    ASSERT_TRUE(imports::RenameBase(folder, "Копия", "Другая", attached).ok());
    EXPECT_EQ(imports::RenameBase(folder, "Другая", "Новая", attached).error, BaseFileError::kExists);
    EXPECT_EQ(imports::RenameBase(folder, "Нет", "Есть", attached).error, BaseFileError::kMissing);
    ASSERT_TRUE(imports::DeleteBase(folder, "Другая", attached).ok());
    EXPECT_EQ(Names(), (std::set<std::string>{"Work.mdb", "Новая.mdb"}));
}

// `other` lies beside BASES in the temporary directory, so "elsewhere/../BASES/./Work.mdb" names
// the same file as folder + "/Work.mdb" in different text.
TEST_F(BaseFiles, TheAttachedDatabaseIsKnownByItsFileNotItsPathText) {
    // The attached database opened through another spelling of its path, and through a link.
    attached.Close();
    const std::string other = dir.MakeDir("elsewhere");
    fs::create_symlink(folder + "/Work.mdb", other + "/alias.mdb");
    ASSERT_TRUE(attached.Open(other + "/../BASES/./Work.mdb", testsupport::kPassword).ok());
    EXPECT_EQ(imports::DeleteBase(folder, "Work", attached).error, BaseFileError::kAttached);
    EXPECT_EQ(imports::RenameBase(folder, "Work", "Moved", attached).error, BaseFileError::kAttached);
    attached.Close();
    // Through the symlink the path text shares nothing with the folder's, yet DeleteBase must
    // still report kAttached and leave Work.mdb in place.
    ASSERT_TRUE(attached.Open(other + "/alias.mdb", testsupport::kPassword).ok());
    EXPECT_EQ(imports::DeleteBase(folder, "Work", attached).error, BaseFileError::kAttached);
    EXPECT_TRUE(fs::exists(folder + "/Work.mdb"));
    // A copy of the attached database may be made.
    EXPECT_TRUE(
        imports::CopyBase(folder + "/Work.mdb", folder, "Copy", attached, testsupport::kPassword).ok());
}

TEST_F(BaseFiles, CopyingTheOpenDatabaseTakesItsBackup) {
    ASSERT_TRUE(attached.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1)").ok());
    // A reader elsewhere holds the file meanwhile; the copy is a consistent database with the row.
    db::Connection reader;
    ASSERT_TRUE(reader.Open(folder + "/Work.mdb", testsupport::kPassword).ok());
    // BEGIN followed by a read leaves the reader holding a read transaction on Work.mdb while the
    // copy runs.
    ASSERT_TRUE(reader.Exec("BEGIN").ok());
    db::Statement read(reader, "SELECT COUNT(*) FROM TBL_PLU");
    ASSERT_TRUE(read.Next());
    const auto copied =
        imports::CopyBase(folder + "/Work.mdb", folder, "Snapshot", attached, testsupport::kPassword);
    ASSERT_TRUE(copied.ok()) << copied.reason;
    db::Connection copy;
    ASSERT_TRUE(copy.Open(folder + "/Snapshot.mdb", testsupport::kPassword).ok());
    db::Statement st(copy, "SELECT COUNT(*) FROM TBL_PLU");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.ColumnInt64(0), 1);
    // The copy must open with the password, hold the row inserted through `attached` and run the
    // integrity check.
    EXPECT_EQ(copy.Exec("PRAGMA integrity_check").ok(), true);
}

TEST_F(BaseFiles, AFailureHalfWayLeavesNoFileBehind) {
    const std::set<std::string> before = Names();
    // The empty database is not a database: the copy is made, opening it fails, nothing stays.
    const std::string broken = dir.Path("broken.mdb");
    // 4096 bytes of 'x' make a file CreateBase can copy but that fails to open as a database, so
    // the partial new file must be removed.
    ASSERT_TRUE(std::ofstream(broken) << std::string(4096, 'x'));
    const auto created = imports::CreateBase(broken, folder, "Half", testsupport::kPassword);
    EXPECT_EQ(created.error, BaseFileError::kFailed);
    EXPECT_FALSE(created.reason.empty());
    // For a source that does not exist, CreateBase reports kFailed while CopyBase reports
    // kMissing, and neither leaves a file.
    EXPECT_EQ(imports::CreateBase(dir.Path("missing.mdb"), folder, "Half", testsupport::kPassword).error,
              BaseFileError::kFailed);
    EXPECT_EQ(
        imports::CopyBase(dir.Path("missing.mdb"), folder, "Half", attached, testsupport::kPassword).error,
        BaseFileError::kMissing);
    EXPECT_EQ(Names(), before);
    // Permission bits do not bind root, so the check is skipped for euid 0. Mode 0500 keeps
    // reading and searching but forbids creating files, and 0700 is restored before Names() and
    // before the temporary directory is cleaned up.
    if (::geteuid() != 0) {
        // A folder that refuses writing.
        ::chmod(folder.c_str(), 0500);
        EXPECT_EQ(imports::CreateBase(testsupport::ShippedPath("Default.mdb"), folder, "Half",
                                      testsupport::kPassword)
                      .error,
                  BaseFileError::kFailed);
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(Names(), before);
    }
}

} // namespace
