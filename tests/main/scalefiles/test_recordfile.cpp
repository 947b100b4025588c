/*
 * Tests writing record files and reading them back. Each test gets its own temporary folder from
 * RecordFileTest. RecordFileWriter::Create opens a path, Write appends one encoded record and
 * Close finishes the file. ReadFileBytes loads the whole file, and RecordCursor walks it with a
 * decode function such as DecodeKey or DecodeProduct until atEnd. Failures carry an ErrorCode and,
 * where relevant, the field or the byte offset.
 */
#include "scalefiles/recordfile.h"

#include "support/bounded.h"
#include "support/hex.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace scalefiles {
namespace {

using test::Hex;
using test::ToHex;
namespace fs = std::filesystem;

class RecordFileTest : public ::testing::Test {
protected:
    // If the temporary folder could not be made, the test stops here before any path under dir_ is
    // used.
    void SetUp() override {
        ASSERT_TRUE(home_.Valid());
        dir_ = home_.Root();
    }
    testsupport::TempDir home_{"scalefiles-test"};
    fs::path dir_;
};

TEST_F(RecordFileTest, WritesRecordsAndReadsThemBack) {
    fs::path path = dir_ / "keyboard.dat";
    {
        // A file already at the path must be replaced, since the expected bytes below contain no
        // trace of it.
        std::ofstream old(path);
        old << "an old file of the same name";
    }
    auto writer = RecordFileWriter::Create(path);
    ASSERT_TRUE(writer) << int(writer.error().reason);
    ASSERT_TRUE(writer->Write(KeyRecord{1, 10, 0}));
    ASSERT_TRUE(writer->Write(KeyRecord{2, 0, 0}));
    // A refused record writes nothing and leaves the writer usable.
    auto refused = writer->Write(KeyRecord{3, -1, 0});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().field, "PLU_NUM");
    ASSERT_TRUE(writer->Write(KeyRecord{3, 30, 1}));
    EXPECT_EQ(writer->records(), 3u);
    ASSERT_TRUE(writer->Close());

    auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    // Three 12-byte records in the order written; the refused record adds nothing between the
    // second and third.
    EXPECT_EQ(ToHex(*bytes), ToHex(Hex("01 00 00 00 06 00 0A 00 00 00 00 00"
                                       "02 00 00 00 06 00 00 00 00 00 00 00"
                                       "03 00 00 00 06 00 1E 00 00 00 01 00")));

    RecordCursor<KeyRecord> cursor(*bytes, DecodeKey);
    std::vector<KeyRecord> keys;
    while (!cursor.atEnd()) {
        auto key = cursor.Next();
        ASSERT_TRUE(key);
        keys.push_back(*key);
    }
    EXPECT_EQ(keys, (std::vector<KeyRecord>{{1, 10, 0}, {2, 0, 0}, {3, 30, 1}}));
}

// Fifty products with Cyrillic certificate codes on odd numbers, a sale date on every seventh, and
// a name holding control bytes are decoded and encoded again. The result must equal the file byte
// for byte.
TEST_F(RecordFileTest, WriteReadWriteGivesTheSameBytes) {
    fs::path path = dir_ / "products.dat";
    auto writer = RecordFileWriter::Create(path);
    ASSERT_TRUE(writer);
    for (int i = 1; i <= 50; ++i) {
        ProductRecord p;
        p.pluNum = i;
        p.price = i * 100;
        p.sertCode = i % 2 ? "АЯ45" : "";
        p.name = Hex("01 03 41 42 43 0C 02 00 0D");
        if (i % 7 == 0)
            p.saleDate = SaleDate{2025, 1, i % 28 + 1, 0, 0, 0};
        ASSERT_TRUE(writer->Write(p));
    }
    ASSERT_TRUE(writer->Close());
    auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes);

    std::string again;
    RecordCursor<ProductRecord> cursor(*bytes, DecodeProduct);
    int count = 0;
    while (!cursor.atEnd()) {
        auto p = cursor.Next();
        ASSERT_TRUE(p) << int(p.error().reason);
        again += *Encode(*p);
        ++count;
    }
    EXPECT_EQ(count, 50);
    EXPECT_EQ(again, *bytes);
}

TEST_F(RecordFileTest, CursorReportsWhereAFileEndsInsideARecord) {
    // One whole 12-byte record followed by 5 bytes of a second one.
    std::string bytes = Hex("01 00 00 00 06 00 0A 00 00 00 00 00 02 00 00 00 06");
    RecordCursor<KeyRecord> cursor(bytes, DecodeKey);
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.pos(), 12u);
    auto bad = cursor.Next();
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, ErrorCode::kTruncated);
    // The error points at the start of the cut record, not at the end of the data.
    EXPECT_EQ(bad.error().offset, 12u);
}

TEST_F(RecordFileTest, FileFailuresAreReported) {
    auto missingDir = RecordFileWriter::Create(dir_ / "no-such-folder" / "products.dat");
    ASSERT_FALSE(missingDir);
    EXPECT_EQ(missingDir.error().code, ErrorCode::kFileCreate);

    auto missingFile = ReadFileBytes(dir_ / "summary.dat");
    ASSERT_FALSE(missingFile);
    EXPECT_EQ(missingFile.error().code, ErrorCode::kFileOpen);
    // A pipe or a folder under a data file's name is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((dir_ / "summary.dat").c_str(), 0644), 0);
    fs::create_directory(dir_ / "plu.dat");
    const auto run = testsupport::RunBounded([&] {
        for (const char *name : {"summary.dat", "plu.dat"}) {
            auto special = ReadFileBytes(dir_ / name);
            if (special || special.error().code != ErrorCode::kFileOpen)
                return false;
        }
        return true;
    });
    EXPECT_TRUE(run.passed) << run.why;

    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail writes";
    auto full = RecordFileWriter::Create("/dev/full");
    ASSERT_TRUE(full);
    Status status;
    // Writes to /dev/full fail only once data reaches the device, so logo records are written
    // until a Write fails. If every Write succeeds, the error must come from Close.
    for (int i = 0; i < 100000 && status; ++i)
        status = full->Write(LogoRecord{1, std::string(1024, 'x')});
    if (status)
        status = full->Close();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ErrorCode::kFileWrite);
}

} // namespace
} // namespace scalefiles
