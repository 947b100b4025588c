// A prepared SQL statement with named parameters (:NAME).
//
// Values reach SQL only through Bind(); SQL text is never built from a value. Parameter and column
// names match without regard to ASCII case. Errors are sticky: after a failed Prepare, Bind or
// column look-up, status() holds the first error and Step() returns Error until Reset() (a failed
// Prepare stays failed).
// Every parameter must be bound before the first Step (a forgotten one is an error, not a NULL).
//
//   db::Statement st(conn, "SELECT NAME FROM T WHERE NUM = :num");
//   st.Bind("num", 12);
//   while (st.Next()) use(st.Column("NAME").AsText());
//   if (!st.status().ok()) report(st.status());
//
// Threads: as its connection (one thread at a time); the connection must outlive the statement.
#pragma once

#include "connection.h"
#include "status.h"
#include "value.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace db {

// "name" -> "\"name\"" with inner quotes doubled. Use it for every identifier put into SQL text
// (it always quotes, so names beginning with a digit such as 1C_CODE are safe).
std::string QuoteIdentifier(std::string_view name);

class Statement {
public:
    enum class StepResult { Row, Done, Error };

    Statement() = default;
    Statement(Connection &conn, std::string_view sql) { (void)Prepare(conn, sql); }
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Prepares one statement (text after the first statement is an error).
    Status Prepare(Connection &conn, std::string_view sql);
    bool IsPrepared() const { return stmt_ != nullptr; }
    const Status &status() const { return status_; }

    // Parameter names without their colon, in order.
    std::vector<std::string> ParameterNames() const;
    // Binds every parameter of that name (the colon is optional); NoSuchParameter when none.
    Status Bind(std::string_view name, const Value &value);
    Status BindAll(const Params &params);
    // For a statement run for many rows: the position of the parameter of that name (the colon is
    // optional), 0 when it has none; then each row binds by position. A text or blob bound by
    // position is used in place, not copied: it must stay as it is until the statement has run.
    int ParameterIndex(std::string_view name) const;
    Status BindAt(int index, int64_t value);
    Status BindNullAt(int index);
    Status BindTextAt(int index, std::string_view utf8);
    Status BindBlobAt(int index, std::string_view bytes);

    StepResult Step();
    // Step() == Row.
    bool Next() { return Step() == StepResult::Row; }
    // Runs to the end, ignoring rows.
    Status Exec();
    // Back to the start; bindings are kept; clears a sticky error.
    Status Reset();

    int ColumnCount() const { return int(columns_.size()); }
    const std::string &ColumnName(int i) const { return columns_[size_t(i)]; }
    // -1 when there is no such column.
    int ColumnIndex(std::string_view name) const;
    // The current row's value. An unknown name gives null and makes status() NoSuchField.
    Value Column(int i) const;
    Value Column(std::string_view name) const;

    // Fast access to the current row (no copies).
    ValueType ColumnType(int i) const;
    int64_t ColumnInt64(int i) const;
    double ColumnDouble(int i) const;
    std::string_view ColumnText(int i) const; // valid until the next Step/Reset
    std::string_view ColumnBlob(int i) const;

    // Where a result column comes from: its table and column name (empty for an expression), and
    // its declared type ("INTEGER", "TEXT COLLATE ...", empty for an expression).
    std::string ColumnTable(int i) const;
    std::string ColumnOrigin(int i) const;
    std::string ColumnDeclType(int i) const;

    sqlite3_stmt *Handle() const { return stmt_; }

private:
    void Finalize();
    sqlite3_stmt *stmt_ = nullptr;
    Connection *conn_ = nullptr;
    mutable Status status_;
    std::vector<std::string> columns_;
    std::vector<bool> bound_; // per parameter index - 1
    Status Bound(int index, int rc);
    bool started_ = false;
};

} // namespace db
