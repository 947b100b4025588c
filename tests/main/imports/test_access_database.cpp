// The Access reader: the file opened once in the program, the reading program run as a child with a
// time bound, its reply over the pipe, and the library's number texts. A stand-in reader crashes,
// hangs or answers as told; the real one is run on files that are no Access files (mdbtools cannot
// write Access files and no tool here makes one: TALEKO_ACCESS_FILE may name a real one).
#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "imports/accessDatabase.h"
#include "imports/accessRows.h"
#include "imports/dmVer2.h"
#include "support/checked_texts.h"
#include "support/recording_progress.h"
#include "support/shipped_db.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using imports::OldRow;

// Looks up a program text by its id, so expected errors are compared in the program's own words.
std::string Text(const char *id) {
    return core::FindMainDataText(id);
}

// What the process writes to its standard error meanwhile.
class StderrCapture {
public:
    // Flushes pending output, keeps a copy of descriptor 2, and points descriptor 2 at a temporary
    // file. Writes by this process, and by any child it starts meanwhile (which inherits
    // descriptor 2), land in that file.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(file_.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { Restore(); }
    // Restores descriptor 2 before reading, so everything written has been flushed into the file.
    std::string Captured() {
        Restore();
        std::ifstream in(file_.Path("stderr.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // saved_ is set to -1 after the first restore, so Captured followed by the destructor restores
    // only once.
    void Restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    testsupport::TempDir file_;
    int saved_ = -1;
};

imports::AccessReaderOptions Fake(const char *mode,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    ::setenv("FAKE_ACCESS_READER", mode, 1);
    imports::AccessReaderOptions options;
    options.reader = FAKE_ACCESS_READER;
    options.timeout = timeout;
    return options;
}

TEST(AccessDatabase, TellsWhyAPathCannotBeOpened) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("plain.mdb")) << "x";
    ASSERT_EQ(::mkfifo(dir.Path("pipe.mdb").c_str(), 0600), 0);
    // Two links that point at each other, which forms a loop.
    std::filesystem::create_symlink(dir.Path("loop-b.mdb"), dir.Path("loop-a.mdb"));
    std::filesystem::create_symlink(dir.Path("loop-a.mdb"), dir.Path("loop-b.mdb"));
    // Each path must be refused with its reason text. The empty name means the folder itself, and
    // "plain.mdb/inside.mdb" goes through a regular file.
    const std::pair<const char *, const char *> cases[] = {
        {"missing.mdb", "strOLDBASE_MISSING"},  {"plain.mdb/inside.mdb", "strOLDBASE_MISSING"},
        {"", "strOLDBASE_NOT_REGULAR"},         // the folder
        {"pipe.mdb", "strOLDBASE_NOT_REGULAR"}, // without a writer: opening must not wait for one
        {"loop-a.mdb", "strOLDBASE_LOOP"},
    };
    testsupport::CheckedTexts texts;
    for (auto [name, reason] : cases) {
        std::string error;
        EXPECT_EQ(imports::OpenAccessDatabase(dir.Path(name), texts, error, Fake("answer")), nullptr) << name;
        EXPECT_EQ(error, Text(reason)) << name;
    }
}

TEST(AccessDatabase, TellsAFileWithoutReadPermission) {
    // Root reads files whatever their permissions, so the refusal cannot be seen there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as root, who reads a file whatever its permissions";
    testsupport::TempDir dir;
    std::ofstream(dir.Path("closed.mdb")) << "x";
    ASSERT_EQ(::chmod(dir.Path("closed.mdb").c_str(), 0), 0);
    testsupport::CheckedTexts texts;
    std::string error;
    EXPECT_EQ(imports::OpenAccessDatabase(dir.Path("closed.mdb"), texts, error, Fake("answer")), nullptr);
    EXPECT_EQ(error, Text("strOLDBASE_DENIED"));
}

// The real reader runs on an 8 KiB file of 'x' and on a truncated file. Any of three refusal texts
// is accepted, but nothing may reach standard error.
TEST(AccessDatabase, TheRealReaderRefusesWhatIsNoAccessFileAndKeepsTheLibraryQuiet) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("plain.mdb")) << std::string(8192, 'x');
    // A file that starts like an Access file and then breaks off.
    std::ofstream(dir.Path("cut.mdb"))
        << std::string("\0\1\0\0Standard Jet DB\0\1\0\0\0", 24) << std::string(100, '\0');
    testsupport::CheckedTexts texts;
    imports::AccessReaderOptions options;
    options.reader = TALEKO_ACCESS_READER;
    for (const char *name : {"plain.mdb", "cut.mdb"}) {
        StderrCapture capture;
        std::string error;
        EXPECT_EQ(imports::OpenAccessDatabase(dir.Path(name), texts, error, options), nullptr) << name;
        const std::string said = capture.Captured();
        EXPECT_TRUE(error == Text("strOLDBASE_NOT_ACCESS") || error == Text("strOLDBASE_NO_CATALOGUE") ||
                    error == Text("strOLDBASE_DAMAGED"))
            << name << ": " << error;
        EXPECT_EQ(said, "") << "the library's messages reached the program";
    }
}

