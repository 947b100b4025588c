#include "dataset.h"

#include "statement.h"
#include "unocase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

namespace db {

namespace {

const Value kNull;

bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

std::string_view StripColon(std::string_view name) {
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
        name.remove_prefix(1);
    return name;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

// Compare for conditions and Locate: numbers by value, anything with text as text (case-insensitive
// when asked), nulls only equal to nulls.
int CompareLoose(const Value &a, const Value &b, bool noCase) {
    if (a.IsNumber() && b.IsNumber())
        return CompareValues(a, b);
    if ((a.type() == ValueType::Text || b.type() == ValueType::Text) && !a.IsNull() && !b.IsNull()) {
        std::string ta = a.AsText(), tb = b.AsText();
        if (noCase)
            return CompareNoCase(ta, tb);
        int c = ta.compare(tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareValues(a, b);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

const Value &RowView::Get(int field) const {
    if (field < 0 || field >= ds_.FieldCount())
        return kNull;
    return ds_.Cell(row_, field);
}

const Value &RowView::Get(std::string_view name) const {
    return Get(ds_.FieldIndex(name));
}

// ---------------------------------------------------------------------------------------------------

DataSet::DataSet(Connection &conn) : conn_(&conn) {}

DataSet::~DataSet() {
    observers_.clear();
    Close();
}

void DataSet::SetSql(std::string sql) {
    Close();
    sql_ = std::move(sql);
}

void DataSet::SetParam(std::string_view name, Value value) {
    name = StripColon(name);
    for (auto &p : params_) {
        if (EqualNoCaseAscii(p.first, name)) {
            p.second = std::move(value);
            return;
        }
    }
    params_.emplace_back(std::string(name), std::move(value));
}

Value DataSet::Param(std::string_view name) const {
    name = StripColon(name);
    for (const auto &p : params_)
        if (EqualNoCaseAscii(p.first, name))
            return p.second;
    return {};
}

void DataSet::SetUpdateTable(std::string table, std::vector<std::string> keyFields) {
    table_ = std::move(table);
    keyFieldNames_ = std::move(keyFields);
}

int DataSet::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (EqualNoCaseAscii(fields_[i].name, name))
            return int(i);
    return -1;
}

bool DataSet::IsWritable(int field) const {
    return field >= 0 && field < FieldCount() && !fields_[size_t(field)].origin.empty();
}

// --- Open / close ----------------------------------------------------------------------------------

Status DataSet::Fetch() {
    Statement st;
    if (Status s = st.Prepare(*conn_, sql_); !s)
        return s;
    for (const auto &name : st.ParameterNames()) {
        bool given = false;
        for (const auto &p : params_)
            given = given || EqualNoCaseAscii(p.first, name);
        if (!given)
            return Status(ErrorCode::NoSuchParameter, "No value for the parameter :" + name);
        if (Status s = st.Bind(name, Param(name)); !s)
            return s;
    }
    std::vector<Field> fields;
    const int n = st.ColumnCount();
    for (int i = 0; i < n; ++i) {
        Field f;
        f.name = st.ColumnName(i);
        f.declType = st.ColumnDeclType(i);
        if (!table_.empty() && EqualNoCaseAscii(st.ColumnTable(i), table_))
            f.origin = st.ColumnOrigin(i);
        fields.push_back(std::move(f));
    }
    std::vector<Value> cells;
    // Room for as many rows as last time (and some), so a requery does not grow the block step by step.
    cells.reserve(size_t(n) * (size_t(rowsHint_) + rowsHint_ / 8 + 1024));
    uint32_t rows = 0;
    sqlite3_stmt *h = st.Handle();
    for (;;) {
        Statement::StepResult r = st.Step();
        if (r == Statement::StepResult::Error)
            return st.status();
        if (r == Statement::StepResult::Done)
            break;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(h, i)) {
            case SQLITE_INTEGER:
                cells.emplace_back(int64_t(sqlite3_column_int64(h, i)));
                break;
            case SQLITE_FLOAT:
                cells.emplace_back(sqlite3_column_double(h, i));
                break;
            case SQLITE_TEXT:
                cells.emplace_back(st.ColumnText(i));
                break;
            case SQLITE_BLOB:
                cells.push_back(Value::Blob(st.ColumnBlob(i)));
                break;
            default:
                cells.emplace_back();
                break;
            }
        }
        ++rows;
    }
    // Key fields and the names used by sort and filter must exist.
    auto index = [&](std::string_view name) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (EqualNoCaseAscii(fields[i].name, name))
                return int(i);
        return -1;
    };
    std::vector<int> keys;
    for (const auto &k : keyFieldNames_) {
        int i = index(k);
        if (i < 0 || fields[size_t(i)].origin.empty())
            return Status(ErrorCode::NoSuchField,
                          "The key field " + k + " is not a column of " + table_ + " in the result");
        keys.push_back(i);
    }
    for (const auto &s : sort_)
        if (index(s.field) < 0)
            return Status(ErrorCode::NoSuchField, "Cannot sort: no field " + s.field);
    for (const auto &c : conditions_)
        if (index(c.field) < 0)
            return Status(ErrorCode::NoSuchField, "Cannot filter: no field " + c.field);

    fields_ = std::move(fields);
    cells_ = std::move(cells);
    rows_ = rows;
    rowsHint_ = rows;
    dead_.assign(rows, 0);
    keys_ = std::move(keys);
    for (auto &c : conditions_)
        c.index = FieldIndex(c.field);
    return {};
}

Status DataSet::Open() {
    if (IsOpen())
        return {};
    if (!conn_->IsOpen())
        return Status(ErrorCode::NotOpen, "The database is not open");
    if (events.beforeOpen)
        events.beforeOpen(*this);
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    Status s = Fetch();
    if (s) {
        state_ = DataSetState::Browse;
        Rebuild(true);
        cur_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    }
    Notify([](DataSetObserver *o) { o->DataSetReset(); });
    if (!s)
        return s;
    Notify([this](DataSetObserver *o) { o->StateChanged(state_); });
    if (events.onStateChange)
        events.onStateChange(*this, state_);
    if (events.afterOpen)
        events.afterOpen(*this);
    SetCurrent(cur_, true);
    return {};
}

void DataSet::Close() {
    if (!IsOpen())
        return;
    if (events.beforeClose)
        events.beforeClose(*this);
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    state_ = DataSetState::Inactive;
    fields_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    dead_.clear();
    order_.clear();
    view_.clear();
    buffer_.clear();
    changed_.clear();
    rows_ = 0;
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    Notify([](DataSetObserver *o) { o->DataSetReset(); });
    Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Inactive); });
    if (events.onStateChange)
        events.onStateChange(*this, state_);
}

