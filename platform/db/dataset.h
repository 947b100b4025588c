// A data set: the rows of one SELECT held in memory, with a current row, edit states and events,
// as the windows' grids and edit bars use them.
//
//   db::DataSet ds(conn);
//   ds.SetSql("SELECT PLU_ID, PLU_NUM, PLU_NAME_WATCH FROM TBL_PLU WHERE MAIN_GROUP = :grp");
//   ds.SetParam("grp", 3);
//   ds.SetUpdateTable("TBL_PLU", {"PLU_ID"});   // where posts go; omit for a read-only set
//   if (db::Status s = ds.Open(); !s) ...
//   for (ds.First(); !ds.Eof(); ds.Next()) use(ds.Get("PLU_NAME_WATCH").AsText());
//   ds.Edit(); ds.Set("PLU_NUM", 12); if (db::Status s = ds.Post(); !s) show(s.message());
//
// Rows: all rows of the query are read at Open (and Requery) into a row store (rowstore.h: blocks of
// a fixed number of rows, filled in one pass); sorting and filtering work on a list of row numbers, so
// neither copies a row nor asks the database again.
// Row positions (RecNo, MoveTo, ValueAt) are 0-based over the visible rows (filter and sort applied).
//
// States: Inactive (closed), Browse, Edit (the current row is being changed), Insert (a new row,
// shown at its place, not yet in the database). Field changes live in an edit buffer until Post;
// Cancel drops them. Moving to another row, sorting, filtering, Append/Insert and Requery post a
// pending change first (and fail, without moving, when the post fails).
//
// Posting writes to the one table given by SetUpdateTable, by its key fields, through bound
// statements: an update sets only the columns whose values changed; an insert sets the fields that
// were set (OnNewRecord defaults included) and reads back the auto-numbered key. Afterwards the row
// is read back from the table, so defaults and type conversions of the database show. A field is
// writable when it comes straight from a column of that table (not from a join or an expression).
// A posted row keeps its place until the next sort, filter change or Requery.
//
// Text in Sort, Locate (case-insensitive option) and field conditions follows the collation rules of
// unocase.h, the same as COLLATE UNOCASE and LIKE in SQL.
//
// Threads: a data set belongs to the thread of its connection; no call may run concurrently with
// another on the same data set or connection. The connection must outlive the data set, and the
// data set must outlive its observers (e.g. a DataSetModel).
#pragma once

#include "connection.h"
#include "rowstore.h"
#include "status.h"
#include "value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

namespace internal {
struct SortRoom;
}

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct SortField {
    std::string field;
    bool descending = false;
};

enum class FilterOp {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    BeginsWith, // the text as typed, literally ('%', '_' and quotes are plain characters), then anything
    IsNull,
    IsNotNull
};

// A condition on one field. Text compares without regard to case; Like uses '%' and '_', BeginsWith
// takes its value literally (a filter bar's typed text: {BeginsWith, "12"} keeps 12, 120, 1200 ...).
// A number compared with a text compares as its text. Null
// fields pass only IsNull and NotLike/NotEqual never hold for them (as in SQL).
struct FieldCondition {
    FilterOp op = FilterOp::Like;
    Value value;
    std::string displayText; // kept for the filter bar; not used in matching
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches the beginning of the field
};

class DataSet;

// Read-only view of one row, given to filter predicates.
class RowView {
public:
    const Value &Get(int field) const;
    // Null for an unknown name.
    const Value &Get(std::string_view name) const;

private:
    friend class DataSet;
    RowView(const DataSet &ds, uint32_t row) : ds_(ds), row_(row) {}
    const DataSet &ds_;
    uint32_t row_;
};

// Receives every change of a data set; the Qt table model is one. Positions are visible row numbers.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void DataSetAboutToReset() {}
    virtual void DataSetReset() {} // opened, closed, requeried, sorted, filtered
    virtual void RowAboutToBeInserted(int /*pos*/) {}
    virtual void RowInserted(int /*pos*/) {}
    virtual void RowAboutToBeRemoved(int /*pos*/) {}
    virtual void RowRemoved(int /*pos*/) {}
    virtual void RowChanged(int /*pos*/) {}
    virtual void CurrentChanged(int /*pos*/) {}
    virtual void StateChanged(DataSetState /*state*/) {}
};

