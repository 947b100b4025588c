/*
 * Builds the list of printable ports and hands it to a C caller as one packed block.
 * SystemPortList gathers serial names from the serial-port map and printer devices from the device
 * folder. A replacement source set by SetPortSource is used in its place. EnumPrintablePorts keeps
 * the COM and LPT names, sorts them with PortNameCompare and copies pointers and text into the
 * static block. Each successful call overwrites the block the previous call returned.
 */
#include "enumpp.h"

#include "serialmap/serialmap.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <mutex>

namespace dorn {
namespace {

// The pointer table and all names must fit together. A larger list makes EnumPrintablePorts return
// 0.
constexpr size_t kBlockSize = 65536;

// The packed result: name pointers first, then the names with their NULs. Pointer-aligned.
alignas(alignof(char *)) unsigned char g_block[kBlockSize];
size_t g_blockUsed = 0;
// Holds the kept names between the filtering and the packing. It is cleared at the start of each
// call that gets a non-empty list.
std::vector<std::string> g_names; // the names kept by the last call

std::mutex g_sourceMutex;
// An empty function here means the machine's own list is used.
PortSource g_source;

// Numbers n of the files named prefix + n in a folder, ascending.
std::vector<int> NumberedEntries(const std::string &dir, const std::string &prefix) {
    std::vector<int> numbers;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return numbers;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string digits = name.substr(prefix.size());
        // Allowing at most six digits keeps std::stoi within int range.
        if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            continue;
        numbers.push_back(std::stoi(digits));
    }
    closedir(d);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

std::vector<std::string> SystemPortList(const std::string &devRoot, const std::string &sysClassTty) {
    std::vector<std::string> ports;
    for (const std::string &com : serialmap::ListPorts(sysClassTty))
        ports.push_back(com + ":");
    // Parallel printers keep their number (lp0 is LPT1:); USB printers follow after them.
    int next = 1;
    for (int n : NumberedEntries(devRoot, "lp")) {
        ports.push_back("LPT" + std::to_string(n + 1) + ":");
        // Tracks one past the highest parallel number. For example, lp0 and lp2 give LPT1: and
        // LPT3:, and next becomes 4.
        next = std::max(next, n + 2);
    }
    // Only the count of USB printers is used, not their own numbers. Two USB entries after the
    // example above become LPT4: and LPT5:.
    for (size_t i = 0, count = NumberedEntries(devRoot + "/usb", "lp").size(); i < count; ++i)
        ports.push_back("LPT" + std::to_string(next++) + ":");
    return ports;
}

void SetPortSource(PortSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

int PortNameCompare(const std::string &a, const std::string &b) {
    // Compares at most three bytes. When a name is shorter than three, the count includes its NUL,
    // so "CO" sorts before "COM".
    int head = std::memcmp(a.c_str(), b.c_str(), std::min<size_t>(3, std::min(a.size(), b.size()) + 1));
    if (head != 0)
        return head;
    // Among names with equal heads, the shorter one sorts first. So "COM2:" comes before "COM10:"
    // even though '1' < '2'.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return std::memcmp(a.data(), b.data(), a.size());
}

int32_t EnumPrintablePorts(char ***ports) {
    if (!ports)
        return 0;
    std::vector<std::string> list;
    {
        std::lock_guard lock(g_sourceMutex);
        // The source is called under the lock, so SetPortSource cannot swap it during the call.
        list = g_source ? g_source() : SystemPortList();
    }
    if (list.empty())
        return 0;
    g_names.clear();
    size_t total = 0;
    for (const std::string &name : list) {
        // compare with a length of 3 also works on names shorter than three; they simply do not
        // match.
        if (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) {
            g_names.push_back(name);
            total += name.size() + 1;
        }
    }
    // The stable sort keeps names that compare equal in their source order.
    std::stable_sort(g_names.begin(), g_names.end(),
                     [](const std::string &a, const std::string &b) { return PortNameCompare(a, b) < 0; });
    // For example, "COM1:" and "LPT1:" need 12 text bytes plus two pointers, which is 28 bytes
    // with 8-byte pointers.
    size_t needed = total + g_names.size() * sizeof(char *);
    // On this failure the block is not touched, so text from an earlier call stays in place.
    if (g_names.empty() || needed > kBlockSize)
        return 0;
    // The pointers go first, and the text starts right after the last pointer. Each table entry
    // points into this same block.
    char **table = reinterpret_cast<char **>(g_block);
    char *text = reinterpret_cast<char *>(g_block) + g_names.size() * sizeof(char *);
    for (size_t i = 0; i < g_names.size(); ++i) {
        std::memcpy(text, g_names[i].c_str(), g_names[i].size() + 1);
        table[i] = text;
        text += g_names[i].size() + 1;
    }
    g_blockUsed = needed;
    *ports = table;
    return static_cast<int32_t>(g_names.size());
}

} // namespace dorn