std::vector<int> DataSet::KeyIndexes(std::string_view keyField) const {
    if (keyField.empty())
        return keys_;
    int i = FieldIndex(keyField);
    return i < 0 ? std::vector<int>() : std::vector<int>{i};
}

Status DataSet::Requery(std::string_view keyField) {
    if (!IsOpen())
        return Open();
    if (Status s = CheckBrowse(); !s)
        return s;
    if (!keyField.empty() && FieldIndex(keyField) < 0)
        return Status(ErrorCode::NoSuchField, "No field " + std::string(keyField));
    std::vector<std::string> keyNames;
    std::vector<Value> keyValues;
    for (int k : KeyIndexes(keyField)) {
        keyNames.push_back(fields_[size_t(k)].name);
        keyValues.push_back(Get(k));
    }
    const int oldPos = cur_;
    const bool hadRow = cur_ >= 0;

    if (events.beforeClose)
        events.beforeClose(*this);
    if (events.beforeOpen)
        events.beforeOpen(*this);
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    Status s = Fetch();
    if (!s) {
        // The old rows stay usable; only the refresh failed.
        Notify([](DataSetObserver *o) { o->DataSetReset(); });
        return s;
    }
    Rebuild(true);
    int pos = -1;
    if (hadRow && !keyNames.empty()) {
        std::vector<int> idx;
        for (const auto &k : keyNames)
            idx.push_back(FieldIndex(k));
        for (size_t p = 0; p < view_.size() && pos < 0; ++p) {
            bool all = true;
            for (size_t j = 0; j < idx.size() && all; ++j)
                all = idx[j] >= 0 && Cell(view_[p], idx[j]) == keyValues[j];
            if (all)
                pos = int(p);
        }
    }
    if (pos < 0 && !view_.empty())
        pos = std::clamp(oldPos, 0, int(view_.size()) - 1);
    cur_ = pos;
    bof_ = eof_ = view_.empty();
    Notify([](DataSetObserver *o) { o->DataSetReset(); });
    if (events.afterOpen)
        events.afterOpen(*this);
    SetCurrent(cur_, true);
    return {};
}

// --- States and current row ------------------------------------------------------------------------

void DataSet::SetState(DataSetState state) {
    if (state_ == state)
        return;
    state_ = state;
    Notify([state](DataSetObserver *o) { o->StateChanged(state); });
    if (events.onStateChange)
        events.onStateChange(*this, state);
}

