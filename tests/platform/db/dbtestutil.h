// Shared helpers of the database tests: a private temporary folder and a keyed database in it.
#pragma once

#include "db/connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dbtest {

inline const std::string kPassword = "tulipsanD";

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dbtest.XXXXXX").string();
        char *p = mkdtemp(tmpl.data());
        if (p)
            path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string &name) const { return (std::filesystem::path(path_) / name).string(); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A fixture with a fresh database "test.db" open on `conn`.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File("test.db");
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
