/*
 * Wraps one prepared SQLite statement. Prepare compiles it and records its column names and one
 * bound flag per parameter; the Bind calls fill parameters by name or position, Step runs it, and
 * Column reads the current row. Errors stay in status_ and make later Bind and Step calls fail
 * until Reset clears them. A bind after the statement has run resets it first, keeping the earlier
 * bindings, and Step refuses to start while any parameter is unbound.
 */
#include "statement.h"

#include "sqlerror.h"

#include <sqlite3.h>

#include <cctype>
#include <utility>

namespace db {

namespace {

// ASCII letters only, without the locale's tolower (every bind and column look-up runs through here).
bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        // Bytes match when equal, or when they are equal after setting bit 0x20 and that result is
        // a..z: 'A' (0x41) and 'a' (0x61) match, but '@' (0x40) and '`' (0x60) both become 0x60,
        // outside a..z, and do not.
        if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z'))
            return false;
    }
    return true;
}

std::string_view StripPrefix(std::string_view name) {
    // One leading ':', '@' or '$' is dropped, so "num" and ":num" name the same parameter.
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
        name.remove_prefix(1);
    return name;
}

} // namespace

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // Each inner quote is doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Statement::~Statement() {
    Finalize();
}

// Leaving other's handle null keeps other's destructor from finalizing the statement now owned
// here.
Statement::Statement(Statement &&other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), conn_(other.conn_), status_(std::move(other.status_)),
      columns_(std::move(other.columns_)), bound_(std::move(other.bound_)), started_(other.started_) {}

Statement &Statement::operator=(Statement &&other) noexcept {
    if (this != &other) {
        // The statement held here is finalized first so its handle is not lost.
        Finalize();
        stmt_ = std::exchange(other.stmt_, nullptr);
        conn_ = other.conn_;
        status_ = std::move(other.status_);
        columns_ = std::move(other.columns_);
        bound_ = std::move(other.bound_);
        started_ = other.started_;
    }
    return *this;
}

void Statement::Finalize() {
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    columns_.clear();
    bound_.clear();
    started_ = false;
}

Status Statement::Prepare(Connection &conn, std::string_view sql) {
    Finalize();
    conn_ = &conn;
    status_ = {};
    if (!conn.IsOpen())
        return status_ = Status(ErrorCode::NotOpen, "The database is not open");
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(conn.Handle(), sql.data(), int(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        Finalize();
        return status_ = detail::SqlStatus(rc, conn.Handle());
    }
    // SQLite gives OK with no statement when the text holds only whitespace or comments.
    if (!stmt_)
        return status_ = Status(ErrorCode::Sql, "The SQL text holds no statement");
    // After the first statement only whitespace and semicolons may follow; any other character, a
    // trailing SQL comment included, makes the text an error.
    for (const char *p = tail; p && p < sql.data() + sql.size(); ++p) {
        if (!std::isspace((unsigned char)*p) && *p != ';') {
            Finalize();
            return status_ = Status(ErrorCode::Sql, "The SQL text holds more than one statement");
        }
    }
    int n = sqlite3_column_count(stmt_);
    columns_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const char *name = sqlite3_column_name(stmt_, i);
        columns_.emplace_back(name ? name : "");
    }
    // One false flag per parameter, which Step checks before the first run.
    bound_.assign(size_t(sqlite3_bind_parameter_count(stmt_)), false);
    return status_;
}

std::vector<std::string> Statement::ParameterNames() const {
    std::vector<std::string> names;
    for (size_t i = 1; i <= bound_.size(); ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt_, int(i));
        // A nameless parameter gets an empty name, so positions in the list stay aligned with
        // parameter indices.
        names.emplace_back(name ? StripPrefix(name) : std::string_view());
    }
    return names;
}

