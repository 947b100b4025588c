/*
 * Turns port numbers into device paths and lists the ports of the machine. Entries of the machine
 * hive's [Serial] section come first and override the fixed ranges. DevicePath and ListPorts each
 * reread that section on every call. ListPorts joins the mapped numbers with the existing tty
 * devices found under sysClassTty, skipping a device that a mapping already reaches.
 */
#include "serialmap.h"

#include "registry/registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace serialmap {
namespace {

struct Range {
    const char *prefix;
    int first;
};
// Number n falls in the range where first <= n < first + 32: COM35 is /dev/ttyUSB2 (35 - 33).
const Range kRanges[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}};
constexpr int kRangeSize = 32;

// Number of a "COMn" entry name, 0 when it is not one.
int comNumber(const std::string &name) {
    if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "com") != 0))
        return 0;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        // The bound stops n before it can overflow; "COM0" yields 0 and so counts as no entry.
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::map<int, std::string> mapped() {
    std::map<int, std::string> out;
    // "COM3" and "COM03" both give 3; the one listed later in the file wins.
    for (const auto &[k, v] : registry::ListValues(registry::Hive::LocalMachine, "Serial"))
        if (int n = comNumber(k); n > 0 && !v.empty())
            out[n] = v;
    return out;
}

std::string fixedPath(int n) {
    for (const auto &r : kRanges)
        if (n >= r.first && n < r.first + kRangeSize)
            return std::string("/dev/") + r.prefix + std::to_string(n - r.first);
    return {};
}

bool realTty(const std::filesystem::path &dir, const std::string &name) {
    std::error_code ec;
    // Without a device link the tty has no hardware behind it.
    if (!std::filesystem::exists(dir / "device", ec))
        return false;
    if (name.rfind("ttyS", 0) == 0) {
        std::ifstream type(dir / "type");
        int t = 0;
        // A ttyS whose type cannot be read counts as real.
        if (type >> t)
            return t != 0;
    }
    return true;
}

} // namespace

std::string DevicePath(int n) {
    if (n < 1)
        return {};
    auto m = mapped();
    if (auto it = m.find(n); it != m.end())
        return it->second;
    return fixedPath(n);
}

std::vector<std::string> ListPorts(const std::string &sysClassTty) {
    auto m = mapped();
    std::set<int> numbers;
    std::set<std::string> devices;
    for (const auto &[n, dev] : m) {
        numbers.insert(n);
        devices.insert(dev);
    }
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(sysClassTty, ec)) {
        std::string name = entry.path().filename().string();
        for (const auto &r : kRanges) {
            std::string prefix = r.prefix;
            if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size())
                continue;
            std::string digits = name.substr(prefix.size());
            // At most three digits keep stoi in range; an index of 32 or more is skipped below.
            if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                digits.size() > 3)
                continue;
            int index = std::stoi(digits);
            if (index >= kRangeSize || devices.count("/dev/" + name) || !realTty(entry.path(), name))
                continue;
            int n = r.first + index;
            // A mapped number keeps its mapping even when the fixed device of that number exists.
            if (!m.count(n))
                numbers.insert(n);
        }
    }
    std::vector<std::string> out;
    for (int n : numbers)
        out.push_back("COM" + std::to_string(n));
    return out;
}

} // namespace serialmap
