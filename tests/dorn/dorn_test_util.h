// Helpers shared by the device library's tests: a private folder with its own registry files, and
// the library log switched into a file there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "log.h"

namespace dorntest {

// A fresh folder per test; the machine and user registry files live in it.
class TempHome {
public:
    explicit TempHome(const std::string &name) {
        dir_ = std::filesystem::temp_directory_path() /
               ("dorn-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("TALEKO_MACHINE_REGISTRY", (dir_ / "machine.ini").c_str(), 1);
        setenv("TALEKO_USER_REGISTRY", (dir_ / "user.ini").c_str(), 1);
    }
    ~TempHome() {
        dorn::LogSetup(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path Path(const std::string &name) const { return dir_ / name; }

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
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};

inline std::size_t Occurrences(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace dorntest