TEST(AccessDatabase, ReadsTheFileItOpenedThroughTheChild) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("old.mdb")) << "FIRST FILE";
    std::ofstream(dir.Path("other.mdb")) << "SWAPPED IN";
    testsupport::CheckedTexts texts;
    std::string error;
    auto source = imports::OpenAccessDatabase(dir.Path("old.mdb"), texts, error, Fake("noisy"));
    ASSERT_NE(source, nullptr) << error;
    // The path names another file now: the reader still reads the one that was opened.
    std::filesystem::rename(dir.Path("other.mdb"), dir.Path("old.mdb"));
    StderrCapture capture;
    std::vector<OldRow> rows;
    const db::Status s = source->Read("TBL_PLU", {"PLU_NUM", "PLU_PRICE", "a", "b"}, rows);
    // The noisy mode writes to both of its output streams; an empty capture shows that neither
    // reached this process's standard error.
    EXPECT_EQ(capture.Captured(), "") << "the reader's standard error reached the program";
    ASSERT_TRUE(s.ok()) << s.message();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsText(), "FIRST FILE");
    EXPECT_EQ(rows[0][1].AsText(), "PLU_NUM,PLU_PRICE,a,b");
    EXPECT_EQ(rows[0][2], db::Value(12.5));
    EXPECT_TRUE(rows[0][3].IsNull());
}

TEST(AccessDatabase, ACrashOrAHangOfTheReaderIsADamagedFile) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("old.mdb")) << "x";
    testsupport::CheckedTexts texts;
    // Crash, hang, an answer without an exit, and a reply without an end mark all end as a damaged
    // file with no rows.
    for (const char *mode : {"crash", "hang", "linger", "cut"}) {
        SCOPED_TRACE(mode);
        std::string error;
        int waits = 0;
        // Long enough for the stand-in to start on a loaded machine, short enough for the hangs.
        imports::AccessReaderOptions options = Fake(mode, std::chrono::seconds(3));
        // Counts calls of whileWaiting, which the reader wait invokes while the child works.
        options.whileWaiting = [&waits] { ++waits; };
        auto source = imports::OpenAccessDatabase(dir.Path("old.mdb"), texts, error, options);
        ASSERT_NE(source, nullptr) << error;
        std::vector<OldRow> rows;
        const db::Status s = source->Read("TBL_PLU", {"PLU_NUM", "x", "y", "z"}, rows);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.message(), Text("strOLDBASE_DAMAGED"));
        EXPECT_TRUE(rows.empty()) << "no partial rows";
        if (std::string(mode) == "hang")
            EXPECT_GT(waits, 1) << "the window is given its turn while the reader works";
    }
}