void DataSet::SetCurrent(int pos, bool scrolled) {
    cur_ = pos;
    Notify([pos](DataSetObserver *o) { o->CurrentChanged(pos); });
    if (scrolled && events.afterScroll)
        events.afterScroll(*this);
}

Status DataSet::CheckBrowse() {
    if (!IsOpen())
        return Status(ErrorCode::NotOpen, "The data set is not open");
    if (Editing())
        return Post();
    return {};
}

Status DataSet::MoveChecked(int pos) {
    if (Status s = CheckBrowse(); !s)
        return s;
    if (view_.empty()) {
        bof_ = eof_ = true;
        return {};
    }
    pos = std::clamp(pos, 0, int(view_.size()) - 1);
    bof_ = eof_ = false;
    if (pos != cur_)
        SetCurrent(pos, true);
    return {};
}

Status DataSet::First() {
    Status s = MoveChecked(0);
    if (s)
        bof_ = true, eof_ = view_.empty();
    return s;
}

Status DataSet::Last() {
    Status s = MoveChecked(int(view_.size()) - 1);
    if (s)
        eof_ = true, bof_ = view_.empty();
    return s;
}

Status DataSet::Next() {
    if (Status s = CheckBrowse(); !s)
        return s;
    if (cur_ + 1 >= int(view_.size())) {
        eof_ = true;
        return {};
    }
    Status s = MoveChecked(cur_ + 1);
    return s;
}

Status DataSet::Prior() {
    if (Status s = CheckBrowse(); !s)
        return s;
    if (cur_ <= 0) {
        bof_ = true;
        return {};
    }
    return MoveChecked(cur_ - 1);
}

Status DataSet::MoveTo(int pos) {
    if (pos < 0 || pos >= int(view_.size()))
        return Status(ErrorCode::InvalidArgument, "No row " + std::to_string(pos));
    return MoveChecked(pos);
}

bool DataSet::Locate(const std::vector<std::string> &fields, const std::vector<Value> &values,
                     LocateOptions options) {
    if (fields.size() != values.size() || fields.empty() || !CheckBrowse())
        return false;
    std::vector<int> idx;
    for (const auto &f : fields) {
        idx.push_back(FieldIndex(f));
        if (idx.back() < 0)
            return false;
    }
    for (size_t p = 0; p < view_.size(); ++p) {
        bool all = true;
        for (size_t j = 0; j < idx.size() && all; ++j) {
            const Value &cell = Cell(view_[p], idx[j]);
            const Value &want = values[j];
            if (cell.IsNull() || want.IsNull()) {
                all = cell.IsNull() && want.IsNull();
            } else if (options.partialKey && want.type() == ValueType::Text) {
                std::string text = cell.AsText();
                std::string_view head = want.Text();
                if (text.size() < head.size()) {
                    all = false;
                } else if (options.caseInsensitive) {
                    // Compare the field's beginning of the same number of characters.
                    size_t a = 0, b = 0;
                    while (b < head.size() && a < text.size() && all)
                        all = FoldChar(NextCodePoint(text, a)) == FoldChar(NextCodePoint(head, b));
                    all = all && b >= head.size();
                } else {
                    all = text.compare(0, head.size(), head) == 0;
                }
            } else {
                all = CompareLoose(cell, want, options.caseInsensitive) == 0;
            }
        }
        if (all) {
            bof_ = eof_ = false;
            if (int(p) != cur_)
                SetCurrent(int(p), true);
            return true;
        }
    }
    return false;
}

// --- Field access ----------------------------------------------------------------------------------

const Value &DataSet::Get(int field) const {
    if (cur_ < 0 || field < 0 || field >= FieldCount())
        return kNull;
    if (Editing())
        return buffer_[size_t(field)];
    return Cell(view_[size_t(cur_)], field);
}

const Value &DataSet::Get(std::string_view name) const {
    return Get(FieldIndex(name));
}

const Value &DataSet::ValueAt(int pos, int field) const {
    if (pos < 0 || pos >= int(view_.size()) || field < 0 || field >= FieldCount())
        return kNull;
    if (pos == cur_ && Editing())
        return buffer_[size_t(field)];
    return Cell(view_[size_t(pos)], field);
}