Status Statement::Bind(std::string_view name, const Value &value) {
    if (!status_)
        return status_;
    if (!stmt_)
        return Status(ErrorCode::NotOpen, "The statement is not prepared");
    // sqlite3_reset keeps the other bindings, so only this value changes for the next run.
    if (started_) {
        sqlite3_reset(stmt_);
        started_ = false;
    }
    name = StripPrefix(name);
    bool found = false;
    // Every index whose name matches is bound, so :id, @id and :ID all take the same value.
    for (size_t i = 1; i <= bound_.size(); ++i) {
        const char *pname = sqlite3_bind_parameter_name(stmt_, int(i));
        if (!pname || !EqualNoCaseAscii(StripPrefix(pname), name))
            continue;
        found = true;
        int idx = int(i), rc = SQLITE_OK;
        switch (value.type()) {
        case ValueType::Null:
            rc = sqlite3_bind_null(stmt_, idx);
            break;
        case ValueType::Integer:
            rc = sqlite3_bind_int64(stmt_, idx, value.Int());
            break;
        case ValueType::Real:
            rc = sqlite3_bind_double(stmt_, idx, value.Real());
            break;
        case ValueType::Text:
            // SQLITE_TRANSIENT makes SQLite copy the value, so the Value may change after Bind
            // returns.
            rc = sqlite3_bind_text64(stmt_, idx, value.Text().data(), value.Text().size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        case ValueType::Blob:
            rc =
                sqlite3_bind_blob64(stmt_, idx, value.Bytes().data(), value.Bytes().size(), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
            return status_ = detail::SqlStatus(rc, conn_->Handle(), "Cannot bind :" + std::string(name));
        bound_[i - 1] = true;
    }
    if (!found)
        return status_ =
                   Status(ErrorCode::NoSuchParameter, "The statement has no parameter :" + std::string(name));
    return {};
}

int Statement::ParameterIndex(std::string_view name) const {
    name = StripPrefix(name);
    for (size_t i = 1; stmt_ && i <= bound_.size(); ++i) {
        const char *pname = sqlite3_bind_parameter_name(stmt_, int(i));
        if (pname && EqualNoCaseAscii(StripPrefix(pname), name))
            return int(i);
    }
    return 0;
}

// A failed bind becomes the sticky status; a successful one marks the parameter bound.
Status Statement::Bound(int index, int rc) {
    if (rc != SQLITE_OK)
        return status_ =
                   detail::SqlStatus(rc, conn_->Handle(), "Cannot bind parameter " + std::to_string(index));
    bound_[size_t(index - 1)] = true;
    return {};
}

namespace {

// The checks before a positional bind; resets a statement that has run.
Status BindablePosition(const Status &status, sqlite3_stmt *stmt, bool &started, size_t count, int index) {
    if (!status)
        return status;
    if (!stmt)
        return Status(ErrorCode::NotOpen, "The statement is not prepared");
    // Positions count from 1 to the parameter count, as in SQLite; the 0 that ParameterIndex
    // returns for an unknown name is refused here.
    if (index < 1 || size_t(index) > count)
        return Status(ErrorCode::NoSuchParameter, "The statement has no parameter " + std::to_string(index));
    if (started) {
        sqlite3_reset(stmt);
        started = false;
    }
    return {};
}

} // namespace

Status Statement::BindAt(int index, int64_t value) {
    if (Status s = BindablePosition(status_, stmt_, started_, bound_.size(), index); !s)
        return s;
    return Bound(index, sqlite3_bind_int64(stmt_, index, value));
}

Status Statement::BindNullAt(int index) {
    if (Status s = BindablePosition(status_, stmt_, started_, bound_.size(), index); !s)
        return s;
    return Bound(index, sqlite3_bind_null(stmt_, index));
}

Status Statement::BindTextAt(int index, std::string_view utf8) {
    if (Status s = BindablePosition(status_, stmt_, started_, bound_.size(), index); !s)
        return s;
    // With SQLITE_STATIC SQLite reads the caller's bytes in place rather than copying them.
    return Bound(index,
                 sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8));
}

Status Statement::BindBlobAt(int index, std::string_view bytes) {
    if (Status s = BindablePosition(status_, stmt_, started_, bound_.size(), index); !s)
        return s;
    return Bound(index, sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC));
}

Status Statement::BindAll(const Params &params) {
    for (const auto &[name, value] : params)
        if (Status s = Bind(name, value); !s)
            return s;
    return {};
}

Statement::StepResult Statement::Step() {
    if (!status_)
        return StepResult::Error;
    if (!stmt_) {
        status_ = Status(ErrorCode::NotOpen, "The statement is not prepared");
        return StepResult::Error;
    }
    // The unbound check runs only at the start of a run, not on each later row.
    if (!started_) {
        for (size_t i = 0; i < bound_.size(); ++i) {
            if (!bound_[i]) {
                const char *pname = sqlite3_bind_parameter_name(stmt_, int(i + 1));
                status_ = Status(ErrorCode::NoSuchParameter,
                                 std::string("No value for the parameter ") + (pname ? pname : "?"));
                return StepResult::Error;
            }
        }
        started_ = true;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    if (rc == SQLITE_DONE)
        return StepResult::Done;
    // The error becomes sticky; a FileGone code is also passed to the connection, and the SQLite
    // statement is reset while the status stays until Reset().
    status_ = detail::SqlStatus(rc, conn_->Handle());
    if (status_.code() == ErrorCode::FileGone)
        conn_->FileGone();
    sqlite3_reset(stmt_);
    return StepResult::Error;
}

Status Statement::Exec() {
    for (;;) {
        switch (Step()) {
        case StepResult::Row:
            continue;
        case StepResult::Done: {
            // Resetting after Done clears started_ and the status, so the next Exec or Step begins
            // a fresh run with the same bindings.
            Status s = Reset();
            return s;
        }
        case StepResult::Error:
            return status_;
        }
    }
}

Status Statement::Reset() {
    // With no prepared statement, as after a failed Prepare, the stored status is returned
    // unchanged and stays.
    if (!stmt_)
        return status_;
    sqlite3_reset(stmt_);
    started_ = false;
    status_ = {};
    return {};
}

int Statement::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (EqualNoCaseAscii(columns_[i], name))
            return int(i);
    return -1;
}

Value Statement::Column(int i) const {
    switch (ColumnType(i)) {
    case ValueType::Null:
        return {};
    case ValueType::Integer:
        return Value(int64_t(sqlite3_column_int64(stmt_, i)));
    case ValueType::Real:
        return Value(sqlite3_column_double(stmt_, i));
    case ValueType::Text:
        return Value(ColumnText(i));
    case ValueType::Blob:
        return Value::Blob(ColumnBlob(i));
    }
    return {};
}

Value Statement::Column(std::string_view name) const {
    int i = ColumnIndex(name);
    if (i < 0) {
        // Only the first error is kept: a later unknown name does not overwrite an earlier
        // failure.
        if (status_)
            status_ = Status(ErrorCode::NoSuchField, "No column " + std::string(name) + " in the result");
        return {};
    }
    return Column(i);
}

ValueType Statement::ColumnType(int i) const {
    // Any type code other than these four maps to Null.
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Real;
    case SQLITE_TEXT:
        return ValueType::Text;
    case SQLITE_BLOB:
        return ValueType::Blob;
    default:
        return ValueType::Null;
    }
}

int64_t Statement::ColumnInt64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

double Statement::ColumnDouble(int i) const {
    return sqlite3_column_double(stmt_, i);
}

std::string_view Statement::ColumnText(int i) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    // Text is fetched before its byte count; null gives an empty view.
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

std::string_view Statement::ColumnBlob(int i) const {
    const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt_, i));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

std::string Statement::ColumnTable(int i) const {
    // SQLite gives null for an expression column, which becomes an empty string.
    const char *p = sqlite3_column_table_name(stmt_, i);
    return p ? p : "";
}

std::string Statement::ColumnOrigin(int i) const {
    const char *p = sqlite3_column_origin_name(stmt_, i);
    return p ? p : "";
}

std::string Statement::ColumnDeclType(int i) const {
    const char *p = sqlite3_column_decltype(stmt_, i);
    return p ? p : "";
}

} // namespace db