// The missing mode replies kNoColumn naming the first asked column and the table. The message is
// filled in that order: column, then table.
TEST(AccessDatabase, TheReaderRefusalsComeInTheTablesTexts) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("old.mdb")) << "x";
    testsupport::CheckedTexts texts;
    std::string error;
    auto source = imports::OpenAccessDatabase(dir.Path("old.mdb"), texts, error, Fake("missing"));
    ASSERT_NE(source, nullptr) << error;
    std::vector<OldRow> rows;
    db::Status s = source->Read("TBL_LOG", {"MONTH_COUNT"}, rows);
    EXPECT_EQ(s.message(), core::FillIn(Text("strOLDBASE_NO_COLUMN"), {"MONTH_COUNT", "TBL_LOG"}));

    imports::AccessReaderOptions options;
    // A reader binary that does not exist makes the open fail. The error must start with the
    // no-reader text filled with the reader path, because rfind(...,0)==0 checks for a prefix.
    options.reader = dir.Path("no-such-reader");
    EXPECT_EQ(imports::OpenAccessDatabase(dir.Path("old.mdb"), texts, error, options), nullptr);
    EXPECT_EQ(error.rfind(core::FillIn(Text("strOLDBASE_NO_READER"), {options.reader, ""}), 0), 0u) << error;
}

// A reader that crashes during LoadBase20 leaves one error, an unchanged product count, and no
// transaction still open.
TEST(AccessDatabase, AnImportFromACrashingReaderChangesNothing) {
    testsupport::UserBaseCopy base;
    ASSERT_TRUE(base.opened.ok()) << base.opened.message();
    auto count = [&base] {
        db::Statement st(base.conn, "SELECT COUNT(*) FROM TBL_PLU");
        return st.Next() ? st.Column(0).AsInt64() : -1;
    };
    const int64_t before = count();
    testsupport::TempDir dir;
    std::ofstream(dir.Path("old.mdb")) << "x";
    testsupport::CheckedTexts texts;
    testsupport::RecordingProgress progress;
    std::string error;
    auto source = imports::OpenAccessDatabase(dir.Path("old.mdb"), texts, error, Fake("crash"));
    ASSERT_NE(source, nullptr) << error;
    imports::TVer2 ver2(base.conn, 3000, texts, progress);
    EXPECT_FALSE(ver2.LoadBase20(*source));
    ASSERT_EQ(progress.errors.size(), 1u);
    // The error is the import heading, a "\n\r\n\r" break, the failure text with the damaged-file
    // reason inside, and a closing quote.
    EXPECT_EQ(progress.errors[0], Text("strVER2_2") + std::string("\n\r\n\r") + Text("strVER2_3") +
                                      Text("strOLDBASE_DAMAGED") + "\"");
    EXPECT_EQ(count(), before);
    EXPECT_FALSE(base.conn.InTransaction());
}

// Round trip covering a null, an integer beyond 32 bits, a real, UTF-8 text, a blob with NUL and
// 0xFF bytes, an empty row, and an empty string that must stay a string rather than become null.
TEST(AccessRows, RowsComeBackAsWritten) {
    const std::vector<OldRow> rows = {
        {db::Value(), db::Value(int64_t(-5000000000)), db::Value(0.125), db::Value("Сыр"),
         db::Value::Blob(std::string("BM\0\xFF", 4))},
        {},
        {db::Value(std::string())},
    };
    std::string bytes;
    imports::PutColumns(bytes, {"PLU_NUM", ""});
    for (const OldRow &row : rows)
        imports::PutRow(bytes, row);
    imports::PutEnd(bytes);
    imports::ReaderReply reply;
    ASSERT_TRUE(imports::ParseReply(bytes, reply));
    EXPECT_EQ(reply.columns, (std::vector<std::string>{"PLU_NUM", ""}));
    ASSERT_EQ(reply.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(reply.rows[i].size(), rows[i].size());
        for (size_t j = 0; j < rows[i].size(); ++j) {
            EXPECT_EQ(reply.rows[i][j].type(), rows[i][j].type());
            EXPECT_EQ(reply.rows[i][j], rows[i][j]);
        }
    }
    // A failure record carries its code and names; it is parsed the same way as rows.
    std::string refusal;
    imports::PutFailure(refusal, imports::ReaderFailure::kNoColumn, {"X", "T"});
    imports::PutEnd(refusal);
    ASSERT_TRUE(imports::ParseReply(refusal, reply));
    EXPECT_EQ(reply.failure, imports::ReaderFailure::kNoColumn);
    EXPECT_EQ(reply.failureNames, (std::vector<std::string>{"X", "T"}));
}