Status DataSet::Set(int field, Value value) {
    if (field < 0 || field >= FieldCount())
        return Status(ErrorCode::NoSuchField, "No such field");
    if (!Editing())
        return Status(ErrorCode::InvalidState, "The data set is not in edit or insert state");
    if (!IsWritable(field))
        return Status(ErrorCode::ReadOnly, "The field " + fields_[size_t(field)].name + " cannot be changed");
    buffer_[size_t(field)] = std::move(value);
    changed_[size_t(field)] = 1;
    modified_ = true;
    int pos = cur_;
    Notify([pos](DataSetObserver *o) { o->RowChanged(pos); });
    return {};
}

Status DataSet::Set(std::string_view name, Value value) {
    int i = FieldIndex(name);
    if (i < 0)
        return Status(ErrorCode::NoSuchField, "No field " + std::string(name));
    return Set(i, std::move(value));
}

// --- Changes ---------------------------------------------------------------------------------------

Status DataSet::Edit() {
    if (!IsOpen())
        return Status(ErrorCode::NotOpen, "The data set is not open");
    if (Editing())
        return {};
    if (table_.empty())
        return Status(ErrorCode::ReadOnly, "The data set is read-only");
    if (view_.empty())
        return Append();
    const uint32_t row = view_[size_t(cur_)];
    buffer_.assign(cells_.begin() + ptrdiff_t(size_t(row) * fields_.size()),
                   cells_.begin() + ptrdiff_t(size_t(row + 1) * fields_.size()));
    changed_.assign(fields_.size(), 0);
    modified_ = false;
    SetState(DataSetState::Edit);
    return {};
}

Status DataSet::Append() { return InsertAt(-1); }

Status DataSet::Insert() { return InsertAt(cur_ < 0 ? 0 : cur_); }

Status DataSet::InsertAt(int pos) {
    if (Status s = CheckBrowse(); !s)
        return s;
    if (table_.empty())
        return Status(ErrorCode::ReadOnly, "The data set is read-only");
    if (pos < 0 || pos > int(view_.size()))
        pos = int(view_.size());
    insertReturnPos_ = cur_;
    Notify([pos](DataSetObserver *o) { o->RowAboutToBeInserted(pos); });
    insertRow_ = rows_++;
    cells_.resize(size_t(rows_) * fields_.size());
    dead_.push_back(0);
    if (pos < int(view_.size())) {
        auto it = std::find(order_.begin(), order_.end(), view_[size_t(pos)]);
        order_.insert(it, insertRow_);
    } else {
        order_.push_back(insertRow_);
    }
    view_.insert(view_.begin() + pos, insertRow_);
    buffer_.assign(fields_.size(), Value());
    changed_.assign(fields_.size(), 0);
    cur_ = pos;
    bof_ = eof_ = false;
    state_ = DataSetState::Insert; // set before the notifications so readers see the buffer
    Notify([pos](DataSetObserver *o) { o->RowInserted(pos); });
    Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Insert); });
    if (events.onStateChange)
        events.onStateChange(*this, state_);
    if (events.onNewRecord)
        events.onNewRecord(*this);
    modified_ = false;
    SetCurrent(pos, true);
    return {};
}

Status DataSet::Post() {
    if (!Editing())
        return IsOpen() ? Status() : Status(ErrorCode::NotOpen, "The data set is not open");
    if (events.beforePost) {
        if (std::optional<std::string> refusal = events.beforePost(*this))
            return Status(ErrorCode::Refused, *refusal);
    }
    Status s = state_ == DataSetState::Insert ? WriteInsert() : WriteUpdate();
    if (!s)
        return s;
    const uint32_t row = view_[size_t(cur_)];
    std::move(buffer_.begin(), buffer_.end(), cells_.begin() + ptrdiff_t(size_t(row) * fields_.size()));
    buffer_.clear();
    changed_.clear();
    modified_ = false;
    SetState(DataSetState::Browse);
    const int pos = cur_;
    Notify([pos](DataSetObserver *o) { o->RowChanged(pos); });
    if (events.afterPost)
        events.afterPost(*this);
    return {};
}

namespace {

void AppendKeyCondition(std::string &sql, const std::string &column, const Value &value,
                        const std::string &param) {
    sql += QuoteIdentifier(column);
    sql += value.IsNull() ? " IS :" : " = :";
    sql += param;
}

} // namespace

