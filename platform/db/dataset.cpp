// The data set: the query and its rows, fields, the current row and moving it, and keeping the
// current row over changes of the rows. Changes of rows are in datasetposting.cpp, filter, sort and
// Locate in datasetordering.cpp.
#include "dataset.h"

#include "datasetinternal.h"
#include "statement.h"

#include <sqlite3.h>

#include <algorithm>

namespace db {

using internal::EqualNoCaseAscii;

namespace {

// Shared null value handed back by reference for every read that has no cell, so callers always
// get a reference that outlives the call.
const Value kNull;

// Drops one leading ':', '@' or '$' so ":id", "@id" and "id" name the same parameter; only one
// character goes, so "::id" becomes ":id".
std::string_view StripColon(std::string_view name) {
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
        name.remove_prefix(1);
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

const Value &RowView::Get(int field) const {
    // An index out of range, including the -1 that FieldIndex gives for an unknown name, reads the
    // shared null value instead of the row store.
    if (field < 0 || field >= ds_.FieldCount())
        return kNull;
    return ds_.Cell(row_, field);
}

const Value &RowView::Get(std::string_view name) const {
    return Get(ds_.FieldIndex(name));
}

// ---------------------------------------------------------------------------------------------------

DataSet::DataSet(Connection &conn) : conn_(&conn) {}

// Observers are dropped first so that Close, run here, notifies none of them; the events handlers
// still run.
DataSet::~DataSet() {
    observers_.clear();
    Close();
}

// Closing first keeps the held rows matched to sql_; the new text is only run at the next Open.
void DataSet::SetSql(std::string sql) {
    Close();
    sql_ = std::move(sql);
}

// Names match after the prefix is stripped and ignoring ASCII case, so ":Id" and then "id" set the
// same parameter; a new name is appended.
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

// An unknown name gives a null Value, the same as one set to null; Fetch tells the two apart by
// searching params_ itself.
Value DataSet::Param(std::string_view name) const {
    name = StripColon(name);
    for (const auto &p : params_)
        if (EqualNoCaseAscii(p.first, name))
            return p.second;
    return {};
}

// Only stored here; Fetch checks the names against the next result and fails with NoSuchField when
// a key field is missing or not from this table.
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

// A field is writable only when Fetch gave it an origin, which happens only for columns whose
// source table is the update table.
bool DataSet::IsWritable(int field) const {
    return field >= 0 && field < FieldCount() && !fields_[size_t(field)].origin.empty();
}

// --- Open / close ----------------------------------------------------------------------------------

Status DataSet::Fetch() {
    // Everything is read and checked into locals first; fields_, cells_ and the row counts are
    // replaced only at the end, so a failing query or check leaves the previous result in place.
    Statement st;
    if (Status s = st.Prepare(*conn_, sql_); !s)
        return s;
    // Every parameter the statement holds must be in params_; one set to null counts as given,
    // which a plain Param call could not show.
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
        // An expression column, or a column taken from another table of a join, keeps an empty
        // origin and so stays read-only.
        if (!table_.empty() && EqualNoCaseAscii(st.ColumnTable(i), table_))
            f.origin = st.ColumnOrigin(i);
        fields.push_back(std::move(f));
    }
    // The room of the rows read last before the data set was closed is written over (see Close).
    RowStore cells = std::move(spare_);
    spare_ = RowStore();
    cells.Recycle(size_t(n));
    sqlite3_stmt *h = st.Handle();
    for (;;) {
        Statement::StepResult r = st.Step();
        if (r == Statement::StepResult::Error)
            return st.status();
        if (r == Statement::StepResult::Done)
            break;
        Value *row = cells.AddRow();
        for (int i = 0; i < n; ++i) {
            // Each cell is typed by the storage class of its value in that row, not by the
            // declared type, so one column may mix integers and text; NULL takes the default
            // branch.
            switch (sqlite3_column_type(h, i)) {
            case SQLITE_INTEGER:
                row[i].SetInt(sqlite3_column_int64(h, i));
                break;
            case SQLITE_FLOAT:
                row[i].SetReal(sqlite3_column_double(h, i));
                break;
            case SQLITE_TEXT:
                row[i].SetText(st.ColumnText(i));
                break;
            case SQLITE_BLOB:
                row[i].SetBlob(st.ColumnBlob(i));
                break;
            default:
                row[i] = Value();
                break;
            }
        }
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

    // The commit point: from here the new result replaces the old one.
    fields_ = std::move(fields);
    cells_ = std::move(cells);
    rows_ = cells_.Rows();
    // One removal flag per stored row, all clear for a freshly read result.
    dead_.assign(rows_, 0);
    keys_ = std::move(keys);
    // The cached field index of each condition is refreshed, since a changed query may put the
    // same name at another place.
    for (auto &c : conditions_)
        c.index = FieldIndex(c.field);
    return {};
}

// Already open returns success without reading again (Requery reads again). DataSetReset is sent
// even when Fetch fails, so every AboutToReset is paired; the current row is announced last, after
// afterOpen.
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
        // The first row is current, or -1 when there are none; bof is set at once and eof only for
        // an empty result.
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

// An inactive data set does nothing, so no events fire twice; beforeClose still sees the rows.
void DataSet::Close() {
    if (!IsOpen())
        return;
    if (events.beforeClose)
        events.beforeClose(*this);
    Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    state_ = DataSetState::Inactive;
    fields_.clear();
    // The rows' memory is kept for the next open, which writes the rows it reads over it: reading
    // them again then takes nothing from the system (a store of 100,000 rows of four fields is about
    // 20 MB, and taking it afresh, page by page, was most of a warm open). Given back when the data
    // set goes, or by Release.
    spare_ = std::move(cells_);
    cells_ = RowStore();
    dead_.clear();
    order_.clear();
    view_.clear();
    sortRoom_.reset();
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

// Unlike Close, also gives back the memory kept for the next open.
void DataSet::Release() {
    Close();
    spare_ = RowStore();
}

// An empty name means the update table's key fields; otherwise just that field, or no fields when
// it is unknown.
std::vector<int> DataSet::KeyIndexes(std::string_view keyField) const {
    if (keyField.empty())
        return keys_;
    int i = FieldIndex(keyField);
    return i < 0 ? std::vector<int>() : std::vector<int>{i};
}

// A pending edit is posted first, and a failed post stops the requery. The key values are copied
// before Fetch replaces the rows. beforeClose and beforeOpen fire, but the set never goes
// inactive.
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
    // The rows are read anew, so the current one is found by its key values.
    auto sameKey = [&] {
        // Field indexes are looked up again by name because the new result may place them
        // elsewhere. With no current row or no key it gives -1, and KeepCurrent falls back to the
        // old position clamped: old row 7 of now 5 rows becomes row 4.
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
        return pos;
    };
    auto refetch = [this] {
        Status s = Fetch();
        if (s)
            Rebuild(true);
        return s;
    };
    // An afterOpen handler may move the cursor: the row it leaves current is the one announced.
    auto announce = [this](int) {
        if (events.afterOpen)
            events.afterOpen(*this);
        SetCurrent(cur_, true);
    };
    return KeepCurrent(RowChange::Rebuilt, refetch, oldPos, sameKey, announce);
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

// For changes other than Removed, observers see AboutToReset/Reset around apply. Without a find,
// the current row is remembered by its stored row number and found again with PositionOf after
// filtering or sorting. A row not found takes fallback clamped to the view: fallback 9 with 3 rows
// gives 2; an empty view gives -1.
Status DataSet::KeepCurrent(RowChange change, const std::function<Status()> &apply, int fallback,
                            const std::function<int()> &find, const std::function<void(int)> &announce) {
    const bool reset = change != RowChange::Removed;
    // Filtering and sorting keep the stored rows, so the current one is known by its number there.
    const int64_t row = reset && !find && HasCurrentRow() ? int64_t(view_[size_t(cur_)]) : -1;
    if (reset)
        Notify([](DataSetObserver *o) { o->DataSetAboutToReset(); });
    if (Status s = apply(); !s) {
        if (reset)
            Notify([](DataSetObserver *o) { o->DataSetReset(); });
        return s;
    }
    int pos = find ? find() : (row >= 0 ? PositionOf(uint32_t(row)) : -1);
    if (pos < 0 && !view_.empty())
        pos = std::clamp(fallback, 0, int(view_.size()) - 1);
    if (reset)
        cur_ = pos; // observers of the reset see the new current row
    // Reordering keeps the same rows, so bof and eof stay; any other change sets both to whether
    // the view is empty.
    if (change != RowChange::Reordered)
        bof_ = eof_ = view_.empty();
    if (reset)
        Notify([](DataSetObserver *o) { o->DataSetReset(); });
    if (announce)
        announce(pos);
    else
        SetCurrent(pos, change != RowChange::Reordered);
    return {};
}

// A failing Post blocks every move that goes through here.
Status DataSet::CheckBrowse() {
    if (!IsOpen())
        return Status(ErrorCode::NotOpen, "The data set is not open");
    if (Editing())
        return Post();
    return {};
}

// Clamps, so First and Last on a nonempty view never fail. Moving to the row already current sends
// no notification and no afterScroll; bof and eof are cleared, and First or Last set them again.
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

// At the last row only eof is set and nothing moves, so a loop of Next until eof ends there.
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

// Unlike First or Last, an out-of-range position is an error here rather than being clamped.
Status DataSet::MoveTo(int pos) {
    if (pos < 0 || pos >= int(view_.size()))
        return Status(ErrorCode::InvalidArgument, "No row " + std::to_string(pos));
    return MoveChecked(pos);
}

// --- Field access ----------------------------------------------------------------------------------

const Value &DataSet::Get(int field) const {
    // While a delete or a cancelled insert is being announced the cursor may still stand one past the
    // rows: there is no current row to read then.
    if (!HasCurrentRow() || field < 0 || field >= FieldCount())
        return kNull;
    // While editing, the current row reads from buffer_, the values as edited, not the stored
    // cells.
    if (Editing())
        return buffer_[size_t(field)];
    return Cell(view_[size_t(cur_)], field);
}

const Value &DataSet::Get(std::string_view name) const {
    return Get(FieldIndex(name));
}

// Only the current row shows the edit buffer; other positions read the stored cells, and one out
// of range reads null.
const Value &DataSet::ValueAt(int pos, int field) const {
    if (pos < 0 || pos >= int(view_.size()) || field < 0 || field >= FieldCount())
        return kNull;
    if (pos == cur_ && Editing())
        return buffer_[size_t(field)];
    return Cell(view_[size_t(pos)], field);
}

// --- Observers -------------------------------------------------------------------------------------

void DataSet::AddObserver(DataSetObserver *observer) {
    // Duplicates are ignored, so each observer hears each event once; the pointers are not owned
    // and must be removed before they die.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DataSet::RemoveObserver(DataSetObserver *observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace db
