// A private temporary folder for a test or a benchmark: made under the system's temporary directory
// with a name of its own (so tests running at the same time never share one) and removed, with
// everything in it, when it goes. Plain C++: the trees without Qt use it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
public:
    // `label` starts the folder's name, to tell whose folder is left behind after a crash.
    explicit TempDir(const std::string &label = "talekotest") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (label + ".XXXXXX")).string();
        if (mkdtemp(tmpl.data()))
            root_ = tmpl;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // False when the folder could not be made.
    bool Valid() const { return !root_.empty(); }
    const std::filesystem::path &Root() const { return root_; }
    // The folder itself, or `relative` inside it.
    std::string Path(const std::string &relative = {}) const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    // Makes `relative` inside the folder (with its parents); its path.
    std::string MakeDir(const std::string &relative) const {
        std::error_code ignored;
        std::filesystem::create_directories(root_ / relative, ignored);
        return Path(relative);
    }

private:
    std::filesystem::path root_;
};

} // namespace testsupport
