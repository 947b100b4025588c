/*
 * Manages the database files in the bases folder: it checks operator-given names, then creates,
 * copies, renames and deletes <folder>/<name>.mdb. Creating and copying write a temporary dot-file
 * in the same folder and move it into place with PlaceNew. That step refuses a taken name and
 * removes the temporary file on any failure. Each failure becomes a BaseFileResult. The result
 * carries a kind, the system's or the database's own text, and a cause the program can phrase
 * itself, derived from errno or from the db::Status code. Renaming and deleting compare device and
 * inode to refuse the file the attached connection has open.
 */
#include "baseFiles.h"

#include "core/unitFileCopy.h"
#include "core/unitSharedQueries.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imports {

namespace {

BaseFileResult Fail(BaseFileError error, std::string reason, BaseFileCause cause = BaseFileCause::kUnknown) {
    return {error, std::move(reason), cause};
}

// EPERM and EACCES are counted as read-only along with EROFS, since each means the file system
// refused the write.
BaseFileCause CauseOfErrno(int err) {
    switch (err) {
    case EROFS:
    case EACCES:
    case EPERM:
        return BaseFileCause::kReadOnly;
    case ENOSPC:
    case EDQUOT:
        return BaseFileCause::kDiskFull;
    case ENAMETOOLONG:
        return BaseFileCause::kNameTooLong;
    default:
        return BaseFileCause::kUnknown;
    }
}

// A wrong password is reported as "not a database", the same as a file that is no database.
BaseFileCause CauseOfStatus(const db::Status &s) {
    switch (s.code()) {
    case db::ErrorCode::FileReadOnly:
        return BaseFileCause::kReadOnly;
    case db::ErrorCode::DiskFull:
        return BaseFileCause::kDiskFull;
    case db::ErrorCode::NotADatabase:
    case db::ErrorCode::WrongPassword:
        return BaseFileCause::kNotADatabase;
    default:
        return BaseFileCause::kUnknown;
    }
}

// The failure of the last system call.
BaseFileResult SystemFail(const std::string &what) {
    // errno is saved first, because building the message strings may call functions that change
    // it.
    const int err = errno;
    return {BaseFileError::kFailed, what + ": " + std::strerror(err), CauseOfErrno(err)};
}
BaseFileResult StatusFail(const db::Status &s) {
    return {BaseFileError::kFailed, s.message(), CauseOfStatus(s)};
}
// A source that is not a regular file gets its own cause; any other copy failure is classified by
// its errno.
BaseFileResult CopyFail(const FileCopyError &e) {
    return {BaseFileError::kFailed, e.what(),
            e.NotRegular() ? BaseFileCause::kNotRegular : CauseOfErrno(e.ErrorNumber())};
}

// lstat does not follow links, so a dangling symbolic link still counts as a taken name.
bool Exists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A free temporary name beside the target; the file is made empty and closed.
std::string MakeTemporary(const std::string &folder) {
    // mkstemp fills in the XXXXXX in place and creates the file, which reserves the name. The
    // leading dot hides it from ordinary listings, and IsValidBaseName never accepts such a name
    // as a base. On failure the empty result leaves errno for SystemFail.
    std::string pattern = folder + "/.taleko-base-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

// Puts a finished temporary file in place under a name that must not exist yet.
BaseFileResult PlaceNew(const std::string &temporary, const std::string &target) {
    // RENAME_NOREPLACE fails with EEXIST if the target appeared after CheckTarget, so nothing is
    // ever overwritten.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // Some file systems do not support renameat2 or its flag and report EINVAL or ENOSYS.
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails the same way on a taken name.
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return {};
        }
    }
    // errno is restored after the unlink so that SystemFail reports the rename or link error, not
    // the unlink's.
    const int err = errno;
    ::unlink(temporary.c_str());
    errno = err;
    if (err == EEXIST)
        return Fail(BaseFileError::kExists, target);
    return SystemFail(target);
}

// An early check so that an invalid or taken name fails before any copying. PlaceNew still catches
// a name taken in the meantime.
BaseFileResult CheckTarget(const std::string &folder, std::string_view name, std::string &target) {
    if (!IsValidBaseName(name))
        return Fail(BaseFileError::kBadName, std::string(name));
    target = BaseFilePath(folder, name);
    if (Exists(target))
        return Fail(BaseFileError::kExists, target);
    return {};
}

} // namespace

bool IsValidBaseName(std::string_view name) {
    // A leading dot would give a hidden file and could clash with the temporary names. A leading
    // or trailing blank or a trailing dot is refused as well.
    if (name.empty() || name == "." || name == ".." || name.front() == '.' || name.front() == ' ' ||
        name.back() == ' ' || name.back() == '.')
        return false;
    for (char c : name) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    }
    // U+0080..U+009F are control characters too (C2 80 .. C2 9F in UTF-8).
    if (name.find("\xC2\x80") != std::string_view::npos)
        return false;
    // Rejects C2 followed by 80..9F; for example "a\xC2\x85" (U+0085) is refused.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (uint8_t(name[i]) == 0xC2 && uint8_t(name[i + 1]) >= 0x80 && uint8_t(name[i + 1]) <= 0x9F)
            return false;
    // Bytes, as the file system counts them: 64 characters of four bytes each would not fit.
    return name.size() <= kMaxBaseNameBytes;
}