Status DataSet::WriteUpdate() {
    const uint32_t row = view_[size_t(cur_)];
    std::string sql = "UPDATE " + QuoteIdentifier(table_) + " SET ";
    std::vector<std::pair<std::string, Value>> params;
    bool any = false;
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (!changed_[f] || fields_[f].origin.empty() || buffer_[f] == Cell(row, int(f)))
            continue;
        const std::string p = "v" + std::to_string(f);
        sql += (any ? ", " : "") + QuoteIdentifier(fields_[f].origin) + " = :" + p;
        params.emplace_back(p, buffer_[f]);
        any = true;
    }
    if (!any)
        return {};
    if (keys_.empty())
        return Status(ErrorCode::ReadOnly, "The data set has no key fields to update by");
    sql += " WHERE ";
    std::vector<Value> newKeys;
    for (size_t j = 0; j < keys_.size(); ++j) {
        const int k = keys_[j];
        const std::string p = "k" + std::to_string(j);
        if (j)
            sql += " AND ";
        AppendKeyCondition(sql, fields_[size_t(k)].origin, Cell(row, k), p);
        params.emplace_back(p, Cell(row, k));
        newKeys.push_back(buffer_[size_t(k)]);
    }
    Statement st;
    if (Status s = st.Prepare(*conn_, sql); !s)
        return s;
    if (Status s = st.BindAll(params); !s)
        return s;
    if (Status s = st.Exec(); !s)
        return s;
    if (conn_->Changes() == 0)
        return Status(ErrorCode::Other, "The row to update is no longer in " + table_);
    return ReadBack(newKeys);
}

Status DataSet::WriteInsert() {
    std::string cols, vals;
    std::vector<std::pair<std::string, Value>> params;
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (!changed_[f] || fields_[f].origin.empty())
            continue;
        const std::string p = "v" + std::to_string(f);
        cols += (cols.empty() ? "" : ", ") + QuoteIdentifier(fields_[f].origin);
        vals += (vals.empty() ? ":" : ", :") + p;
        params.emplace_back(p, buffer_[f]);
    }
    std::string sql =
        "INSERT INTO " + QuoteIdentifier(table_) +
        (cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + vals + ")");
    Statement st;
    if (Status s = st.Prepare(*conn_, sql); !s)
        return s;
    if (Status s = st.BindAll(params); !s)
        return s;
    if (Status s = st.Exec(); !s)
        return s;
    // The key: as set, or the auto-numbered one the database just assigned.
    std::vector<Value> keys;
    for (int k : keys_) {
        if (!changed_[size_t(k)] || buffer_[size_t(k)].IsNull()) {
            buffer_[size_t(k)] = Value(conn_->LastInsertId());
        }
        keys.push_back(buffer_[size_t(k)]);
    }
    return ReadBack(keys);
}

// Reads the writable fields of the posted row back from the table into the buffer.
Status DataSet::ReadBack(const std::vector<Value> &keys) {
    if (keys_.empty())
        return {};
    std::string sql = "SELECT ";
    std::vector<size_t> cols;
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (fields_[f].origin.empty())
            continue;
        sql += (cols.empty() ? "" : ", ") + QuoteIdentifier(fields_[f].origin);
        cols.push_back(f);
    }
    sql += " FROM " + QuoteIdentifier(table_) + " WHERE ";
    std::vector<std::pair<std::string, Value>> params;
    for (size_t j = 0; j < keys_.size(); ++j) {
        const std::string p = "k" + std::to_string(j);
        if (j)
            sql += " AND ";
        AppendKeyCondition(sql, fields_[size_t(keys_[j])].origin, keys[j], p);
        params.emplace_back(p, keys[j]);
    }
    Statement st;
    if (Status s = st.Prepare(*conn_, sql); !s)
        return s;
    if (Status s = st.BindAll(params); !s)
        return s;
    if (st.Next()) {
        for (size_t i = 0; i < cols.size(); ++i)
            buffer_[cols[i]] = st.Column(int(i));
    }
    return {}; // the row written may be invisible to the read-back (e.g. a view); the buffer stands
}

void DataSet::RemoveRowAt(int pos) {
    const uint32_t row = view_[size_t(pos)];
    Notify([pos](DataSetObserver *o) { o->RowAboutToBeRemoved(pos); });
    view_.erase(view_.begin() + pos);
    order_.erase(std::find(order_.begin(), order_.end(), row));
    dead_[row] = 1;
    for (int f = 0; f < FieldCount(); ++f)
        Cell(row, f) = Value();
    Notify([pos](DataSetObserver *o) { o->RowRemoved(pos); });
}

