#include "registry.h"

#include "files/boundedfile.h"
#include "files/replacefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace registry {
namespace {

std::mutex g_mu;
// The last problem met with each hive's file (empty: none).
std::string g_problem[2];

std::string &Problem(Hive hive) {
    return g_problem[hive == Hive::LocalMachine ? 1 : 0];
}

std::string lower(std::string s) {
    for (auto &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string normaliseKey(std::string key) {
    for (auto &c : key)
        if (c == '\\')
            c = '/';
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    while (!key.empty() && key.front() == '/')
        key.erase(key.begin());
    return key;
}

// A hive file as its lines, kept as they were read: comments, blank lines and lines that are not
// entries stay where they are when a value is changed.
struct HiveText {
    std::vector<std::string> lines;
    bool exists = false;
    mode_t mode = 0600;
};

// The section a line opens, if it is a section header.
std::optional<std::string> SectionOf(const std::string &line) {
    const std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        return normaliseKey(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// The entry a line holds, if it is one ("name=value", not a comment).
std::optional<std::pair<std::string, std::string>> EntryOf(const std::string &line) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[')
        return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return std::make_pair(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
}

// Reads a hive file. A missing file is an empty hive. Anything but a regular file of at most
// kMaxHiveBytes is refused: false, with the reason in `problem`.
bool load(const std::string &file, HiveText &hive, std::string &problem) {
    hive = HiveText{};
    files::ReadResult read = files::ReadRegularFile(file, kMaxHiveBytes);
    if (read.error == files::ReadError::kMissing)
        return true;
    if (!read.ok()) {
        problem = read.reason;
        return false;
    }
    struct stat st {};
    hive.exists = true;
    hive.mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    const std::string &text = read.bytes;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        hive.lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// Writes the hive in place of the file (files::ReplaceFile): the file's mode is kept (a new file is
// readable by its owner only); on any failure the old file stays as it was.
bool save(const std::string &file, const HiveText &hive, std::string &problem) {
    std::error_code ec;
    const std::filesystem::path path(file);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::string text;
    for (const auto &line : hive.lines)
        text += line + '\n';
    if (const int err = files::ReplaceFile(file, text, hive.exists ? hive.mode : 0600, file + ".XXXXXX")) {
        problem = file + ": " + std::strerror(err);
        return false;
    }
    return true;
}

// The lines [first, last) of a section's body, or nothing.
struct SectionRange {
    size_t header, first, last;
};
std::optional<SectionRange> find(const HiveText &hive, const std::string &key) {
    const std::string k = lower(normaliseKey(key));
    for (size_t i = 0; i < hive.lines.size(); ++i) {
        const auto name = SectionOf(hive.lines[i]);
        if (!name || lower(*name) != k)
            continue;
        size_t end = i + 1;
        while (end < hive.lines.size() && !SectionOf(hive.lines[end]))
            ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

// Appends a section header (after one blank line when the file has text).
SectionRange addSection(HiveText &hive, const std::string &key) {
    if (!hive.lines.empty() && !trim(hive.lines.back()).empty())
        hive.lines.emplace_back();
    hive.lines.push_back('[' + normaliseKey(key) + ']');
    return {hive.lines.size() - 1, hive.lines.size(), hive.lines.size()};
}

bool loadFor(Hive hive, HiveText &text) {
    std::string problem;
    if (load(HiveFile(hive), text, problem)) {
        Problem(hive).clear();
        return true;
    }
    Problem(hive) = problem;
    return false;
}

} // namespace

std::string HiveFile(Hive hive) {
    if (hive == Hive::LocalMachine) {
        const char *env = std::getenv("TALEKO_MACHINE_REGISTRY");
        return env && *env ? env : "/etc/taleko/registry.ini";
    }
    if (const char *env = std::getenv("TALEKO_USER_REGISTRY"); env && *env)
        return env;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/taleko/registry.ini";
    const char *home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/taleko/registry.ini";
}

std::string LastProblem(Hive hive) {
    std::lock_guard<std::mutex> lock(g_mu);
    return Problem(hive);
}

std::optional<std::string> ReadString(Hive hive, const std::string &keyPath, const std::string &name) {
    std::lock_guard<std::mutex> lock(g_mu);
    HiveText text;
    if (!loadFor(hive, text))
        return std::nullopt;
    const auto range = find(text, keyPath);
    if (!range)
        return std::nullopt;
    const std::string n = lower(name);
    for (size_t i = range->first; i < range->last; ++i)
        if (const auto entry = EntryOf(text.lines[i]); entry && lower(entry->first) == n)
            return entry->second;
    return std::nullopt;
}

bool WriteString(Hive hive, const std::string &keyPath, const std::string &name, const std::string &value) {
    if (name.empty() || name.find_first_of("=\r\n[];#") != std::string::npos || trim(name) != name ||
        value.find_first_of("\r\n") != std::string::npos ||
        keyPath.find_first_of("[]\r\n") != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(g_mu);
    HiveText text;
    if (!loadFor(hive, text))
        return false; // never replace a file that could not be read
    auto range = find(text, keyPath);
    if (!range)
        range = addSection(text, keyPath);
    const std::string n = lower(name);
    size_t insertAt = range->first;
    for (size_t i = range->first; i < range->last; ++i) {
        const auto entry = EntryOf(text.lines[i]);
        if (!entry)
            continue;
        insertAt = i + 1;
        if (lower(entry->first) != n)
            continue;
        if (entry->second == trim(value))
            return true; // unchanged: the file is not rewritten
        text.lines[i] = entry->first + '=' + value;
        return save(HiveFile(hive), text, Problem(hive));
    }
    text.lines.insert(text.lines.begin() + std::ptrdiff_t(insertAt), name + '=' + value);
    return save(HiveFile(hive), text, Problem(hive));
}

bool KeyExists(Hive hive, const std::string &keyPath) {
    std::lock_guard<std::mutex> lock(g_mu);
    HiveText text;
    return loadFor(hive, text) && find(text, keyPath).has_value();
}

bool CreateKey(Hive hive, const std::string &keyPath) {
    if (keyPath.find_first_of("[]\r\n") != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(g_mu);
    HiveText text;
    if (!loadFor(hive, text))
        return false;
    if (find(text, keyPath))
        return true;
    addSection(text, keyPath);
    return save(HiveFile(hive), text, Problem(hive));
}

std::vector<std::pair<std::string, std::string>> ListValues(Hive hive, const std::string &keyPath) {
    std::lock_guard<std::mutex> lock(g_mu);
    HiveText text;
    std::vector<std::pair<std::string, std::string>> values;
    if (!loadFor(hive, text))
        return values;
    if (const auto range = find(text, keyPath))
        for (size_t i = range->first; i < range->last; ++i)
            if (auto entry = EntryOf(text.lines[i]))
                values.push_back(std::move(*entry));
    return values;
}

} // namespace registry
