// The user-database files of the folder BASES/: names typed by the operator, and creating, copying,
// renaming and deleting files there.
//
// A name is a plain file name (no separator, no "." or "..", no control character, at most
// kMaxBaseNameBytes bytes in UTF-8, so that <name>.mdb fits the file system's bound on a file name
// whatever the characters); the file is <folder>/<name>.mdb. Every action writes under a
// temporary name in the same folder and puts the result in place with one rename that never replaces
// an existing file, so a failure half-way leaves no file behind and never a half-written one. The
// attached database is told by the file it is (device and inode), never by comparing path texts: it
// is neither renamed nor deleted, and copying it while it is open goes through the database's own
// backup, so the copy is a consistent database.
//
// Threads: any; the connection passed in belongs to the caller's thread.
#pragma once

#include "db/connection.h"

#include <climits>
#include <string>
#include <string_view>

namespace imports {

// The file system bounds a file name in bytes (NAME_MAX), and the name gets ".mdb".
inline constexpr size_t kMaxBaseNameBytes = NAME_MAX - 4;

enum class BaseFileError {
    kNone,
    kBadName,  // not a plain file name
    kExists,   // the target name is taken
    kMissing,  // the source is not there
    kAttached, // the attached database cannot be renamed or deleted
    kFailed,   // the system or the database refused (cause and reason say why)
};

// Why the system or the database refused, as far as the program can tell it in its own words.
enum class BaseFileCause {
    kUnknown,      // only the reason tells (the system's or the database's text)
    kReadOnly,     // the folder, the file or the file system can only be read
    kDiskFull,     // no room left on the file system
    kNameTooLong,  // the file system refuses the name (or the path) as too long
    kNotRegular,   // the source is a pipe, a device or a folder, not a file
    kNotADatabase, // the file is no database of the program
};

struct BaseFileResult {
    BaseFileError error = BaseFileError::kNone;
    std::string reason;
    BaseFileCause cause = BaseFileCause::kUnknown;
    bool ok() const { return error == BaseFileError::kNone; }
};

// True for a name the operator may give a database file.
bool IsValidBaseName(std::string_view name);
// <folder>/<name>.mdb.
std::string BaseFilePath(const std::string &folder, std::string_view name);
// True when both paths name the same existing file (device and inode).
bool SameFile(const std::string &a, const std::string &b);

// A new user database <folder>/<name>.mdb: a copy of the empty database with BASEtype 2.
BaseFileResult CreateBase(const std::string &emptyBase, const std::string &folder, std::string_view name,
                          const std::string &password);
// Copies the database file `source` to <folder>/<name>.mdb. When `attached` is open on that very file,
// the copy is taken through the database's backup from that connection.
BaseFileResult CopyBase(const std::string &source, const std::string &folder, std::string_view name,
                        db::Connection &attached, const std::string &password);
// Renames <folder>/<from>.mdb to <folder>/<to>.mdb; refused for the attached database's file.
BaseFileResult RenameBase(const std::string &folder, std::string_view from, std::string_view to,
                          const db::Connection &attached);
// Deletes <folder>/<name>.mdb; refused for the attached database's file.
BaseFileResult DeleteBase(const std::string &folder, std::string_view name, const db::Connection &attached);

} // namespace imports
