// The shipped databases for tests (built into TALEKO_TEST_DATA_DIR, key TALEKO_TEST_PASSWORD) and a
// private folder to copy one into.
#pragma once

#include "db/connection.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testdb {

inline const std::string kPassword = TALEKO_TEST_PASSWORD;

inline std::string ShippedPath(const std::string &name) {
    return std::string(TALEKO_TEST_DATA_DIR) + "/" + name;
}

// A private folder under the temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "talekotest.XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    // The folder itself, or `name` inside it.
    std::string Path(const std::string &name = {}) const {
        return name.empty() ? path_ : (std::filesystem::path(path_) / name).string();
    }

private:
    std::string path_;
};

// Copies the shipped database `shipped` to `path` and opens the copy on `conn`.
inline db::Status OpenShippedCopy(const std::string &shipped, const std::string &path, db::Connection &conn) {
    std::filesystem::copy_file(ShippedPath(shipped), path);
    return conn.Open(path, kPassword);
}

} // namespace testdb