std::string BaseFilePath(const std::string &folder, std::string_view name) {
    // "BASES" and "shop" give "BASES/shop.mdb". "BASES/" gets no second slash, and an empty folder
    // gives the relative "shop.mdb".
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + std::string(name) + ".mdb";
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa {
    }, sb{};
    // stat follows links, so a link to the attached file counts as that file. An empty or missing
    // path never matches.
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

BaseFileResult CreateBase(const std::string &emptyBase, const std::string &folder, std::string_view name,
                          const std::string &password) {
    std::string target;
    if (BaseFileResult r = CheckTarget(folder, name, target); !r.ok())
        return r;
    const std::string temporary = MakeTemporary(folder);
    if (temporary.empty())
        return SystemFail(folder);
    try {
        CopyFileKeepDate(emptyBase, temporary);
    } catch (const FileCopyError &e) {
        ::unlink(temporary.c_str());
        return CopyFail(e);
    }
    {
        // The block ends the connection's lifetime before the file is moved or removed.
        db::Connection conn;
        db::Status s = conn.Open(temporary, password);
        if (s.ok())
            s = core::cmdSetSystem(conn, "BASEtype", "2");
        // The update changed no row, which is read as the empty database lacking the BASEtype
        // entry. The file must not become a base without that entry.
        if (s.ok() && conn.Changes() == 0)
            s = db::Status(db::ErrorCode::Other, "BASEtype is missing");
        if (!s.ok()) {
            // The connection is closed before its file is unlinked.
            conn.Close();
            ::unlink(temporary.c_str());
            return StatusFail(s);
        }
    }
    return PlaceNew(temporary, target);
}

BaseFileResult CopyBase(const std::string &source, const std::string &folder, std::string_view name,
                        db::Connection &attached, const std::string &password) {
    std::string target;
    if (BaseFileResult r = CheckTarget(folder, name, target); !r.ok())
        return r;
    if (!Exists(source))
        return Fail(BaseFileError::kMissing, source);
    const std::string temporary = MakeTemporary(folder);
    if (temporary.empty())
        return SystemFail(folder);
    // Matched by device and inode, so the same file reached by another path still goes through the
    // live connection.
    if (attached.IsOpen() && SameFile(attached.Path(), source)) {
        // The open database: its own backup copies a consistent state, also inside a write.
        ::unlink(temporary.c_str());
        db::Status s;
        {
            db::Connection copy;
            s = copy.Create(temporary, password);
            if (s.ok()) {
                sqlite3_backup *backup =
                    sqlite3_backup_init(copy.Handle(), "main", attached.Handle(), "main");
                if (!backup) {
                    s = db::Status(db::ErrorCode::Other, sqlite3_errmsg(copy.Handle()));
                } else {
                    // A count of -1 copies every page in one step, so the copy is one consistent
                    // state of the source.
                    const int rc = sqlite3_backup_step(backup, -1);
                    sqlite3_backup_finish(backup);
                    // Extended SQLite result codes keep the primary code in their low byte, so
                    // every read-only variant maps to FileReadOnly.
                    if (rc == SQLITE_FULL)
                        s = db::Status(db::ErrorCode::DiskFull, sqlite3_errstr(rc));
                    else if ((rc & 0xFF) == SQLITE_READONLY)
                        s = db::Status(db::ErrorCode::FileReadOnly, sqlite3_errstr(rc));
                    else if (rc != SQLITE_DONE)
                        s = db::Status(db::ErrorCode::Other, sqlite3_errstr(rc));
                }
            }
        }
        // The copy's connection has ended by here, so its file can be unlinked or moved.
        if (!s.ok()) {
            ::unlink(temporary.c_str());
            return StatusFail(s);
        }
        return PlaceNew(temporary, target);
    }
    try {
        CopyFileKeepDate(source, temporary);
    } catch (const FileCopyError &e) {
        ::unlink(temporary.c_str());
        return CopyFail(e);
    }
    return PlaceNew(temporary, target);
}

BaseFileResult RenameBase(const std::string &folder, std::string_view from, std::string_view to,
                          const db::Connection &attached) {
    if (!IsValidBaseName(from))
        return Fail(BaseFileError::kBadName, std::string(from));
    const std::string source = BaseFilePath(folder, from);
    if (!Exists(source))
        return Fail(BaseFileError::kMissing, source);
    if (attached.IsOpen() && SameFile(attached.Path(), source))
        return Fail(BaseFileError::kAttached, source);
    std::string target;
    if (BaseFileResult r = CheckTarget(folder, to, target); !r.ok())
        return r;
    // A rename within one folder moves the file as it is. As in PlaceNew, a name taken after
    // CheckTarget gives EEXIST instead of being replaced.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EEXIST)
        return Fail(BaseFileError::kExists, target);
    // Without a no-replace rename, a hard link to the new name followed by removing the old one
    // gives the same refusal when the name is taken.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return {};
    }
    return SystemFail(source);
}

BaseFileResult DeleteBase(const std::string &folder, std::string_view name, const db::Connection &attached) {
    if (!IsValidBaseName(name))
        return Fail(BaseFileError::kBadName, std::string(name));
    const std::string path = BaseFilePath(folder, name);
    if (!Exists(path))
        return Fail(BaseFileError::kMissing, path);
    // The attached file is refused even when reached by another path, because device and inode are
    // compared.
    if (attached.IsOpen() && SameFile(attached.Path(), path))
        return Fail(BaseFileError::kAttached, path);
    if (::unlink(path.c_str()) != 0)
        return SystemFail(path);
    return {};
}

} // namespace imports