void DataSet::Cancel() {
    if (!Editing())
        return;
    const int pos = cur_;
    const bool inserting = state_ == DataSetState::Insert;
    buffer_.clear();
    changed_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    if (inserting) {
        RemoveRowAt(pos);
        // Append added at the end and Insert before the old current row: either way that row is back
        // at the position it had.
        const int back = view_.empty() ? -1 : std::clamp(insertReturnPos_, 0, int(view_.size()) - 1);
        bof_ = eof_ = view_.empty();
        Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Browse); });
        if (events.onStateChange)
            events.onStateChange(*this, state_);
        SetCurrent(back, true);
    } else {
        Notify([pos](DataSetObserver *o) { o->RowChanged(pos); });
        Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Browse); });
        if (events.onStateChange)
            events.onStateChange(*this, state_);
    }
}

Status DataSet::Delete() {
    if (!IsOpen())
        return Status(ErrorCode::NotOpen, "The data set is not open");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return {};
    }
    if (state_ == DataSetState::Edit)
        Cancel();
    if (view_.empty())
        return Status(ErrorCode::InvalidState, "The data set is empty");
    if (table_.empty() || keys_.empty())
        return Status(ErrorCode::ReadOnly, "The data set is read-only");
    if (events.beforeDelete) {
        if (std::optional<std::string> refusal = events.beforeDelete(*this))
            return Status(ErrorCode::Refused, *refusal);
    }
    const uint32_t row = view_[size_t(cur_)];
    std::string sql = "DELETE FROM " + QuoteIdentifier(table_) + " WHERE ";
    std::vector<std::pair<std::string, Value>> params;
    for (size_t j = 0; j < keys_.size(); ++j) {
        const std::string p = "k" + std::to_string(j);
        if (j)
            sql += " AND ";
        AppendKeyCondition(sql, fields_[size_t(keys_[j])].origin, Cell(row, keys_[j]), p);
        params.emplace_back(p, Cell(row, keys_[j]));
    }
    Statement st;
    if (Status s = st.Prepare(*conn_, sql); !s)
        return s;
    if (Status s = st.BindAll(params); !s)
        return s;
    if (Status s = st.Exec(); !s)
        return s;
    const int pos = cur_;
    RemoveRowAt(pos);
    if (events.afterDelete)
        events.afterDelete(*this);
    const int next = view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    SetCurrent(next, true);
    return {};
}

// --- Sort and filter -------------------------------------------------------------------------------

bool DataSet::MatchesCondition(const Value &cell, const FieldCondition &c) const {
    switch (c.op) {
    case FilterOp::IsNull:
        return cell.IsNull();
    case FilterOp::IsNotNull:
        return !cell.IsNull();
    default:
        break;
    }
    if (cell.IsNull() || c.value.IsNull())
        return false;
    switch (c.op) {
    case FilterOp::Like:
    case FilterOp::NotLike: {
        bool m = LikePattern(c.value.AsText()).Matches(cell.AsText());
        return c.op == FilterOp::Like ? m : !m;
    }
    default:
        break;
    }
    int cmp = CompareLoose(cell, c.value, true);
    switch (c.op) {
    case FilterOp::Equal:
        return cmp == 0;
    case FilterOp::NotEqual:
        return cmp != 0;
    case FilterOp::Less:
        return cmp < 0;
    case FilterOp::LessOrEqual:
        return cmp <= 0;
    case FilterOp::Greater:
        return cmp > 0;
    case FilterOp::GreaterOrEqual:
        return cmp >= 0;
    default:
        return false;
    }
}

bool DataSet::Passes(uint32_t row) const {
    for (const auto &c : conditions_)
        if (!MatchesCondition(Cell(row, c.index), c.condition))
            return false;
    return !predicate_ || predicate_(RowView(*this, row));
}

void DataSet::Rebuild(bool resort) {
    if (resort) {
        order_.clear();
        order_.reserve(rows_);
        for (uint32_t r = 0; r < rows_; ++r)
            if (!dead_[r])
                order_.push_back(r);
        sortIndexes_.clear();
        for (const auto &s : sort_)
            sortIndexes_.push_back(FieldIndex(s.field));
        if (!sort_.empty())
            SortOrder();
    }
    view_.clear();
    const bool filtering = filtered_ && (predicate_ || !conditions_.empty());
    if (!filtering) {
        view_ = order_;
        return;
    }
    for (auto &c : conditions_)
        c.index = FieldIndex(c.field);
    view_.reserve(order_.size());
    // Prefix conditions (the grids' "begins with") are prepared once, not per row.
    std::vector<std::optional<LikePattern>> patterns;
    for (const auto &c : conditions_) {
        if ((c.condition.op == FilterOp::Like || c.condition.op == FilterOp::NotLike) &&
            !c.condition.value.IsNull())
            patterns.emplace_back(LikePattern(c.condition.value.AsText()));
        else
            patterns.emplace_back();
    }
    for (uint32_t r : order_) {
        bool pass = true;
        for (size_t j = 0; j < conditions_.size() && pass; ++j) {
            const Value &cell = Cell(r, conditions_[j].index);
            if (patterns[j]) {
                if (cell.IsNull()) {
                    pass = false;
                } else {
                    bool m = cell.type() == ValueType::Text ? patterns[j]->Matches(cell.Text())
                                                            : patterns[j]->Matches(cell.AsText());
                    pass = conditions_[j].condition.op == FilterOp::Like ? m : !m;
                }
            } else {
                pass = MatchesCondition(cell, conditions_[j].condition);
            }
        }
        if (pass && predicate_)
            pass = predicate_(RowView(*this, r));
        if (pass)
            view_.push_back(r);
    }
}

