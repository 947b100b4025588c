// Helpers shared by the device library's tests: a private folder with its own registry files, and
// the library log switched into a file there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "log.h"
#include "support/tempdir.h"

namespace dorntest {

// A fresh folder per test; the machine and user registry files live in it.
class TempHome {
public:
    explicit TempHome(const std::string &name) : dir_("dorn-" + name) {
        setenv("TALEKO_MACHINE_REGISTRY", Path("machine.ini").c_str(), 1);
        setenv("TALEKO_USER_REGISTRY", Path("user.ini").c_str(), 1);
    }
    ~TempHome() { dorn::LogSetup(nullptr); } // before the folder with the log goes
    std::filesystem::path Path(const std::string &name) const { return dir_.Root() / name; }

    // Switches the library log into log.txt here.
    std::string StartLog() {
        std::string path = Path("log.txt").string();
        dorn::LogSetup(path.c_str());
        return path;
    }
    std::string Log() const { return ReadText(Path("log.txt")); }

    static std::string ReadText(const std::filesystem::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    testsupport::TempDir dir_;
};

inline std::size_t Occurrences(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace dorntest
