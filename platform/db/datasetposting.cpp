// The data set's changes: Edit, Append/Insert, Post, Cancel and Delete with their events, and the
// statements that write them to the update table.
#include "dataset.h"

#include "statement.h"

#include <algorithm>

namespace db {

// --- Field values ----------------------------------------------------------------------------------

Status DataSet::Set(int field, Value value) {
    // The index check comes before the state check, so a bad index reports NoSuchField even
    // outside edit state.
    if (field < 0 || field >= FieldCount())
        return Status(ErrorCode::NoSuchField, "No such field");
    if (!Editing())
        return Status(ErrorCode::InvalidState, "The data set is not in edit or insert state");
    if (!IsWritable(field))
        return Status(ErrorCode::ReadOnly, "The field " + fields_[size_t(field)].name + " cannot be changed");
    buffer_[size_t(field)] = std::move(value);
    // WriteUpdate and WriteInsert send only the fields flagged here, so a value that reaches
    // buffer_ some other way is not written.
    changed_[size_t(field)] = 1;
    modified_ = true;
    int pos = cur_;
    // Observers hear of the change as soon as the buffer changes, before anything reaches the
    // database.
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
    // Calling Edit while already editing or inserting does nothing and keeps the buffer with its
    // changes.
    if (Editing())
        return {};
    if (table_.empty())
        return Status(ErrorCode::ReadOnly, "The data set is read-only");
    // An empty data set starts an insert at the end instead of failing.
    if (view_.empty())
        return Append();
    if (!HasCurrentRow())
        return Status(ErrorCode::InvalidArgument, "No current row");
    const uint32_t row = view_[size_t(cur_)];
    // Edits go to this copy, and cells_ keeps the stored values until Post. WriteUpdate compares
    // against those values, and Cancel simply drops the copy.
    buffer_.assign(cells_.Row(row), cells_.Row(row) + fields_.size());
    changed_.assign(fields_.size(), 0);
    modified_ = false;
    SetState(DataSetState::Edit);
    return {};
}

Status DataSet::Append() {
    return InsertAt(-1);
}

Status DataSet::Insert() {
    // A new row goes before the current row, which moves down one; with no current row (cur_ below
    // 0) it goes first.
    return InsertAt(cur_ < 0 ? 0 : cur_);
}

Status DataSet::InsertAt(int pos) {
    if (Status s = CheckBrowse(); !s)
        return s;
    if (table_.empty())
        return Status(ErrorCode::ReadOnly, "The data set is read-only");
    // Any position out of range, including Append's -1, becomes the end: with 3 rows in the view,
    // -1 becomes 3.
    if (pos < 0 || pos > int(view_.size()))
        pos = int(view_.size());
    // Cancel uses this to return the cursor to where it was before the insert.
    insertReturnPos_ = cur_;
    Notify([pos](DataSetObserver *o) { o->RowAboutToBeInserted(pos); });
    // The new row takes the next storage index, with a null row in cells_ and a live dead_ flag,
    // so the storage index addresses the same row in all of them.
    insertRow_ = rows_++;
    cells_.AppendNullRow();
    dead_.push_back(0);
    // order_ holds the rows apart from the view. The new row is placed before the row it displaces
    // in the view, so both lists keep the same relative order.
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
    // Cleared after onNewRecord, so defaults set there do not count as a modification; their
    // changed_ flags stay set, so Post still writes them.
    modified_ = false;
    SetCurrent(pos, true);
    return {};
}

Status DataSet::Post() {
    // Posting outside edit or insert state succeeds and does nothing, as long as the data set is
    // open.
    if (!Editing())
        return IsOpen() ? Status() : Status(ErrorCode::NotOpen, "The data set is not open");
    if (events.beforePost) {
        // A beforePost handler that returns a message refuses the post; the state and buffer stay
        // as they are.
        if (std::optional<std::string> refusal = events.beforePost(*this))
            return Status(ErrorCode::Refused, *refusal);
    }
    // The database is written first; if that fails, the buffer and state are left unchanged so the
    // caller can correct them and post again.
    Status s = state_ == DataSetState::Insert ? WriteInsert() : WriteUpdate();
    if (!s)
        return s;
    const uint32_t row = view_[size_t(cur_)];
    // The buffer, possibly refreshed by ReadBack, becomes the stored row; its elements are moved
    // from, so it is cleared next.
    std::move(buffer_.begin(), buffer_.end(), cells_.Row(row));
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

// SQL's "= NULL" never matches, so a NULL value is compared with IS instead; column id, value 5
// and param k0 give the quoted id followed by " = :k0".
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
        // A field is written only if it was set, maps to a table column, and now differs from the
        // stored cell; setting a field to its current value writes nothing.
        if (!changed_[f] || fields_[f].origin.empty() || buffer_[f] == Cell(row, int(f)))
            continue;
        // Value parameters are named v plus the field index (field 3 gives :v3); key parameters
        // use k plus the key position, so the two never clash.
        const std::string p = "v" + std::to_string(f);
        sql += (any ? ", " : "") + QuoteIdentifier(fields_[f].origin) + " = :" + p;
        params.emplace_back(p, buffer_[f]);
        any = true;
    }
    // With nothing to write, no statement runs, Post succeeds and nothing is read back.
    if (!any)
        return {};
    // Because keys are checked only here, a data set without keys can still post an edit that
    // changes nothing.
    if (keys_.empty())
        return Status(ErrorCode::ReadOnly, "The data set has no key fields to update by");
    sql += " WHERE ";
    std::vector<Value> newKeys;
    // The row is matched by its stored key values, while newKeys takes the buffer's, so a row
    // whose key was edited is read back under its new key.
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
    // No affected row means none matched the old keys; the error is returned and the edit stays in
    // the buffer.
    if (conn_->Changes() == 0)
        return Status(ErrorCode::Other, "The row to update is no longer in " + table_);
    return ReadBack(newKeys);
}

