// Internal: SQLite result codes to Status.
#pragma once

#include "status.h"

#include <sqlite3.h>

#include <string_view>

namespace db::detail {

// `handle`, when given, tells a refused reference (a foreign key) from other constraints.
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
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY ||
            (handle && sqlite3_extended_errcode(handle) == SQLITE_CONSTRAINT_FOREIGNKEY))
            return ErrorCode::Referenced;
        return ErrorCode::Constraint;
    case SQLITE_READONLY:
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
    msg += handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    return {CodeOf(rc, handle), msg};
}

} // namespace db::detail
