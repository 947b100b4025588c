// A private copy of the shipped empty user database for the writer's tests.
#pragma once

#include "connection.h"
#include "statement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace writertest {

// Comes from a build definition. Each UserBase opens its copy of Default.mdb with this key.
inline const std::string kPassword = TALEKO_TEST_PASSWORD;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "writertest.XXXXXX").string();
        // mkdtemp fills in XXXXXX inside the buffer, hence data(). On failure path_ stays empty
        // and the destructor removes nothing.
        if (mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Default.mdb copied to a temporary folder and opened; FILES/ made beside it.
class UserBase {
public:
    // Opens a copy, so the shipped file is never written. A failed Open is only an EXPECT, so the
    // test goes on with a closed conn.
    UserBase() {
        std::filesystem::copy_file(std::string(TALEKO_TEST_DATA_DIR) + "/Default.mdb",
                                   dir_.path() / "Taleko.mdb");
        std::filesystem::create_directory(files());
        db::Status s = conn.Open((dir_.path() / "Taleko.mdb").string(), kPassword);
        EXPECT_TRUE(s.ok()) << s.message();
    }
    std::filesystem::path files() const { return dir_.path() / "FILES"; }
    void Exec(const std::string &sql, const db::Params &params = {}) {
        db::Status s = params.empty() ? conn.Exec(sql) : conn.Exec(sql, params);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }
    int64_t Scalar(const std::string &sql, const db::Params &params = {}) {
        db::Statement st(conn, sql);
        (void)st.BindAll(params);
        // Bind results are ignored. With no row this returns -999999, just as ScalarText returns
        // "<no row>", so the marker shows in the failing comparison.
        return st.Next() ? st.Column(0).AsInt64() : -999999;
    }
    std::string ScalarText(const std::string &sql, const db::Params &params = {}) {
        db::Statement st(conn, sql);
        (void)st.BindAll(params);
        return st.Next() ? st.Column(0).AsText() : "<no row>";
    }
    std::string File(const std::string &name) const {
        std::ifstream in(files() / name, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(files() / name); }

    db::Connection conn;

private:
    TempDir dir_;
};

} // namespace writertest
