// A private copy of the shipped empty user database with a FILES folder, and the query helpers of the
// tests on it (a query's rows as text serve the window tests too).
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Every row of a statement as text: columns joined by "|", rows by ";", NULL as "null". A statement
// that fails fails the test.
inline std::string Rows(db::Statement st) {
    std::string out;
    while (st.Next()) {
        if (!out.empty())
            out += ";";
        for (int i = 0; i < st.ColumnCount(); ++i)
            out += (i ? "|" : "") + (st.Column(i).IsNull() ? std::string("null") : st.Column(i).AsText());
    }
    EXPECT_TRUE(st.status().ok()) << st.status().message();
    return out;
}

// One field of every record of an open data set, in its order, joined by ",".
inline std::string Column(const db::DataSet &ds, const char *field) {
    std::string out;
    for (int i = 0; i < ds.RecordCount(); ++i)
        out += (i ? "," : "") + ds.ValueAt(i, ds.FieldIndex(field)).AsText();
    return out;
}

// Every cell of a statement's rows, row by row, joined by "," (NULL as "null").
inline std::string Cells(db::Statement st) {
    std::string out;
    while (st.Next())
        for (int i = 0; i < st.ColumnCount(); ++i)
            out += (out.empty() ? "" : ",") + (st.Column(i).IsNull() ? "null" : st.Column(i).AsText());
    return out;
}

// Default.mdb copied to a temporary folder and opened; FILES/ made beside it.
class UserBase : public UserBaseCopy {
public:
    UserBase() { EXPECT_TRUE(opened.ok()) << opened.message(); }
    std::filesystem::path files() const { return filesDir; }
    void Exec(const std::string &sql, const db::Params &params = {}) {
        db::Status s = params.empty() ? conn.Exec(sql) : conn.Exec(sql, params);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }
    int64_t Scalar(const std::string &sql, const db::Params &params = {}) {
        db::Statement st(conn, sql);
        (void)st.BindAll(params);
        return st.Next() ? st.Column(0).AsInt64() : -999999;
    }
    std::string ScalarText(const std::string &sql, const db::Params &params = {}) {
        db::Statement st(conn, sql);
        (void)st.BindAll(params);
        return st.Next() ? st.Column(0).AsText() : "<no row>";
    }
    std::string File(const std::string &name) const {
        std::ifstream in(files() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(files() / name); }
};

} // namespace testsupport
