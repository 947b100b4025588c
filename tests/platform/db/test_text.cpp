/*
 * Tests the UNOCASE text helpers, the date-time readers and the cipher shell. The UNOCASE helpers
 * are case folding, case-insensitive comparison and LIKE matching; they are tested both as plain
 * functions and as registered in SQL on a test connection. The SQL checks go through
 * SqlTextTest::Column, which joins the first result column of every row. Date-time tests read
 * database values as dates or as no date. The shell test builds an encrypted database with
 * db::Connection, writes a script file and reads the external shell's output through a pipe.
 */
#include "db/datetime.h"
#include "db/statement.h"
#include "db/unocase.h"
#include "dbtestutil.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using db::CompareNoCase;

// Each case pairs an upper-case spelling with its lower-case one: folding the first must give the
// second, and comparing the two must report them equal.
TEST(UnoCase, FoldsLatinLatin1AndCyrillic) {
    struct Case {
        const char *upper, *lower;
    } cases[] = {
        {"ABCXYZ", "abcxyz"}, {"ÀÉÖØÞ", "àéöøþ"}, {"ŁŚŹ", "łśź"},     {"АБВЯ", "абвя"},
        {"ЁЛКА", "ёлка"},     {"ЕЛЬ", "ель"},     {"ЄІЇҐЎ", "єіїґў"}, {"Ъ×Ђ", "ъ×ђ"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(db::FoldText(c.upper), c.lower) << c.upper;
        EXPECT_EQ(CompareNoCase(c.upper, c.lower), 0) << c.upper;
    }
    EXPECT_NE(CompareNoCase("ё", "е"), 0); // different letters, not case variants
    EXPECT_LT(CompareNoCase("а", "Б"), 0);
    // Case is ignored and letters decide: after the shared "яблок", и comes before о, so "Яблоки"
    // sorts first.
    EXPECT_LT(CompareNoCase("Яблоки", "яблоко"), 0);
    // When one text is a proper prefix of the other, the shorter one sorts first.
    EXPECT_LT(CompareNoCase("abc", "abcd"), 0);
    EXPECT_LT(CompareNoCase("Zebra", "абв"), 0); // Latin before Cyrillic
    EXPECT_EQ(db::FoldText("\xFF"
                           "A"),
              "\xFF"
              "a"); // an invalid byte is kept, the rest folded
}

TEST(UnoCase, LikePatterns) {
    struct Case {
        const char *pattern, *text;
        bool match;
    } cases[] = {
        {"мол%", "Молоко", true},
        {"МОЛ%", "молоко", true},
        {"%око", "МОЛОКО", true},
        {"м_локо", "Молоко", true},
        {"м_локо", "Мллоко", true},
        {"м_локо", "Млоко", false},
        {"%", "", true},
        {"_", "", false},
        {"12%", "120", true},
        {"12%", "312", false},
        {"%a%b%", "xAyBz", true},
        {"%a%b%", "xByAz", false},
        {"ёж", "ЁЖ", true},
        {"еж", "ёж", false},
        {"a%%%%%%%%%b", "aaaaaaaaaaaaaaaaaaaaac", false},
    };
    // The last case puts many % in a row against a long text with no final b, and it must still
    // report no match.
    for (const Case &c : cases)
        EXPECT_EQ(db::LikeMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
    // With '!' as the escape character, "!%" stands for a literal percent sign, so "100%" matches
    // and "1000" does not.
    EXPECT_TRUE(db::LikeMatch("100!%", "100%", U'!'));
    EXPECT_FALSE(db::LikeMatch("100!%", "1000", U'!'));
    // "Мол%" is a fixed start followed by a trailing %, so it counts as a prefix pattern; an _
    // inside the start means it does not.
    EXPECT_TRUE(db::LikePattern("Мол%").IsPrefix());
    EXPECT_FALSE(db::LikePattern("М_л%").IsPrefix());
}

class SqlTextTest : public dbtest::DbTest {
protected:
    // Runs sql and joins column 0 of every row with commas; the status is checked after the loop
    // so an error that ends the rows early is reported.
    std::string Column(const std::string &sql) {
        db::Statement st(conn, sql);
        std::string out;
        while (st.Next())
            out += (out.empty() ? "" : ",") + st.Column(0).AsText();
        EXPECT_TRUE(st.status().ok()) << st.status().message();
        return out;
    }
};

TEST_F(SqlTextTest, CollationLikeAndUfoldInSql) {
    Run("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT COLLATE UNOCASE)");
    for (const char *name : {"банан", "Арбуз", "ёлка", "Ёж", "Елка", "apple", "Banana", "АРБУЗ"})
        ASSERT_TRUE(conn.Exec("INSERT INTO T (NAME) VALUES (:n)", {{"n", name}}).ok());
    // Latin sorts before Cyrillic and case is ignored. Names equal under the collation, such as
    // Арбуз and АРБУЗ, keep ID order. Е sorts before Ё, and Ёж comes before ёлка because ж
    // precedes л.
    EXPECT_EQ(Column("SELECT NAME FROM T ORDER BY NAME, ID"), "apple,Banana,Арбуз,АРБУЗ,банан,Елка,Ёж,ёлка");
    EXPECT_EQ(Column("SELECT count(*) FROM T WHERE NAME = 'арбуз'"), "2");
    // Only ёлка matches, not Елка, because Ё and Е are different letters under UNOCASE.
    EXPECT_EQ(Column("SELECT count(*) FROM T WHERE NAME = 'ЁЛКА'"), "1");
    EXPECT_EQ(Column("SELECT NAME FROM T WHERE NAME LIKE 'ар%' ORDER BY ID"), "Арбуз,АРБУЗ");
    EXPECT_EQ(Column("SELECT NAME FROM T WHERE NAME LIKE 'Ё%' ORDER BY ID"), "ёлка,Ёж");
    // Column compares only the first result column, so the NULL check in the second column is
    // evaluated but not compared.
    EXPECT_EQ(Column("SELECT UFOLD('ЁЛКА Ab'), UFOLD(NULL) IS NULL"), "ёлка ab");
    // With '\' as escape, "\%" is a literal %, so 'x%y' matches 'X\%%' ignoring case; the second
    // expression is left to the next check.
    EXPECT_EQ(Column("SELECT 'x%y' LIKE 'X\\%%' ESCAPE '\\', 'xzy' LIKE 'x\\%%' ESCAPE '\\'"), "1");
    EXPECT_EQ(Column("SELECT 'xzy' LIKE 'x\\%%' ESCAPE '\\'"), "0");
    // NULL LIKE anything yields NULL, which Column reads as an empty text.
    EXPECT_EQ(Column("SELECT NULL LIKE 'a'"), "");
    // The pattern may change from row to row.
    EXPECT_EQ(Column("SELECT 'Молоко' LIKE p FROM (SELECT 'мол%' AS p UNION ALL SELECT 'х%' UNION ALL "
                     "SELECT '%ОКО')"),
              "1,0,1");
    // An ESCAPE longer than one character is an SQL error, seen as Next returning false with the
    // Sql code in the status.
    db::Statement bad(conn, "SELECT 'a' LIKE 'a' ESCAPE 'ab'");
    EXPECT_FALSE(bad.Next());
    EXPECT_EQ(bad.status().code(), db::ErrorCode::Sql);
    // A UNIQUE text column refuses a value differing only in case.
    Run("CREATE TABLE U (T TEXT COLLATE UNOCASE UNIQUE)");
    ASSERT_TRUE(conn.Exec("INSERT INTO U VALUES (:t)", {{"t", "Молоко"}}).ok());
    // The UNIQUE index uses the column's collation, so "МОЛОКО" counts as a duplicate of "Молоко".
    EXPECT_EQ(conn.Exec("INSERT INTO U VALUES (:t)", {{"t", "МОЛОКО"}}).code(), db::ErrorCode::Constraint);
}

TEST(DateTimeValues, NoneFormsAndIsoText) {
    // A null value, integer or real zero, and an empty or blank text all read as no date.
    EXPECT_FALSE(db::ReadDateTime(db::Value()));
    EXPECT_FALSE(db::ReadDateTime(db::Value(0)));
    EXPECT_FALSE(db::ReadDateTime(db::Value(0.0)));
    EXPECT_FALSE(db::ReadDateTime(db::Value("")));
    EXPECT_FALSE(db::ReadDateTime(db::Value("  ")));
    auto dt = db::ReadDateTime(db::Value("2009-03-05 14:07:00"));
    ASSERT_TRUE(dt);
    EXPECT_EQ(*dt, (db::DateTime{2009, 3, 5, 14, 7, 0}));
    EXPECT_EQ(dt->ToIso(), "2009-03-05 14:07:00");
    // A date without a time reads as midnight.
    EXPECT_EQ(db::ReadDateTime(db::Value("2024-02-29"))->ToIso(), "2024-02-29 00:00:00");
    EXPECT_EQ(db::DateTimeValue(std::nullopt), db::Value());
    EXPECT_EQ(db::DateTimeValue(dt).AsText(), "2009-03-05 14:07:00");
    // Each bad value is refused with InvalidArgument in the error out-parameter: February 29 in a
    // non-leap year, month 13, the day-first dotted form and hour 24.
    for (const char *bad : {"2023-02-29 00:00:00", "2009-13-01", "05.03.2009", "2009-03-05 24:00:00"}) {
        db::Status error;
        EXPECT_FALSE(db::ReadDateTime(db::Value(bad), &error)) << bad;
        EXPECT_EQ(error.code(), db::ErrorCode::InvalidArgument) << bad;
    }
}

// The command-line shell of the cipher opens our file with nothing but the key.
TEST(CipherShell, OpensOurFileWithOnlyTheKey) {
    const char *shell = "/usr/bin/sqlcipher";
    // The test is skipped, not failed, when the shell is not installed.
    if (access(shell, X_OK) != 0)
        GTEST_SKIP() << "the sqlcipher shell is not installed (package sqlcipher)";
    dbtest::TempDir dir;
    const std::string path = dir.Path("shell.db");
    {
        // The connection is closed at the end of this scope, before the shell opens the file.
        db::Connection conn;
        ASSERT_TRUE(conn.Create(path, dbtest::kPassword).ok());
        ASSERT_TRUE(conn.Exec("CREATE TABLE T (NAME TEXT); INSERT INTO T VALUES ('Молоко')").ok());
    }
    const std::string script = dir.Path("script.sql");
    {
        FILE *f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "PRAGMA key='%s';\nSELECT NAME FROM T;\n", dbtest::kPassword.c_str());
        std::fclose(f);
    }
    // timeout bounds a hanging shell, and stderr is merged into the output so any shell error
    // shows in the failure message.
    const std::string cmd =
        std::string("timeout 20 ") + shell + " -batch '" + path + "' < '" + script + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    // fread returns 0 at end of output, which ends the loop.
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int rc = pclose(p);
    // WEXITSTATUS takes the shell's exit code from pclose's status; a shell stopped by timeout
    // exits non-zero.
    EXPECT_EQ(WEXITSTATUS(rc), 0) << out;
    EXPECT_NE(out.find("Молоко"), std::string::npos) << out;
}
