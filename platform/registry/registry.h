// Settings store standing in for the system registry: one INI-style file per hive.
//
// The user hive is $TALEKO_USER_REGISTRY, else $XDG_CONFIG_HOME/taleko/registry.ini, else
// ~/.config/taleko/registry.ini; the machine hive is $TALEKO_MACHINE_REGISTRY, else
// /etc/taleko/registry.ini. A key path ("SOFTWARE\\Taleko\\Pondera3", either separator) is a section
// "[SOFTWARE/Taleko/Pondera3]"; a value is an entry "Name=Text" of that section. Key paths and value
// names match without regard to case. A missing file or section reads as absent values; writing
// creates them. Values are text only. Safe to call from several threads of one process.
//
// Writing changes only the line of the value (or adds one): comments, blank lines and lines that are
// not entries stay as they were. The new file is written beside the old one and renamed over it, with
// the old file's mode (a new file is readable by its owner only: it may hold the database password);
// a failed write leaves the old file and no temporary file. Only a regular file of at most
// kMaxHiveBytes is read; anything else reads as absent values, is never overwritten, and its reason
// is kept for LastProblem.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace registry {

enum class Hive { CurrentUser, LocalMachine };

inline constexpr long kMaxHiveBytes = 1024 * 1024;

std::string HiveFile(Hive hive);
// The last problem met with the hive's file (its path and the reason), or empty.
std::string LastProblem(Hive hive);

std::optional<std::string> ReadString(Hive hive, const std::string &keyPath, const std::string &name);
bool WriteString(Hive hive, const std::string &keyPath, const std::string &name, const std::string &value);
bool KeyExists(Hive hive, const std::string &keyPath);
bool CreateKey(Hive hive, const std::string &keyPath);
// The values of a key in the order the file lists them.
std::vector<std::pair<std::string, std::string>> ListValues(Hive hive, const std::string &keyPath);

} // namespace registry
