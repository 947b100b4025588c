// The shipped databases for tests and benchmarks: the files the build made (TALEKO_TEST_DATA_DIR),
// their password (TALEKO_TEST_PASSWORD), and private copies of them that a test may change freely.
#pragma once

#include "support/tempdir.h"

#include "db/connection.h"
#include "db/statement.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

inline const std::string kPassword = TALEKO_TEST_PASSWORD;

// The shipped file `name` ("Data.mdb", "Default.mdb") as the build made it; never to be changed.
inline std::string ShippedPath(const std::string &name) {
    return (std::filesystem::path(TALEKO_TEST_DATA_DIR) / name).string();
}

// Copies the shipped file `name` to `path` (its folder made when missing); false when it cannot.
inline bool CopyShipped(const std::string &name, const std::string &path) {
    std::error_code ec;
    const std::filesystem::path to(path);
    if (to.has_parent_path())
        std::filesystem::create_directories(to.parent_path(), ec);
    return std::filesystem::copy_file(ShippedPath(name), to, ec) && !ec;
}

// Copies the shipped file `name` to `path` and opens the copy on `conn`.
inline db::Status OpenShippedCopy(const std::string &name, const std::string &path, db::Connection &conn) {
    if (!CopyShipped(name, path))
        return db::Status(db::ErrorCode::Other, "cannot copy " + ShippedPath(name) + " to " + path);
    return conn.Open(path, kPassword);
}

// One value of a query's first row on a shipped database or a copy of one: an integer (-999999 when
// there is no row or the query failed) or a text ("<no row>").
inline int64_t ScalarInt(db::Connection &conn, const std::string &sql) {
    db::Statement st(conn, sql);
    if (!st.Next())
        return -999999;
    return st.Column(0).AsInt64();
}
inline std::string ScalarText(db::Connection &conn, const std::string &sql) {
    db::Statement st(conn, sql);
    if (!st.Next())
        return "<no row>";
    return st.Column(0).AsText();
}

// A private copy of the empty user database: Default.mdb as Taleko.mdb in a temporary folder, open on
// `conn` (`opened` tells how that went), with the folder FILES/ beside it for the scale data files.
struct UserBaseCopy {
    UserBaseCopy() {
        filesDir = dir.MakeDir("FILES");
        opened = OpenShippedCopy("Default.mdb", dir.Path("Taleko.mdb"), conn);
    }

    TempDir dir;
    std::string filesDir;
    db::Connection conn;
    db::Status opened;
};

} // namespace testsupport
