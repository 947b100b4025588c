// The database build tool: its SQL functions, and that a failed build never leaves a broken file.
#include "support/shipped_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class MakeDatabase : public ::testing::Test {
protected:
    // Opens in binary mode so "\n" stays one byte, and creates parent directories first so nested
    // names such as "pic/p.txt" can be written.
    void Write(const std::string &name, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(dir.Path(name)).parent_path());
        std::ofstream(dir.Path(name), std::ios::binary) << text;
    }
    // Runs the tool on the given SQL; its exit status.
    int Build(const std::string &sql) {
        Write("password.txt", "secret\n");
        Write("src.sql", sql);
        // Every path is wrapped in single quotes and stderr is discarded. The base ends in "/" so
        // that names like 'pic/p.txt' passed to MONO_BMP are found under the temporary directory.
        const std::string command = std::string("'") + TALEKO_MKDB + "' --out '" + out +
                                    "' --password-file '" + dir.Path("password.txt") + "' --base '" +
                                    dir.Path() + "/' '" + dir.Path("src.sql") + "' 2>/dev/null";
        // A zero status means the build succeeded; the tests treat any nonzero status as failure.
        return std::system(command.c_str());
    }
    std::string Blob(const std::string &expr) {
        db::Connection conn;
        EXPECT_TRUE(conn.Open(out, "secret").ok());
        db::Statement st(conn, "SELECT " + expr + " FROM T");
        return st.Next() ? st.Column(0).AsBytes() : "<none>";
    }

    testsupport::TempDir dir;
    // Declared after dir, so dir is already constructed when this initializer calls dir.Path.
    std::string out = dir.Path("out/Test.mdb");
};

TEST_F(MakeDatabase, FunctionsBuildScaleTextsDisplayTextsAndPictures) {
    Write("pic/p.txt", "#.........\n.........#\n");
    ASSERT_EQ(
        Build("CREATE TABLE T (S BLOB, E BLOB, W TEXT COLLATE UNOCASE, P BLOB);"
              "INSERT INTO T VALUES (SCALE_TEXT(3, 'AB', 1, 'C'), SCALE_TEXT(), WATCH_TEXT(3, 'Аб', 1, 'в'),"
              " MONO_BMP('pic/p.txt'));"),
        0);
    EXPECT_EQ(Blob("S"), std::string("\x03\x02"
                                     "AB\x0C\x01\x01"
                                     "C\x0D",
                                     9));
    EXPECT_EQ(Blob("E"), std::string("\x00\x00\x0D", 3));
    EXPECT_EQ(Blob("W"), "Аб в");
    EXPECT_EQ(Blob("W = 'АБ В'"), "1"); // the text collation is there
    const std::string bmp = Blob("P");
    ASSERT_EQ(bmp.size(), 62u + 2 * 4); // two rows of 10 dots, padded to 4 bytes
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bmp[18]), 10); // width
    EXPECT_EQ(uint8_t(bmp[22]), 2);  // height
    // Bottom row first; white dots are 1.
    EXPECT_EQ(bmp.substr(62, 2), std::string("\xFF\x80", 2));
    EXPECT_EQ(bmp.substr(66, 2), std::string("\x7F\xC0", 2));
}

TEST_F(MakeDatabase, AFailedBuildKeepsThePreviousFileAndLeavesNoTemporary) {
    ASSERT_EQ(Build("CREATE TABLE T (S BLOB); INSERT INTO T VALUES (X'01');"), 0);
    // The size of the first good build is the reference that every failed build below is checked
    // against.
    const auto size = std::filesystem::file_size(out);
    for (
        const char *bad :
        {"CREATE TABLE T (S BLOB); INSERT INTO NoSuchTable VALUES (1);",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (SCALE_TEXT(0, '✓'));",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (SCALE_TEXT(0));",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (SCALE_TEXT(0, substr(hex(zeroblob(126)), 1, 251)));",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (WATCH_TEXT(0, '✓'));",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (MONO_BMP('../etc/passwd'));",
         "CREATE TABLE T (S BLOB); INSERT INTO T VALUES (MONO_BMP('missing.txt'));"}) {
        EXPECT_NE(Build(bad), 0) << bad;
        EXPECT_EQ(std::filesystem::file_size(out), size) << bad;
        // The earlier file still opens with the same password and still holds its single row.
        EXPECT_EQ(Blob("S"), "\x01") << bad;
        EXPECT_FALSE(std::filesystem::exists(out + ".tmp")) << bad;
    }
}

} // namespace
