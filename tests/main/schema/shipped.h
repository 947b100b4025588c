// Helpers of the schema tests: single values of a query on a shipped database or a copy of one.
#pragma once

#include "support/shipped_db.h"
#include "db/connection.h"
#include "db/statement.h"

#include <gtest/gtest.h>

#include <string>

namespace schematest {

// One integer of a query's first row (-999999 when there is no row or it failed).
inline int64_t ScalarInt(db::Connection &conn, const std::string &sql) {
    db::Statement st(conn, sql);
    if (!st.Next())
        return -999999;
    return st.Column(0).AsInt64();
}
inline std::string ScalarText(db::Connection &conn, const std::string &sql) {
    db::Statement st(conn, sql);
    if (!st.Next())
        return "<no row>";
    return st.Column(0).AsText();
}

} // namespace schematest
