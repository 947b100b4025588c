// Internal: SQLite result codes to Status.
#pragma once

#include "status.h"

#include <sqlite3.h>

#include <string_view>

namespace db::detail {

// `handle`, when given, tells a refused reference (a foreign key) from other constraints.
inline constexpr const char *kFileGoneText =
    "the database file has been deleted or replaced since it was opened; the change was not written";

inline ErrorCode CodeOf(int rc, sqlite3 *handle = nullptr) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ErrorCode::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorCode::Busy;
    case SQLITE_CONSTRAINT:
        // A commit refused by the connection's check of its file (connection.h).
        if (rc == SQLITE_CONSTRAINT_COMMITHOOK ||
            (handle && sqlite3_extended_errcode(handle) == SQLITE_CONSTRAINT_COMMITHOOK))
            return ErrorCode::FileGone;
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY ||
            (handle && sqlite3_extended_errcode(handle) == SQLITE_CONSTRAINT_FOREIGNKEY))
            return ErrorCode::Referenced;
        return ErrorCode::Constraint;
    case SQLITE_READONLY:
        // The library's own finding that the file was deleted or moved away since it was opened.
        if (rc == SQLITE_READONLY_DBMOVED ||
            (handle && sqlite3_extended_errcode(handle) == SQLITE_READONLY_DBMOVED))
            return ErrorCode::FileGone;
        return ErrorCode::FileReadOnly;
    case SQLITE_FULL:
        return ErrorCode::DiskFull;
    case SQLITE_NOTADB:
        return ErrorCode::NotADatabase;
    case SQLITE_ERROR:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
        return ErrorCode::Sql;
    default:
        return ErrorCode::Other;
    }
}

// The connection's last error text (never holds a key: keys go only through sqlite3_key).
inline Status SqlStatus(int rc, sqlite3 *handle, std::string_view context = {}) {
    if (CodeOf(rc) == ErrorCode::Ok)
        return {};
    std::string msg(context);
    if (!msg.empty())
        msg += ": ";
    const ErrorCode code = CodeOf(rc, handle);
    msg += code == ErrorCode::FileGone ? kFileGoneText : handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    return {code, msg};
}

} // namespace db::detail