TEST(AccessRows, ACutOrMalformedReplyIsRefused) {
    std::string row;
    imports::PutRow(row, {db::Value("text"), db::Value(1.5)});
    const std::pair<const char *, std::string> cases[] = {
        {"nothing", ""},
        {"no end mark", row},
        {"cut inside a value", row.substr(0, row.size() - 3) + "Z"},
        {"more after the end", row + "ZZ"},
        {"an unknown record", "QZ"},
        {"an unknown value", std::string("R\1\0\0\0XZ", 7)},
        {"a count beyond the bytes", std::string("R\xFF\xFF\xFF\x7FZ", 6)},
        {"a text longer than the bytes", std::string("R\1\0\0\0T\xFF\0\0\0abcZ", 13)},
        {"no failure code", std::string("E\0\0\0\0\0Z", 7)},
    };
    // Every malformed reply must be refused and must leave no rows, so a cut reply never yields
    // partial data.
    for (const auto &[what, bytes] : cases) {
        imports::ReaderReply reply;
        EXPECT_FALSE(imports::ParseReply(bytes, reply)) << what;
        EXPECT_TRUE(reply.rows.empty()) << what;
    }
}

TEST(AccessNumbers, ReadWithAPointWhateverTheLocale) {
    // The current locale is saved so it can be restored at the end; the fatal checks in between do
    // not cut the restore short.
    const char *before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated on this machine";
    // Under this locale the C library's reading stops at the point.
    EXPECT_EQ(std::strtod("12.5000", nullptr), 12.0);
    const std::pair<const char *, std::optional<double>> reals[] = {
        {"12.5000", 12.5},        {"0.1250", 0.125},     {"-3.75", -3.75}, {"+2.5", 2.5},
        {"159999.99", 159999.99}, {"1e+20", 1e20},       {" 7 ", 7.0},     {"12,50", std::nullopt},
        {"", std::nullopt},       {"abc", std::nullopt},
    };
    // AccessReal accepts a point whatever the locale, along with exponents and surrounding spaces.
    // It refuses a comma, an empty text, and letters.
    for (auto [text, expected] : reals)
        EXPECT_EQ(imports::AccessReal(text), expected) << text;
    const std::pair<const char *, std::optional<int64_t>> integers[] = {
        {"42", 42},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    // AccessInteger accepts the full int64 range but refuses an overflow and a decimal.
    for (auto [text, expected] : integers)
        EXPECT_EQ(imports::AccessInteger(text), expected) << text;
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(AccessDatabase, ReadsTheTablesOfARealFile) {
    const char *path = std::getenv("TALEKO_ACCESS_FILE");
    if (!path || !*path)
        GTEST_SKIP() << "no Access file to read: mdbtools cannot write one and no tool here makes one; set "
                        "TALEKO_ACCESS_FILE to a database of version 2.0 or 1.0 to run this test";
    testsupport::CheckedTexts texts;
    imports::AccessReaderOptions options;
    options.reader = TALEKO_ACCESS_READER;
    std::string error;
    auto source = imports::OpenAccessDatabase(path, texts, error, options);
    ASSERT_NE(source, nullptr) << error;
    // Version 2.0 keeps its products in TBL_PLU, version 1.0 in Product.
    std::vector<std::string> columns;
    // Products live in TBL_PLU in version 2.0 and in Product otherwise; the second lookup runs
    // only when the first fails.
    const bool v20 = source->Columns("TBL_PLU", columns).ok();
    ASSERT_TRUE(v20 || source->Columns("Product", columns).ok());
    std::vector<OldRow> rows;
    ASSERT_TRUE(source->Read(v20 ? "TBL_PLU" : "Product", {"PLU_NUM", "PLU_PRICE", "DAT_SALE"}, rows).ok());
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), 3u);
        // Each cell must have its column's type or be null.
        EXPECT_TRUE(row[0].type() == db::ValueType::Integer || row[0].IsNull());
        EXPECT_TRUE(row[1].type() == db::ValueType::Real || row[1].IsNull()) << "prices are decimals";
        EXPECT_TRUE(row[2].type() == db::ValueType::Real || row[2].IsNull()) << "dates come raw";
    }
    // An unknown column must fail rather than come back as nulls.
    EXPECT_FALSE(source->Read(v20 ? "TBL_PLU" : "Product", {"NO_SUCH_COLUMN"}, rows).ok());
}

} // namespace
