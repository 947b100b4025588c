/*
 * Checks db::Connection, db::Statement and db::Transaction over encrypted SQLite files, plus the
 * PBKDF2-HMAC-SHA1 key derivation they depend on. Each case builds its own files in a private
 * temporary folder, or on a small scratch mount when it needs a full or read-only disk. It then
 * closes or reopens connections to see what actually reached the file. Results are judged by
 * ErrorCode, not by message wording, except for checking that a password never appears in a
 * message. Statements bind by name or by position, and transactions roll back unless committed,
 * with inner ones able to roll back alone.
 */
#include "db/statement.h"
#include "db/transaction.h"
#include "dbtestutil.h"
#include "support/scratchmount.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <unistd.h>

using db::ErrorCode;
using dbtest::kPassword;

namespace {

void WriteFile(const std::string &path, const std::string &content) {
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // reads the file.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadCount(db::Connection &conn, const std::string &table) {
    // The count comes back as text so that a failure turns into "error: …" in the same comparison
    // and shows its reason. The table name goes through QuoteIdentifier.
    db::Statement st(conn, "SELECT count(*) FROM " + db::QuoteIdentifier(table));
    return st.Next() ? st.Column(0).AsText() : "error: " + st.status().message();
}

} // namespace

TEST(ConnectionOpen, CreateThenReopenWithTheSamePassword) {
    dbtest::TempDir dir;
    const std::string path = dir.Path("a.db");
    {
        db::Connection conn;
        ASSERT_TRUE(conn.Create(path, kPassword).ok());
        ASSERT_TRUE(
            conn.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT); INSERT INTO T VALUES (1, 'x')")
                .ok());
        EXPECT_EQ(conn.Path(), path);
    }
    db::Connection conn;
    db::Status s = conn.Open(path, kPassword);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(ReadCount(conn, "T"), "1");
    conn.Close();
    EXPECT_FALSE(conn.IsOpen());
}