// Sorts order_ by sort_. Text is folded once per row into one arena, so text compares are memcmp;
// the first sort field's key sits in the sorted items themselves, which keeps the compares of a
// large sort in cache.
void DataSet::SortOrder() {
    struct Folded {
        std::string arena;
        std::vector<uint32_t> start, length;
    };
    std::vector<Folded> folded(sort_.size());
    for (size_t j = 0; j < sort_.size(); ++j) {
        const int f = sortIndexes_[j];
        Folded &fd = folded[j];
        fd.start.assign(rows_, 0);
        fd.length.assign(rows_, 0);
        for (uint32_t r : order_) {
            const Value &v = Cell(r, f);
            if (v.type() != ValueType::Text)
                continue;
            fd.start[r] = uint32_t(fd.arena.size());
            AppendFolded(fd.arena, v.Text());
            fd.length[r] = uint32_t(fd.arena.size() - fd.start[r]);
        }
    }
    auto rank = [](const Value &v) -> uint8_t {
        switch (v.type()) {
        case ValueType::Null:
            return 0;
        case ValueType::Integer:
        case ValueType::Real:
            return 1;
        case ValueType::Text:
            return 2;
        case ValueType::Blob:
            return 3;
        }
        return 0;
    };
    struct Item {
        const char *text;
        double number;
        uint32_t length;
        uint32_t row;
        uint8_t kind;
    };
    const int f0 = sortIndexes_[0];
    std::vector<Item> items;
    items.reserve(order_.size());
    for (uint32_t r : order_) {
        const Value &v = Cell(r, f0);
        Item it{nullptr, 0.0, 0, r, rank(v)};
        if (it.kind == 2) {
            it.text = folded[0].arena.data() + folded[0].start[r];
            it.length = folded[0].length[r];
        } else if (it.kind == 1) {
            it.number = v.AsDouble();
        }
        items.push_back(it);
    }
    auto compareText = [](const char *a, uint32_t la, const char *b, uint32_t lb) {
        int c = std::memcmp(a, b, std::min(la, lb));
        return c != 0 ? c : (la < lb ? -1 : (la > lb ? 1 : 0));
    };
    auto less = [&](const Item &a, const Item &b) {
        int c = 0;
        if (a.kind != b.kind)
            c = a.kind < b.kind ? -1 : 1;
        else if (a.kind == 2)
            c = compareText(a.text, a.length, b.text, b.length);
        else if (a.kind == 1)
            c = a.number < b.number
                    ? -1
                    : (a.number > b.number ? 1 : CompareValues(Cell(a.row, f0), Cell(b.row, f0)));
        else if (a.kind == 3)
            c = CompareValues(Cell(a.row, f0), Cell(b.row, f0));
        if (c != 0)
            return sort_[0].descending ? c > 0 : c < 0;
        for (size_t j = 1; j < sort_.size(); ++j) {
            const int f = sortIndexes_[j];
            const Value &va = Cell(a.row, f), &vb = Cell(b.row, f);
            if (va.type() == ValueType::Text && vb.type() == ValueType::Text) {
                const Folded &fd = folded[j];
                c = compareText(fd.arena.data() + fd.start[a.row], fd.length[a.row],
                                fd.arena.data() + fd.start[b.row], fd.length[b.row]);
            } else {
                c = CompareValues(va, vb);
            }
            if (c != 0)
                return sort_[j].descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(items.begin(), items.end(), less);
    for (size_t i = 0; i < items.size(); ++i)
        order_[i] = items[i].row;
}

int DataSet::PositionOf(uint32_t row) const {
    for (size_t p = 0; p < view_.size(); ++p)
        if (view_[p] == row)
            return int(p);
    return -1;
}

Status DataSet::AfterFilterChange() {
    if (!IsOpen())
        return {};
    const int64_t oldRow = cur_ >= 0 ? int64_t(view_[size_t(cur_)]) : -1;
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    Rebuild(false);
    int pos = oldRow >= 0 ? PositionOf(uint32_t(oldRow)) : -1;
    if (pos < 0 && !view_.empty())
        pos = 0;
    cur_ = pos;
    bof_ = eof_ = view_.empty();
    Notify([](DataSetObserver *o) { o->DataSetReset(); });
    SetCurrent(pos, true);
    return {};
}

Status DataSet::SetFilter(std::function<bool(const RowView &)> predicate) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    predicate_ = std::move(predicate);
    return AfterFilterChange();
}

Status DataSet::SetCondition(std::string_view field, FieldCondition condition) {
    if (IsOpen()) {
        if (Status s = CheckBrowse(); !s)
            return s;
        if (FieldIndex(field) < 0)
            return Status(ErrorCode::NoSuchField, "No field " + std::string(field));
    }
    for (auto &c : conditions_) {
        if (EqualNoCaseAscii(c.field, field)) {
            c.condition = std::move(condition);
            return AfterFilterChange();
        }
    }
    conditions_.push_back({std::string(field), FieldIndex(field), std::move(condition)});
    return AfterFilterChange();
}

Status DataSet::RemoveCondition(std::string_view field) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    auto it = std::find_if(conditions_.begin(), conditions_.end(),
                           [&](const Condition_ &c) { return EqualNoCaseAscii(c.field, field); });
    if (it == conditions_.end())
        return {};
    conditions_.erase(it);
    return AfterFilterChange();
}

