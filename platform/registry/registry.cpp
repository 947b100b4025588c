#include "registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace registry {
namespace {

std::mutex g_mu;

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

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

std::vector<Section> load(const std::string &file) {
    std::vector<Section> sections;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    Section *current = nullptr;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            sections.push_back({normaliseKey(t.substr(1, t.size() - 2)), {}});
            current = &sections.back();
            continue;
        }
        size_t eq = t.find('=');
        if (!current || eq == std::string::npos)
            continue;
        current->values.emplace_back(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
    }
    return sections;
}

bool save(const std::string &file, const std::vector<Section> &sections) {
    std::error_code ec;
    std::filesystem::path path(file);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto &s : sections) {
            out << '[' << s.name << "]\n";
            for (const auto &[k, v] : s.values)
                out << k << '=' << v << '\n';
            out << '\n';
        }
        out.flush();
        if (!out)
            return false;
    }
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

Section *find(std::vector<Section> &sections, const std::string &key) {
    std::string k = lower(normaliseKey(key));
    for (auto &s : sections)
        if (lower(s.name) == k)
            return &s;
    return nullptr;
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

std::optional<std::string> ReadString(Hive hive, const std::string &keyPath, const std::string &name) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto sections = load(HiveFile(hive));
    Section *s = find(sections, keyPath);
    if (!s)
        return std::nullopt;
    std::string n = lower(name);
    for (const auto &[k, v] : s->values)
        if (lower(k) == n)
            return v;
    return std::nullopt;
}

bool WriteString(Hive hive, const std::string &keyPath, const std::string &name, const std::string &value) {
    if (name.find_first_of("=\r\n[]") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(g_mu);
    std::string file = HiveFile(hive);
    auto sections = load(file);
    Section *s = find(sections, keyPath);
    if (!s) {
        sections.push_back({normaliseKey(keyPath), {}});
        s = &sections.back();
    }
    std::string n = lower(name);
    for (auto &[k, v] : s->values)
        if (lower(k) == n) {
            v = value;
            return save(file, sections);
        }
    s->values.emplace_back(name, value);
    return save(file, sections);
}

bool KeyExists(Hive hive, const std::string &keyPath) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto sections = load(HiveFile(hive));
    return find(sections, keyPath) != nullptr;
}

bool CreateKey(Hive hive, const std::string &keyPath) {
    std::lock_guard<std::mutex> lock(g_mu);
    std::string file = HiveFile(hive);
    auto sections = load(file);
    if (find(sections, keyPath))
        return true;
    sections.push_back({normaliseKey(keyPath), {}});
    return save(file, sections);
}

std::vector<std::pair<std::string, std::string>> ListValues(Hive hive, const std::string &keyPath) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto sections = load(HiveFile(hive));
    Section *s = find(sections, keyPath);
    return s ? s->values : std::vector<std::pair<std::string, std::string>>{};
}

} // namespace registry
