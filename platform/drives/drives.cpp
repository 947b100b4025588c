/*
 * Finds the mount points of removable drives from two sources: the per-device files under
 * roots.sysBlock decide which device and partition names are removable, and the lines of
 * roots.procMounts map mount sources to mount points. RemovableMountPoints calls RemovableDevices
 * first. It then parses the mounts file through ParseMounts and DecodeMountField and keeps each
 * entry whose source resolves through DeviceName to one of those names. Files and folders that
 * cannot be read give empty results instead of errors.
 */
#include "drives.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace drives {

namespace {

// A file that cannot be opened gives an empty line, which IsRemovable treats as not removable.
std::string FirstLine(const fs::path &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool IsRemovable(const fs::path &device) {
    if (FirstLine(device / "removable") == "1")
        return true;
    const std::string name = device.filename().string();
    // rfind from position 0 is a prefix test on the device name.
    return name.rfind("mmcblk", 0) == 0 && FirstLine(device / "device" / "type") == "SD";
}

std::string DeviceName(const std::string &source) {
    // Sources outside /dev, such as pseudo file systems, give an empty name and never match a
    // device.
    if (source.rfind("/dev/", 0) != 0)
        return {};
    std::error_code ec;
    fs::path path(source);
    // A link such as one below /dev/disk resolves to the real node, so its file name is the
    // kernel's device name; if resolving fails, the link's own name is used.
    if (fs::is_symlink(path, ec)) {
        const fs::path target = fs::canonical(path, ec);
        if (!ec)
            path = target;
    }
    return path.filename().string();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

std::string DecodeMountField(const std::string &field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            const bool octal =
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
            if (octal) {
                // For "\040": 0*64 + 4*8 + 0 = 32, a blank. Three octal digits can reach 511, so
                // an escape of 256 or more stays as text.
                const int value = (digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0');
                if (value < 256) {
                    out += char(value);
                    i += 3;
                    continue;
                }
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<MountEntry> ParseMounts(const std::string &text) {
    std::vector<MountEntry> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry e;
        // Lines with fewer than three fields are skipped; the type is not decoded and any further
        // fields are ignored.
        if (fields >> e.source >> e.mountPoint >> e.type) {
            e.source = DecodeMountField(e.source);
            e.mountPoint = DecodeMountField(e.mountPoint);
            out.push_back(e);
        }
    }
    return out;
}

std::vector<std::string> RemovableDevices(const Roots &roots) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error-code overload makes a missing root give no entries instead of throwing.
    for (const fs::directory_entry &dev : fs::directory_iterator(roots.sysBlock, ec)) {
        if (!IsRemovable(dev.path()))
            continue;
        out.push_back(dev.path().filename().string());
        std::error_code ec2;
        for (const fs::directory_entry &part : fs::directory_iterator(dev.path(), ec2))
            if (fs::exists(part.path() / "partition", ec2))
                out.push_back(part.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> RemovableMountPoints(const Roots &roots) {
    const std::vector<std::string> devices = RemovableDevices(roots);
    const std::set<std::string> removable(devices.begin(), devices.end());
    std::ifstream in(roots.procMounts);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> out;
    for (const MountEntry &e : ParseMounts(text.str())) {
        const std::string name = DeviceName(e.source);
        // The linear search keeps one copy of a mount point that several entries share.
        if (!name.empty() && removable.count(name) &&
            std::find(out.begin(), out.end(), e.mountPoint) == out.end())
            out.push_back(e.mountPoint);
    }
    // Names equal without regard to case are ordered by their bytes so the order is fixed; "USB"
    // comes before "usb".
    std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    return out;
}

} // namespace drives
