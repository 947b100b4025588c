// Shared helpers of the database tests: a keyed database in a private temporary folder.
#pragma once

#include "db/connection.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace dbtest {

// The key of the tests' own databases (any key does; the shipped databases' key is not needed here).
inline const std::string kPassword = "dbtest-key";

using testsupport::TempDir;

// A fixture with a fresh database "test.db" open on `conn`.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.Path("test.db");
        ASSERT_TRUE(conn.Create(path, kPassword).ok());
    }
    void Run(const std::string &sql) {
        db::Status s = conn.Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message();
    }
    TempDir dir;
    std::string path;
    db::Connection conn;
};

} // namespace dbtest