class DataSet {
public:
    // Handlers. A refusing handler returns the message to report; std::nullopt lets the action go on.
    struct Events {
        std::function<void(DataSet &)> beforeOpen, afterOpen, beforeClose;
        std::function<std::optional<std::string>(DataSet &)> beforePost;
        std::function<void(DataSet &)> afterPost;
        std::function<std::optional<std::string>(DataSet &)> beforeDelete;
        std::function<void(DataSet &)> afterDelete;
        std::function<void(DataSet &)> afterScroll; // the current row changed (also after open/requery)
        std::function<void(DataSet &)> onNewRecord; // set defaults with Set(); they are inserted
        std::function<void(DataSet &, DataSetState)> onStateChange;
    };
    Events events;

    explicit DataSet(Connection &conn);
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    Connection &connection() const { return *conn_; }

    // --- The query ---------------------------------------------------------------------------------
    // A new SQL text closes the data set.
    void SetSql(std::string sql);
    const std::string &Sql() const { return sql_; }
    // Parameter values, kept for every Open and Requery (the colon is optional).
    void SetParam(std::string_view name, Value value);
    Value Param(std::string_view name) const;
    // The table posts go to and its key fields (result field names). Without it the set is read-only.
    // Takes effect at the next Open or Requery. A key field left unset in an inserted row gets the
    // row id the database assigned (the auto-numbered INTEGER PRIMARY KEY).
    void SetUpdateTable(std::string table, std::vector<std::string> keyFields);

    // Runs the query. Fails (and stays closed) on SQL errors, a parameter without a value, or a key,
    // sort or condition field missing from the result. Does nothing when already open.
    Status Open();
    // Drops a pending change (use Post first to keep it) and all rows. Sort and filter settings stay.
    // The memory of the rows is kept for the next Open, which reads its rows into it.
    void Close();
    // Closes, and gives the memory of the rows back: for a data set read once for a while (an export's
    // rows), whose memory should not stay taken until the data set goes.
    void Release();
    bool IsOpen() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }
    // Runs the query again with the current parameters, keeping sort and filter, and returns to the
    // row with the same key (keyField, else the update table's key fields); when that row is gone,
    // to the same row number (the last row when fewer are left).
    Status Requery(std::string_view keyField = {});

    // --- Fields -----------------------------------------------------------------------------------
    int FieldCount() const { return int(fields_.size()); }
    const std::string &FieldName(int field) const { return fields_[size_t(field)].name; }
    // -1 when unknown; names match without regard to ASCII case.
    int FieldIndex(std::string_view name) const;
    bool IsWritable(int field) const;
    // Declared type of the field's column ("INTEGER", "TEXT", "BLOB", ...; empty for expressions).
    const std::string &FieldDeclType(int field) const { return fields_[size_t(field)].declType; }

    // The current row's value (the edit buffer while editing); null when there is no current row or
    // no such field.
    const Value &Get(int field) const;
    const Value &Get(std::string_view name) const;
    // Any visible row's value, without moving.
    const Value &ValueAt(int pos, int field) const;
    // Only in Edit or Insert state; ReadOnly for a field that is not a column of the update table.
    Status Set(int field, Value value);
    Status Set(std::string_view name, Value value);
    // A field was set since Edit/Insert began (OnNewRecord defaults do not count).
    bool Modified() const { return modified_; }

    // --- Navigation (visible rows) ----------------------------------------------------------------
    int RecordCount() const { return int(view_.size()); }
    bool IsEmpty() const { return view_.empty(); }
    // 0-based position of the current row; -1 when there is none.
    int RecNo() const { return cur_; }
    // True when the cursor stands on a row (not before the first, not past the last).
    bool HasCurrentRow() const { return cur_ >= 0 && cur_ < int(view_.size()); }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    Status First();
    Status Last();
    // At the last row Next sets Eof and stays; at the first row Prior sets Bof and stays.
    Status Next();
    Status Prior();
    Status MoveTo(int pos);
    // Moves to the first visible row whose fields equal the values; false (not moved) when none.
    bool Locate(const std::vector<std::string> &fields, const std::vector<Value> &values,
                LocateOptions options = {});

    // --- Changes ----------------------------------------------------------------------------------
    // Edit on an empty set appends, as the edit bar expects.
    Status Edit();
    Status Append(); // a new row at the end
    Status Insert(); // a new row before the current one
    Status Post();
    void Cancel();
    Status Delete();

    // --- Filter -----------------------------------------------------------------------------------
    // A predicate over the row; an empty function removes it.
    Status SetFilter(std::function<bool(const RowView &)> predicate);
    // One condition per field; setting replaces that field's condition.
    Status SetCondition(std::string_view field, FieldCondition condition);
    Status RemoveCondition(std::string_view field);
    Status ClearConditions();
    // The condition of a field, or null.
    const FieldCondition *Condition(std::string_view field) const;
    std::vector<std::string> ConditionFields() const;
    // Predicate and conditions apply only while filtering is on (on by default).
    Status SetFiltered(bool on);
    bool Filtered() const { return filtered_; }
    Status ClearFilter();

    // --- Sort -------------------------------------------------------------------------------------
    // Stable: rows equal in every sort field keep the query's order. An empty list restores it.
    Status SetSort(std::vector<SortField> sort);
    // "FIELD1 DESC,FIELD2" (ASC optional; names may be in [] or ""), the form the grids hand over.
    Status SetSortText(std::string_view text);
    std::string SortText() const;
    const std::vector<SortField> &Sort() const { return sort_; }

    void AddObserver(DataSetObserver *observer);
    void RemoveObserver(DataSetObserver *observer);