Status DataSet::WriteInsert() {
    std::string cols, vals;
    std::vector<std::pair<std::string, Value>> params;
    for (size_t f = 0; f < fields_.size(); ++f) {
        // Fields that were not set are left out so the table's defaults apply; if none were set,
        // the statement becomes INSERT ... DEFAULT VALUES.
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
        // A key field left unset or NULL takes the id the connection last assigned; if there are
        // several such key fields, each one gets that same id.
        if (!changed_[size_t(k)] || buffer_[size_t(k)].IsNull()) {
            buffer_[size_t(k)] = Value(conn_->LastInsertId());
        }
        keys.push_back(buffer_[size_t(k)]);
    }
    return ReadBack(keys);
}

// Reads the writable fields of the posted row back from the table into the buffer.
Status DataSet::ReadBack(const std::vector<Value> &keys) {
    // Without key fields the row cannot be found again, so the buffer stays as it was set.
    if (keys_.empty())
        return {};
    std::string sql = "SELECT ";
    std::vector<size_t> cols;
    // Every field with a table column is selected, not only the changed ones, so defaults and
    // values computed by the database come back. cols maps result column i to a field: if fields 0
    // and 2 have columns, cols is {0, 2}.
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
    // Only the first matching row is used.
    if (st.Next()) {
        for (size_t i = 0; i < cols.size(); ++i)
            buffer_[cols[i]] = st.Column(int(i));
    }
    return {}; // the row written may be invisible to the read-back (e.g. a view); the buffer stands
}

void DataSet::RemoveRowAt(int pos) {
    // The storage row is not freed but flagged dead with its cells set to NULL, so other rows keep
    // their storage indices.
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
    // Browse is set before any notification, so observers and handlers already see the new state.
    state_ = DataSetState::Browse;
    if (inserting) {
        auto remove = [&] {
            RemoveRowAt(pos);
            return Status();
        };
        auto announce = [this](int back) {
            Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Browse); });
            if (events.onStateChange)
                events.onStateChange(*this, state_);
            SetCurrent(back, true);
        };
        // Append added at the end and Insert before the old current row: either way that row is back
        // at the position it had.
        (void)KeepCurrent(RowChange::Removed, remove, insertReturnPos_, {}, announce);
    } else {
        // An edit never touched cells_, so dropping the buffer restores the row; observers redraw
        // it.
        Notify([pos](DataSetObserver *o) { o->RowChanged(pos); });
        Notify([](DataSetObserver *o) { o->StateChanged(DataSetState::Browse); });
        if (events.onStateChange)
            events.onStateChange(*this, state_);
    }
}

Status DataSet::Delete() {
    if (!IsOpen())
        return Status(ErrorCode::NotOpen, "The data set is not open");
    // Deleting an unposted new row only cancels it; nothing is in the database yet.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return {};
    }
    // Any pending edit is discarded first, so the DELETE matches the stored key values.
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
    if (!HasCurrentRow())
        return Status(ErrorCode::InvalidArgument, "No current row");
    const uint32_t row = view_[size_t(cur_)];
    std::string sql = "DELETE FROM " + QuoteIdentifier(table_) + " WHERE ";
    std::vector<std::pair<std::string, Value>> params;
    for (size_t j = 0; j < keys_.size(); ++j) {
        const std::string p = "k" + std::to_string(j);
        if (j)
            sql += " AND ";
        // The stored key values identify the row, with IS for NULL keys.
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
    // afterDelete runs once the row has left the view and order_.
    auto remove = [&] {
        RemoveRowAt(pos);
        if (events.afterDelete)
            events.afterDelete(*this);
        return Status();
    };
    // The row after the deleted one takes its place (the one before when it was the last).
    return KeepCurrent(RowChange::Removed, remove, pos);
}

} // namespace db