TEST(ConnectionOpen, FailuresAreToldApartAndNeverCreateAFile) {
    dbtest::TempDir dir;
    const std::string good = dir.Path("good.db");
    {
        db::Connection conn;
        ASSERT_TRUE(conn.Create(good, kPassword).ok());
        ASSERT_TRUE(conn.Exec("CREATE TABLE T (A)").ok());
    }
    // One of each kind of file that is not an encrypted database: text, zero bytes, a plain
    // unencrypted SQLite file, and a folder.
    WriteFile(dir.Path("text.mdb"), "This is a text file, not a database.\n");
    WriteFile(dir.Path("empty.mdb"), "");
    {
        sqlite3 *plain = nullptr; // an unencrypted SQLite file
        ASSERT_EQ(sqlite3_open(dir.Path("plain.db").c_str(), &plain), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(plain, "CREATE TABLE T (A)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(plain);
    }
    std::filesystem::create_directory(dir.Path("folder.mdb"));

    // Each case is opened with a fresh Connection and must fail with its own code and leave the
    // connection closed.
    struct Case {
        std::string file, password;
        ErrorCode code;
    } cases[] = {
        {"missing.mdb", kPassword, ErrorCode::FileNotFound},
        {"nofolder/missing.mdb", kPassword, ErrorCode::FileNotFound},
        {"text.mdb", kPassword, ErrorCode::NotADatabase},
        {"empty.mdb", kPassword, ErrorCode::NotADatabase},
        {"plain.db", kPassword, ErrorCode::NotADatabase},
        {"folder.mdb", kPassword, ErrorCode::NotADatabase},
        {"good.db", "wrong password", ErrorCode::WrongPassword},
        {"good.db", "", ErrorCode::WrongPassword},
    };
    for (const Case &c : cases) {
        db::Connection conn;
        db::Status s = conn.Open(dir.Path(c.file), c.password);
        EXPECT_EQ(s.code(), c.code) << c.file << ": " << s.message();
        EXPECT_FALSE(conn.IsOpen()) << c.file;
        // Skipped for the empty password, because find("") always matches at 0.
        if (!c.password.empty()) {
            EXPECT_EQ(s.message().find(c.password), std::string::npos) << "password in the message";
        }
    }
    // Open never creates a missing file and never writes to an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.mdb")));
    EXPECT_EQ(std::filesystem::file_size(dir.Path("empty.mdb")), 0u);
}

TEST(ConnectionOpen, CompactKeepsTheKeyAndTheData) {
    dbtest::TempDir dir;
    const std::string path = dir.Path("big.db");
    db::Connection conn;
    ASSERT_TRUE(conn.Create(path, kPassword).ok());
    // 2000 rows of 500-digit zero-padded numbers. Deleting all but 10 leaves mostly free pages,
    // which Compact must return to the file system.
    ASSERT_TRUE(conn.Exec("CREATE TABLE T (A TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                          "FROM n WHERE i < 2000) INSERT INTO T SELECT printf('%0500d', i) FROM n")
                    .ok());
    ASSERT_TRUE(conn.Exec("DELETE FROM T WHERE rowid > 10").ok());
    const auto before = std::filesystem::file_size(path);
    {
        db::Transaction t(conn);
        // Compact is refused with InvalidState while a transaction is open. The transaction then
        // rolls back at the end of the block.
        EXPECT_EQ(conn.Compact().code(), ErrorCode::InvalidState);
    }
    db::Status s = conn.Compact();
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_LT(std::filesystem::file_size(path), before / 4);
    conn.Close();
    // The compacted file must still reject a wrong key and accept the old one, with the 10 rows
    // intact.
    EXPECT_EQ(conn.Open(path, "other").code(), ErrorCode::WrongPassword);
    ASSERT_TRUE(conn.Open(path, kPassword).ok());
    EXPECT_EQ(ReadCount(conn, "T"), "10");
}

namespace {

// Each byte becomes two lowercase hex digits, high nibble first. For example, byte 0x0c becomes
// "0c" and byte 200 becomes "c8".
std::string Hex(const std::string &bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

} // namespace

// The key derivation is PBKDF2-HMAC-SHA1 to the byte: the published vectors, a password longer than
// a hash block, and lengths that end inside a second or third output block.
TEST(CipherKey, DerivesPbkdf2HmacSha1) {
    using namespace std::string_literals;
    std::string salt16;
    for (int i = 0; i < 16; ++i)
        salt16 += char(i);
    // SHA-1 gives 20 bytes per block. A length of 25 is 20 + 5 and 41 is 20 + 20 + 1, so the key
    // ends inside the second or third block. The 100-byte password is longer than a 64-byte HMAC
    // block. The s-suffixed literals keep their embedded \0, which a plain C string would cut off.
    struct Case {
        std::string password, salt;
        int rounds;
        size_t length;
        const char *key;
    } cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
        {std::string(100, 'x'), salt16, 64000, 32,
         "80361ec9246a3c588b6a32b31f9adf5c6e1681448d1185d48aa5e9886b74106f"},
        {"tulipsanD", salt16, 64000, 41,
         "4506563296a6c0153f3da12437d7a0f439864f24bb45aa9a981f9a63ee94b6db92c107860c37500f08"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Hex(db::DeriveKey(c.password, reinterpret_cast<const unsigned char *>(c.salt.data()),
                                    c.salt.size(), c.rounds, c.length)),
                  c.key)
            << c.password.size() << " bytes of password, " << c.rounds << " rounds";
    }
}

// The key we derive is the key the cipher derives from the password: a file the cipher keyed from the
// password opens through Open, and a file Create made opens with the password handed to the cipher.
TEST(CipherKey, FilesOpenEitherWay) {
    dbtest::TempDir dir;
    const std::string byCipher = dir.Path("cipher.db"), byUs = dir.Path("ours.db");
    // Opens through the plain SQLite API and keys the file itself, with 1024-byte pages, 64000
    // iterations and HMAC on. Connection must derive and use the same settings for files to open
    // either way.
    auto keyedByCipher = [](const std::string &path, int flags, sqlite3 **handle) {
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), handle, flags, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_key(*handle, kPassword.data(), int(kPassword.size())), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(*handle,
                               "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; "
                               "PRAGMA cipher_use_hmac = ON;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    sqlite3 *handle = nullptr;
    keyedByCipher(byCipher, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &handle);
    EXPECT_EQ(
        sqlite3_exec(handle, "CREATE TABLE T (A); INSERT INTO T VALUES (1), (2)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(handle);
    {
        db::Connection conn;
        ASSERT_TRUE(conn.Open(byCipher, kPassword).ok());
        EXPECT_EQ(ReadCount(conn, "T"), "2");
        ASSERT_TRUE(conn.Create(byUs, kPassword).ok());
        ASSERT_TRUE(conn.Exec("CREATE TABLE T (A); INSERT INTO T VALUES (1), (2), (3)").ok());
    }
    handle = nullptr;
    // A read-only open is enough to show the cipher can read what Create wrote.
    keyedByCipher(byUs, SQLITE_OPEN_READONLY, &handle);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT count(*) FROM T", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(handle);
    // Two new files never share a salt.
    db::Connection other;
    ASSERT_TRUE(other.Create(dir.Path("other.db"), kPassword).ok());
    other.Close();
    // The files are read raw, without any key. Their first 16 bytes are compared as the salt.
    std::ifstream a(byUs, std::ios::binary), b(dir.Path("other.db"), std::ios::binary);
    std::string saltA(16, '\0'), saltB(16, '\0');
    a.read(saltA.data(), 16);
    b.read(saltB.data(), 16);
    EXPECT_NE(saltA, saltB);
}

TEST(ConnectionOpen, CreateRefusesAnExistingFileAndKeepsIt) {
    dbtest::TempDir dir;
    const std::string path = dir.Path("taken.mdb");
    WriteFile(path, "precious");
    db::Connection conn;
    // Create never overwrites an existing file. A missing parent folder is reported as
    // FileNotFound.
    EXPECT_EQ(conn.Create(path, kPassword).code(), ErrorCode::AlreadyExists);
    EXPECT_EQ(conn.Create(dir.Path("no/such/folder.db"), kPassword).code(), ErrorCode::FileNotFound);
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

class StatementTest : public dbtest::DbTest {};

// A file that can only be read, a full disk and a file another connection holds locked are told
// apart at once, each by its own code; nothing of the file is lost.
TEST(ConnectionLimits, ReadOnlyFullAndLockedFiles) {
    // A 256 KiB scratch file system. Where it cannot be mounted, the test is skipped with the
    // reason given.
    testsupport::ScratchMount disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string path = disk.Path("a.db");
    {
        db::Connection conn;
        ASSERT_TRUE(conn.Create(path, kPassword).ok());
        ASSERT_TRUE(conn.Exec("CREATE TABLE T (A); INSERT INTO T VALUES ('kept')").ok());
        EXPECT_FALSE(conn.ReadOnly());
        // Full disk: the change fails as such and the rows before it stay.
        ASSERT_TRUE(disk.Fill());
        // 100000 random bytes cannot fit on the filled disk. The INSERT must fail as DiskFull and
        // leave the earlier row in place.
        const db::Status full = conn.Exec("INSERT INTO T VALUES (randomblob(100000))");
        EXPECT_EQ(full.code(), ErrorCode::DiskFull) << full.message();
        EXPECT_EQ(ReadCount(conn, "T"), "1");
        db::Connection another;
        // Even creating a new database fails as DiskFull, not as a generic error.
        EXPECT_EQ(another.Create(disk.Path("b.db"), kPassword).code(), ErrorCode::DiskFull);
    }
    // A read-only file system: opened read-only, read as usual, every change refused as read-only.
    ASSERT_TRUE(disk.MakeReadOnly());
    db::Connection conn;
    // Open succeeds on a read-only mount and falls back to read-only, instead of failing.
    ASSERT_TRUE(conn.Open(path, kPassword).ok());
    EXPECT_TRUE(conn.ReadOnly());
    EXPECT_EQ(ReadCount(conn, "T"), "1");
    EXPECT_EQ(conn.Exec("UPDATE T SET A = 'x'").code(), ErrorCode::FileReadOnly);
    // One file made read-only where everything else can be written.
    dbtest::TempDir dir;
    const std::string single = dir.Path("single.db");
    {
        db::Connection c;
        ASSERT_TRUE(c.Create(single, kPassword).ok());
        ASSERT_TRUE(c.Exec("CREATE TABLE T (A)").ok());
    }
    // Only this one file is made read-only while its folder stays writable. Open must still detect
    // it.
    ASSERT_TRUE(disk.BindReadOnly(single));
    db::Connection one;
    ASSERT_TRUE(one.Open(single, kPassword).ok());
    EXPECT_TRUE(one.ReadOnly());
    EXPECT_EQ(one.Exec("INSERT INTO T VALUES (1)").code(), ErrorCode::FileReadOnly);
}

TEST(ConnectionLimits, AFileDeletedOrReplacedFromOutsideTakesNoMoreChanges) {
    dbtest::TempDir dir;
    const std::string path = dir.Path("work.db"), kept = dir.Path("kept.db"), other = dir.Path("other.db");
    // Two ways the open file goes: deleted, or replaced by another database moved over its name (a
    // second link keeps the old file readable here, to show it took nothing).
    const std::function<void()> losses[] = {
        [&] { ASSERT_EQ(::unlink(path.c_str()), 0); },
        [&] {
            // The extra link keeps the original file reachable at kept, so it can be checked
            // afterwards once another database has taken its name.
            ASSERT_EQ(::link(path.c_str(), kept.c_str()), 0);
            ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
        },
    };
    for (const auto &lose : losses) {
        ::unlink(kept.c_str());
        for (const std::string &file : {path, other}) {
            ::unlink(file.c_str());
            db::Connection make;
            ASSERT_TRUE(make.Create(file, kPassword).ok());
            ASSERT_TRUE(make.Exec("CREATE TABLE T (A)").ok());
        }
        db::Connection conn;
        ASSERT_TRUE(conn.Open(path, kPassword).ok());
        int told = 0;
        // Counts calls, so the test can show the handler runs once, not once for each refused
        // change.
        conn.SetFileLostHandler([&] { ++told; });
        ASSERT_TRUE(conn.Exec("INSERT INTO T VALUES (1)").ok());
        EXPECT_TRUE(conn.CheckFile());
        // Gone in the middle of a transaction: its commit is refused.
        {
            db::Transaction tx(conn);
            ASSERT_TRUE(tx.status().ok());
            ASSERT_TRUE(conn.Exec("INSERT INTO T VALUES (2)").ok());
            lose();
            // The loss happens between the insert and the commit. The commit must fail as
            // FileGone.
            EXPECT_EQ(tx.Commit().code(), ErrorCode::FileGone);
        }
        // The failed commit leaves no transaction open.
        EXPECT_FALSE(conn.InTransaction());
        // Later single changes, plain or prepared, are refused as well.
        EXPECT_EQ(conn.Exec("INSERT INTO T VALUES (3)").code(), ErrorCode::FileGone);
        db::Statement insert(conn, "INSERT INTO T VALUES (:a)");
        ASSERT_TRUE(insert.Bind("a", int64_t(4)).ok());
        EXPECT_EQ(insert.Exec().code(), ErrorCode::FileGone);
        EXPECT_FALSE(conn.CheckFile());
        EXPECT_EQ(told, 1);
        // Reads still work through the open handle. Only the row from before the transaction is
        // there; rows 2 to 5 never landed.
        EXPECT_EQ(ReadCount(conn, "T"), "1");
        // A connection moved on keeps refusing; its handler stays with the object it was set on.
        db::Connection moved = std::move(conn);
        EXPECT_EQ(moved.Exec("INSERT INTO T VALUES (5)").code(), ErrorCode::FileGone);
        moved.Close();
        if (::access(kept.c_str(), F_OK) == 0) {
            db::Connection old, now;
            ASSERT_TRUE(old.Open(kept, kPassword).ok());
            ASSERT_TRUE(now.Open(path, kPassword).ok());
            // The old file, reached through kept, still holds exactly its one row, and the new
            // file at path holds none. Neither took a change after the loss.
            EXPECT_EQ(ReadCount(old, "T"), "1");
            EXPECT_EQ(ReadCount(now, "T"), "0");
        }
    }
}

TEST(ConnectionLimits, ALockedFileIsBusyAfterAShortWait) {
    dbtest::TempDir dir;
    const std::string path = dir.Path("a.db");
    db::Connection holder;
    ASSERT_TRUE(holder.Create(path, kPassword).ok());
    // The exclusive transaction is left uncommitted, so holder keeps the lock while another
    // connection tries to open the file.
    ASSERT_TRUE(holder.Exec("CREATE TABLE T (A); BEGIN EXCLUSIVE; INSERT INTO T VALUES (1)").ok());
    db::Connection conn;
    const auto start = std::chrono::steady_clock::now();
    const db::Status s = conn.Open(path, kPassword);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(s.code(), ErrorCode::Busy) << s.message();
    // Open must give up as Busy within a few seconds instead of waiting indefinitely.
    EXPECT_LT(waited, std::chrono::seconds(3));
    ASSERT_TRUE(holder.Exec("COMMIT").ok());
    // Once the lock is released the same file opens for writing.
    ASSERT_TRUE(conn.Open(path, kPassword).ok());
    EXPECT_FALSE(conn.ReadOnly());
}

TEST_F(StatementTest, NamedParametersCarryAnyTextVerbatim) {
    Run("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, \"1C_CODE\" TEXT, DATA BLOB)");
    // Bound as a value, the quotes and the SQL inside stay plain data. The table survives and the
    // text comes back unchanged.
    const std::string tricky = "O'Brien\"; DROP TABLE T; --";
    // Contains a NUL byte, so the blob must be bound by length, not as a C string.
    const std::string bytes("\x00\x98\xFF", 3);
    // Parameter names match with or without the leading colon and in any case, so ":1C_CODE" binds
    // :1c_code.
    db::Status s = conn.Exec("INSERT INTO T (NAME, \"1C_CODE\", DATA) VALUES (:name, :1c_code, :data)",
                             {{"name", tricky}, {":1C_CODE", "A-1"}, {"data", db::Value::Blob(bytes)}});
    ASSERT_TRUE(s.ok()) << s.message();

    db::Statement st(conn,
                     "SELECT ID, NAME, " + db::QuoteIdentifier("1C_CODE") + ", DATA FROM T WHERE NAME = :n");
    ASSERT_TRUE(st.Bind("N", tricky).ok()); // names match without regard to case
    ASSERT_TRUE(st.Next()) << st.status().message();
    EXPECT_EQ(st.Column("name").AsText(), tricky);
    EXPECT_EQ(st.Column("1c_code").AsText(), "A-1");
    EXPECT_EQ(st.Column("DATA").type(), db::ValueType::Blob);
    EXPECT_EQ(st.Column("DATA").Bytes(), bytes);
    EXPECT_EQ(st.Column(0).Int(), 1);
    EXPECT_FALSE(st.Next());
    EXPECT_TRUE(st.status().ok());
    EXPECT_EQ(ReadCount(conn, "T"), "1");

    // Reset keeps the bindings; the same statement runs again.
    ASSERT_TRUE(st.Reset().ok());
    EXPECT_TRUE(st.Next());
}

// A statement run for many rows binds by position: a repeated name is one position, texts and blobs
// are used in place, and a position the statement lacks is an error.
TEST_F(StatementTest, PositionalBindingRunsRowAfterRow) {
    Run("CREATE TABLE T (A INTEGER, B TEXT, C BLOB, D TEXT)");
    db::Statement st(
        conn, "INSERT INTO T (A, B, C, D) VALUES (:a, :b, :c, CASE WHEN :a = 2 THEN NULL ELSE :d END)");
    // ParameterIndex accepts names with or without the colon, in any case, and returns 0 for an
    // unknown name.
    const int a = st.ParameterIndex(":A"), b = st.ParameterIndex("b"), c = st.ParameterIndex("c"),
              d = st.ParameterIndex("d");
    EXPECT_EQ(st.ParameterIndex("none"), 0);
    EXPECT_EQ(st.ParameterNames().size(), 4u) << "a name used twice is one parameter";
    for (int row = 1; row <= 2; ++row) {
        // The blob holds a NUL and a carriage return, to show it is stored byte for byte.
        const std::string text = "текст " + std::to_string(row), bytes("\x00\x0D", 2);
        ASSERT_TRUE(st.BindAt(a, row).ok());
        ASSERT_TRUE(st.BindTextAt(b, text).ok());
        ASSERT_TRUE(st.BindBlobAt(c, bytes).ok());
        // D is bound null on every row. For row 2 the CASE yields NULL anyway.
        ASSERT_TRUE(st.BindNullAt(d).ok());
        ASSERT_TRUE(st.Exec().ok()) << st.status().message();
    }
    // The statement has four parameters, so position 5 is refused.
    EXPECT_EQ(st.BindAt(5, 1).code(), ErrorCode::NoSuchParameter);
    db::Statement read(conn, "SELECT A, B, C FROM T ORDER BY A");
    ASSERT_TRUE(read.Next());
    EXPECT_EQ(read.Column(1).AsText(), "текст 1");
    EXPECT_EQ(read.Column(2).Bytes(), std::string("\x00\x0D", 2));
    ASSERT_TRUE(read.Next());
    EXPECT_EQ(read.Column(0).Int(), 2);
    EXPECT_EQ(read.Column(1).AsText(), "текст 2");
}

TEST_F(StatementTest, MistakesAreErrorsNotSilentNulls) {
    Run("CREATE TABLE T (A INTEGER, B TEXT)");
    db::Statement st(conn, "SELECT A FROM T WHERE A = :a AND B = :b");
    ASSERT_TRUE(st.status().ok());
    // A name the statement lacks is an error, not a silent no-op. Reset then clears the failed
    // state before the next try.
    EXPECT_EQ(st.Bind("nope", 1).code(), ErrorCode::NoSuchParameter);
    ASSERT_TRUE(st.Reset().ok());
    ASSERT_TRUE(st.Bind("a", 1).ok());
    // An unbound parameter makes the step fail, instead of running with NULL.
    EXPECT_EQ(st.Step(), db::Statement::StepResult::Error); // :b has no value
    EXPECT_EQ(st.status().code(), ErrorCode::NoSuchParameter);

    db::Statement bad(conn, "SELEC nonsense");
    EXPECT_EQ(bad.status().code(), ErrorCode::Sql);
    EXPECT_FALSE(bad.Next());
    // A Statement takes exactly one SQL statement. Trailing text after the first is an Sql error.
    db::Statement two(conn, "SELECT 1; SELECT 2");
    EXPECT_EQ(two.status().code(), ErrorCode::Sql);

    db::Statement cols(conn, "SELECT 1 AS X");
    ASSERT_TRUE(cols.Next());
    // An unknown column name gives a null Value and sets the statement's status to NoSuchField.
    EXPECT_TRUE(cols.Column("Y").IsNull());
    EXPECT_EQ(cols.status().code(), ErrorCode::NoSuchField);

    Run("CREATE TABLE U (K INTEGER PRIMARY KEY, N TEXT NOT NULL UNIQUE)");
    ASSERT_TRUE(conn.Exec("INSERT INTO U (N) VALUES (:n)", {{"n", "a"}}).ok());
    // The second insert breaks the UNIQUE constraint and must fail as Constraint.
    EXPECT_EQ(conn.Exec("INSERT INTO U (N) VALUES (:n)", {{"n", "a"}}).code(), ErrorCode::Constraint);
}

TEST(QuoteIdentifier, AlwaysQuotesAndDoublesQuotes) {
    // The name is quoted even though it needs nothing but quoting. An embedded quote is doubled.
    EXPECT_EQ(db::QuoteIdentifier("1C_CODE"), "\"1C_CODE\"");
    EXPECT_EQ(db::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

class TransactionTest : public dbtest::DbTest {};

TEST_F(TransactionTest, RollsBackUnlessCommittedAndNests) {
    Run("CREATE TABLE T (A INTEGER)");
    {
        db::Transaction t(conn);
        ASSERT_TRUE(t.status().ok());
        Run("INSERT INTO T VALUES (1)");
        Run("INSERT INTO T VALUES (2)");
    } // destroyed uncommitted
    EXPECT_EQ(ReadCount(conn, "T"), "0");
    EXPECT_FALSE(conn.InTransaction());
    {
        db::Transaction outer(conn);
        Run("INSERT INTO T VALUES (1)");
        {
            // A nested Transaction on the same connection is an inner unit, so its rollback drops
            // row 2 but keeps the outer row 1.
            db::Transaction inner(conn);
            Run("INSERT INTO T VALUES (2)");
        } // inner rolled back alone
        {
            db::Transaction inner(conn);
            Run("INSERT INTO T VALUES (3)");
            ASSERT_TRUE(inner.Commit().ok());
        }
        ASSERT_TRUE(outer.Commit().ok());
    }
    // group_concat over the ordered subquery gives "1,3": rows 1 and 3 were kept and row 2 was
    // rolled back.
    db::Statement st(conn, "SELECT group_concat(A) FROM (SELECT A FROM T ORDER BY A)");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column(0).AsText(), "1,3");
}
