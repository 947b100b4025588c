// Folder listings as the program uses them: the files (names without extension) or the sub-folders of
// a folder that match a mask, sorted by name without regard to case. No Qt.
#pragma once

#include <string>
#include <vector>

namespace drives {

// Mask with '*' (any run) and '?' (one character), matched without regard to ASCII case; "*.*" and
// the empty mask match every name, with or without an extension.
bool MaskMatches(const std::string &name, const std::string &mask);

// Files only (foldersOnly false): the matching file names without their last extension; folders only:
// the matching sub-folder names. A folder that does not exist gives an empty list.
std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask, bool foldersOnly);

} // namespace drives