private:
    friend class RowView;
    // A new row in insert state at view position pos (-1: at the end).
    Status InsertAt(int pos);
    struct Field {
        std::string name;
        std::string origin; // column name in the update table; empty when not writable
        std::string declType;
    };
    struct Condition_ {
        std::string field;
        int index;
        FieldCondition condition;
    };

    const Value &Cell(uint32_t row, int field) const { return cells_.At(row, field); }
    Value &Cell(uint32_t row, int field) { return cells_.At(row, field); }
    bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    Status CheckBrowse(); // posts a pending change
    Status Fetch();
    void SetState(DataSetState state);
    void SetCurrent(int pos, bool scrolled);
    // What a change of the rows does, for KeepCurrent.
    enum class RowChange {
        Rebuilt,   // read again or filtered anew: observers see a reset; Bof/Eof start over
        Reordered, // sorted: observers see a reset; the row stays current without a scroll
        Removed    // the current row was taken out (observers were told): only `fallback` counts
    };
    // Keeps the current row over `apply`: remembers it, runs `apply` (between the observers' reset
    // notifications unless rows are Removed) and puts the cursor back on that row; when it is gone,
    // on the row at `fallback`, or the last row when fewer are left, or on none when no row is.
    // `find` gives the remembered row's new position when `apply` replaces the stored rows (-1 when
    // gone); otherwise the stored row is looked for. `announce` makes the position current (by
    // default SetCurrent, scrolled unless Reordered). A failing `apply` leaves the rows and the cursor
    // as they were and its status is returned.
    Status KeepCurrent(RowChange change, const std::function<Status()> &apply, int fallback,
                       const std::function<int()> &find = {}, const std::function<void(int)> &announce = {});
    Status MoveChecked(int pos);
    void Rebuild(bool resort); // order_ and view_ from sort and filter settings
    void SortOrder();
    bool Passes(uint32_t row) const;
    bool MatchesCondition(const Value &cell, const FieldCondition &c) const;
    Status AfterFilterChange();
    int PositionOf(uint32_t row) const;
    Status WriteUpdate();
    Status WriteInsert();
    Status ReadBack(const std::vector<Value> &keys);
    std::vector<int> KeyIndexes(std::string_view keyField) const;
    void RemoveRowAt(int pos);
    template <typename F> void Notify(F f) {
        for (DataSetObserver *o : observers_)
            f(o);
    }

    Connection *conn_;
    std::string sql_;
    std::vector<std::pair<std::string, Value>> params_;
    std::string table_;
    std::vector<std::string> keyFieldNames_;
    std::vector<int> keys_;

    std::vector<Field> fields_;
    RowStore cells_; // fields_.size() values per stored row
    RowStore spare_; // the rows' memory kept from the last close for the next open
    std::vector<uint8_t> dead_;
    uint32_t rows_ = 0;
    std::vector<uint32_t> order_; // live rows in sort order
    std::vector<uint32_t> view_;  // rows of order_ that pass the filter

    DataSetState state_ = DataSetState::Inactive;
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    std::vector<Value> buffer_;
    std::vector<uint8_t> changed_;
    bool modified_ = false;
    uint32_t insertRow_ = 0;
    int insertReturnPos_ = -1;

    std::function<bool(const RowView &)> predicate_;
    std::vector<Condition_> conditions_;
    bool filtered_ = true;
    std::vector<SortField> sort_;
    std::vector<int> sortIndexes_;
    std::unique_ptr<internal::SortRoom> sortRoom_; // kept from one sort to the next until closed
    std::vector<DataSetObserver *> observers_;
};

} // namespace db
