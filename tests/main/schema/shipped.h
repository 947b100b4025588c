// Helpers of the schema tests: the shipped database files and a private copy of one of them.
#pragma once

#include "connection.h"
#include "statement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace schematest {

inline const std::string kPassword = TALEKO_TEST_PASSWORD;
inline std::string ShippedPath(const std::string &name) {
    return std::string(TALEKO_TEST_DATA_DIR) + "/" + name;
}

// A private folder removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "schematest.XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string &name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

// One integer of a query's first row (-999999 when there is no row or it failed).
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

} // namespace schematest
