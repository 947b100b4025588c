/*
 * Lists the files or sub-folders of one folder whose names match a wildcard mask, using a
 * case-folding matcher, and sorts the result without regard to case.
 */
#include "folderlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace drives {

namespace {

char Fold(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Greedy match with one backtrack point: at a '*' it remembers the pattern and text places, and on
// a mismatch lets the star take one more character. For "abbc" against "a*c", the star first takes
// nothing and fails on 'b' twice, then takes "bb" so that 'c' meets 'c' and the pattern is used
// up.
bool Wild(const std::string &s, const std::string &p) {
    size_t i = 0, j = 0, star = std::string::npos, mark = 0;
    while (i < s.size()) {
        if (j < p.size() && p[j] == '*') {
            star = j++;
            mark = i;
        } else if (j < p.size() && (p[j] == '?' || Fold(p[j]) == Fold(s[i]))) {
            ++i;
            ++j;
        } else if (star != std::string::npos) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest.
    while (j < p.size() && p[j] == '*')
        ++j;
    return j == p.size();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), Fold);
    return s;
}

} // namespace

bool MaskMatches(const std::string &name, const std::string &mask) {
    if (mask.empty() || mask == "*.*" || mask == "*")
        return true;
    return Wild(name, mask);
}

std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask, bool foldersOnly) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ec)) {
        std::error_code ec2;
        const bool isFolder = e.is_directory(ec2);
        // Entries of the other kind are skipped, and so are files that are not regular, such as
        // sockets or devices.
        if (isFolder != foldersOnly || (!isFolder && !e.is_regular_file(ec2)))
            continue;
        const std::string name = e.path().filename().string();
        if (!MaskMatches(name, mask))
            continue;
        if (foldersOnly) {
            out.push_back(name);
        } else {
            // The mask was matched against the full name; only the last extension is cut:
            // "a.b.txt" gives "a.b", while ".profile" (dot at 0) and "README" stay whole.
            const size_t dot = name.rfind('.');
            out.push_back(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
        }
    }
    std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    return out;
}

} // namespace drives