Status DataSet::ClearConditions() {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    conditions_.clear();
    return AfterFilterChange();
}

const FieldCondition *DataSet::Condition(std::string_view field) const {
    for (const auto &c : conditions_)
        if (EqualNoCaseAscii(c.field, field))
            return &c.condition;
    return nullptr;
}

std::vector<std::string> DataSet::ConditionFields() const {
    std::vector<std::string> out;
    for (const auto &c : conditions_)
        out.push_back(c.field);
    return out;
}

Status DataSet::SetFiltered(bool on) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    filtered_ = on;
    return AfterFilterChange();
}

Status DataSet::ClearFilter() {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    predicate_ = nullptr;
    conditions_.clear();
    return AfterFilterChange();
}

Status DataSet::SetSort(std::vector<SortField> sort) {
    if (IsOpen()) {
        if (Status s = CheckBrowse(); !s)
            return s;
        for (const auto &s : sort)
            if (FieldIndex(s.field) < 0)
                return Status(ErrorCode::NoSuchField, "Cannot sort: no field " + s.field);
    }
    sort_ = std::move(sort);
    if (!IsOpen())
        return {};
    const int64_t oldRow = cur_ >= 0 ? int64_t(view_[size_t(cur_)]) : -1;
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    Rebuild(true);
    int pos = oldRow >= 0 ? PositionOf(uint32_t(oldRow)) : -1;
    if (pos < 0 && !view_.empty())
        pos = 0;
    cur_ = pos;
    Notify([](DataSetObserver *o) { o->DataSetReset(); });
    SetCurrent(pos, false); // the same row stays current
    return {};
}

Status DataSet::SetSortText(std::string_view text) {
    std::vector<SortField> sort;
    while (!Trim(text).empty()) {
        size_t comma = text.find(',');
        std::string_view part = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        SortField f;
        size_t space = part.find_last_of(" \t");
        if (space != std::string_view::npos) {
            std::string_view dir = part.substr(space + 1);
            if (EqualNoCaseAscii(dir, "DESC") || EqualNoCaseAscii(dir, "ASC")) {
                f.descending = EqualNoCaseAscii(dir, "DESC");
                part = Trim(part.substr(0, space));
            }
        }
        if (part.size() >= 2 &&
            ((part.front() == '[' && part.back() == ']') || (part.front() == '"' && part.back() == '"')))
            part = part.substr(1, part.size() - 2);
        if (part.empty())
            return Status(ErrorCode::InvalidArgument, "Bad sort text");
        f.field = std::string(part);
        sort.push_back(std::move(f));
    }
    return SetSort(std::move(sort));
}

std::string DataSet::SortText() const {
    std::string out;
    for (const auto &s : sort_) {
        if (!out.empty())
            out += ',';
        out += s.field;
        if (s.descending)
            out += " DESC";
    }
    return out;
}

void DataSet::AddObserver(DataSetObserver *observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DataSet::RemoveObserver(DataSetObserver *observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace db
